/*
 * Turns a Value into JSON text in two layouts: an indented one built by the stateful PrettyWriter,
 * and a compact one with no whitespace. PrettyWriter keeps one element count per open array or
 * object, plus a flag that is set after a key. Every call that writes a key or value first runs
 * before_value, which uses that state to choose the separator and indentation. Begin and end calls
 * must pair, and each key must be followed by exactly one value; value() feeds a tree to these
 * calls through std::visit, while to_compact recurses on its own.
 */
#include "platform/json/json.h"

#include <algorithm>

namespace platform::json {

namespace {

// Two spaces per open container, so depth 3 gives six spaces.
void indent(std::string& out, std::size_t levels) {
  out.append(levels * 2, ' ');
}

} // namespace

// Writes nothing right after a key, since the key already wrote ": ", and nothing at top level.
// Otherwise it starts a new line, with a comma unless the container's count is still zero, indents
// to the current depth and counts the element.
void PrettyWriter::before_value() {
  if (m_after_key) {
    m_after_key = false;
    return;
  }
  if (m_counts.empty())
    return;
  // Example: the second element of a top-level array sees counts {1}, writes ",\n" and two spaces,
  // and leaves counts {2}.
  m_out += m_counts.back() == 0 ? "\n" : ",\n";
  indent(m_out, m_counts.size());
  ++m_counts.back();
}

void PrettyWriter::open(char bracket) {
  before_value();
  m_out += bracket;
  m_counts.push_back(0);
}

// An empty container closes on the same line as "[]" or "{}"; otherwise the bracket goes on a new
// line at the parent's depth. Needs an open container, since back() on an empty stack is
// undefined.
void PrettyWriter::close(char bracket) {
  const bool had_values = m_counts.back() > 0;
  m_counts.pop_back();
  if (had_values) {
    m_out += '\n';
    indent(m_out, m_counts.size());
  }
  m_out += bracket;
}

void PrettyWriter::begin_object() {
  open('{');
}

void PrettyWriter::end_object() {
  close('}');
}

void PrettyWriter::begin_array() {
  open('[');
}

void PrettyWriter::end_array() {
  close(']');
}

// The key is what before_value counts for a member; the flag then makes the member's value follow
// ": " on the same line.
void PrettyWriter::key(std::string_view k) {
  before_value();
  m_out += quote(k);
  m_out += ": ";
  m_after_key = true;
}

void PrettyWriter::null() {
  before_value();
  m_out += "null";
}

void PrettyWriter::boolean(bool b) {
  before_value();
  m_out += b ? "true" : "false";
}

void PrettyWriter::f32(float v) {
  before_value();
  m_out += format_f32(v);
}

void PrettyWriter::f64(double v) {
  before_value();
  m_out += format_f64(v);
}

void PrettyWriter::u64(std::uint64_t v) {
  before_value();
  m_out += std::to_string(v);
}

void PrettyWriter::i64(std::int64_t v) {
  before_value();
  m_out += std::to_string(v);
}

// Each kind goes through its typed writer, so before_value runs exactly once per number.
void PrettyWriter::number(const Number& n) {
  switch (n.kind) {
  case Number::Kind::PosInt:
    u64(n.u);
    return;
  case Number::Kind::NegInt:
    i64(n.i);
    return;
  case Number::Kind::Float:
    f64(n.f);
    return;
  }
}

void PrettyWriter::string(std::string_view s) {
  before_value();
  m_out += quote(s);
}

void PrettyWriter::value(const Value& v, KeyOrder order) {
  struct Write {
    PrettyWriter& w;
    KeyOrder order;
    void operator()(std::nullptr_t) const { w.null(); }
    void operator()(bool b) const { w.boolean(b); }
    void operator()(const Number& n) const { w.number(n); }
    void operator()(const std::string& s) const { w.string(s); }
    void operator()(const Array& a) const {
      w.begin_array();
      for (const Value& element : a)
        w.value(element, order);
      w.end_array();
    }
    void operator()(const Object& o) const {
      w.begin_object();
      if (order == KeyOrder::AsStored) {
        for (const Member& m : o) {
          w.key(m.first);
          w.value(m.second, order);
        }
      } else {
        // Sorts pointers so members are not copied; the stable sort keeps repeated keys in their
        // stored order, and the Object itself is not reordered.
        std::vector<const Member*> sorted;
        sorted.reserve(o.size());
        for (const Member& m : o)
          sorted.push_back(&m);
        // std::string compares as unsigned bytes.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const Member* a, const Member* b) { return a->first < b->first; });
        for (const Member* m : sorted) {
          w.key(m->first);
          w.value(m->second, order);
        }
      }
      w.end_object();
    }
  };
  std::visit(Write{*this, order}, v.storage());
}

std::string to_pretty(const Value& v, PrettyWriter::KeyOrder order) {
  PrettyWriter w;
  w.value(v, order);
  return w.take();
}

namespace {

// Commas go only between elements and each key is followed by a bare colon; recursion depth
// follows the nesting of the value.
void compact(const Value& v, std::string& out) {
  struct Write {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool b) const { out += b ? "true" : "false"; }
    void operator()(const Number& n) const {
      switch (n.kind) {
      case Number::Kind::PosInt:
        out += std::to_string(n.u);
        break;
      case Number::Kind::NegInt:
        out += std::to_string(n.i);
        break;
      case Number::Kind::Float:
        out += format_f64(n.f);
        break;
      }
    }
    void operator()(const std::string& s) const { out += quote(s); }
    void operator()(const Array& a) const {
      out += '[';
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i > 0)
          out += ',';
        compact(a[i], out);
      }
      out += ']';
    }
    void operator()(const Object& o) const {
      out += '{';
      for (std::size_t i = 0; i < o.size(); ++i) {
        if (i > 0)
          out += ',';
        out += quote(o[i].first);
        out += ':';
        compact(o[i].second, out);
      }
      out += '}';
    }
  };
  std::visit(Write{out}, v.storage());
}

} // namespace

std::string to_compact(const Value& v) {
  std::string out;
  compact(v, out);
  return out;
}

} // namespace platform::json
