/*
 * TreeSource walks an already parsed json Value with the pull calls the text reader offers, so the
 * templated readers in decode.h accept either source. m_next is the single value the next read
 * consumes: take hands it over and clears it, so reading twice without advancing reports EOF.
 * begin_object and begin_array push a frame with an index. next_key and has_next advance that
 * frame, point m_next at the next member, and pop the frame at the end. Its errors have line and
 * column zero.
 */
#include "decode.h"

namespace nurel_config::detail {

namespace {

Kind kind_of(const Value& v) {
  if (v.is_null())
    return Kind::Null;
  if (v.is_bool())
    return Kind::Bool;
  if (v.is_number())
    return Kind::Number;
  if (v.is_string())
    return Kind::String;
  if (v.is_array())
    return Kind::Array;
  return Kind::Object;
}

} // namespace

// These phrases name the found value in type errors; numbers are worded by
// json::messages::describe.
std::string describe(const Value& v) {
  if (v.is_null())
    return "null";
  if (const bool* b = v.as_bool())
    return *b ? "boolean `true`" : "boolean `false`";
  if (const Number* n = v.as_number())
    return json::messages::describe(*n);
  if (const std::string* s = v.as_string())
    return "string " + json::quote(*s);
  if (v.is_array())
    return "sequence";
  return "map";
}

Result<const Value*> TreeSource::take() {
  // A null m_next means the value was already consumed, or no member has been stepped to yet.
  if (m_next == nullptr)
    return std::unexpected(error("EOF while parsing a value"));
  const Value* v = m_next;
  m_next = nullptr;
  return v;
}

// Reports the kind without consuming the value, so a failed check can still read it for the
// message.
Result<Kind> TreeSource::peek() const {
  if (m_next == nullptr)
    return std::unexpected(error("EOF while parsing a value"));
  return kind_of(*m_next);
}

Result<void> TreeSource::read_null() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_null())
    return std::unexpected(error(json::messages::invalid_type(describe(**v), "null")));
  return {};
}

Result<bool> TreeSource::read_bool() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (const bool* b = (*v)->as_bool())
    return *b;
  return std::unexpected(error(json::messages::invalid_type(describe(**v), "a boolean")));
}

Result<Number> TreeSource::read_number() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (const Number* n = (*v)->as_number())
    return *n;
  return std::unexpected(error(json::messages::invalid_type(describe(**v), "a number")));
}

Result<std::string> TreeSource::read_string() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (const std::string* s = (*v)->as_string())
    return *s;
  return std::unexpected(error(json::messages::invalid_type(describe(**v), "a string")));
}

Result<void> TreeSource::begin_object() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_object())
    return std::unexpected(error(json::messages::invalid_type(describe(**v), "a map")));
  m_stack.push_back({*v, 0});
  return {};
}

Result<std::optional<std::string>> TreeSource::next_key() {
  // The top frame must be an object; after begin_array, the caller must use has_next instead.
  if (m_stack.empty() || !m_stack.back().container->is_object()) {
    return std::unexpected(error("no open object"));
  }
  Frame& top = m_stack.back();
  const json::Object& members = *top.container->as_object();
  // For an object with members a and b, the calls return a, then b, then an empty optional, and
  // that last call pops the frame so the enclosing container resumes.
  if (top.index < members.size()) {
    const json::Member& m = members[top.index++];
    m_next = &m.second;
    return std::optional<std::string>(m.first);
  }
  m_stack.pop_back();
  // Clearing m_next at the end leaves no stale member for a following read.
  m_next = nullptr;
  return std::optional<std::string>();
}

Result<void> TreeSource::begin_array() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  if (!(*v)->is_array())
    return std::unexpected(error(json::messages::invalid_type(describe(**v), "a sequence")));
  m_stack.push_back({*v, 0});
  return {};
}

Result<bool> TreeSource::has_next() {
  if (m_stack.empty() || !m_stack.back().container->is_array()) {
    return std::unexpected(error("no open array"));
  }
  Frame& top = m_stack.back();
  const json::Array& items = *top.container->as_array();
  if (top.index < items.size()) {
    m_next = &items[top.index++];
    return true;
  }
  m_stack.pop_back();
  m_next = nullptr;
  return false;
}

Result<void> TreeSource::skip_value() {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  // A tree node needs no stepping over; consuming the pointer skips the whole subtree.
  return {};
}

// The duplicate-key policy is ignored because the tree is already built; the subtree is returned
// as a copy.
Result<Value> TreeSource::read_value(json::DuplicateKeys) {
  auto v = take();
  if (!v)
    return std::unexpected(v.error());
  return **v;
}

} // namespace nurel_config::detail
