/*
 * Holds the Number and Value helpers and builds a Value tree from text. Number keeps one of three
 * kinds, and Value stores an object as an ordered list of members that find and set search in
 * place. read_value drives walk_value with TreeSteps, which keeps one frame for each array or
 * object being filled. A scalar or a closed container is attached to the innermost frame, or
 * becomes the root once no frame is left. A repeated key is either refused or, under the other
 * DuplicateKeys setting, overwrites the earlier member in its original position, found through
 * MemberIndex.
 */
#include "reader_access.h"
#include "walk.h"

#include <algorithm>
#include <unordered_map>

namespace platform::json {

Number Number::from_u64(std::uint64_t v) {
  Number n;
  n.kind = Kind::PosInt;
  n.u = v;
  return n;
}

Number Number::from_i64(std::int64_t v) {
  // Non-negative values are stored as PosInt, so 5 built from either u64 or i64 has one form.
  if (v >= 0)
    return from_u64(static_cast<std::uint64_t>(v));
  Number n;
  n.kind = Kind::NegInt;
  n.i = v;
  return n;
}

Number Number::from_f64(double v) {
  Number n;
  n.kind = Kind::Float;
  n.f = v;
  return n;
}

double Number::as_f64() const {
  switch (kind) {
  case Kind::PosInt:
    return static_cast<double>(u);
  case Kind::NegInt:
    return static_cast<double>(i);
  case Kind::Float:
    return f;
  }
  // Reached only when kind holds none of the three enumerators.
  return f;
}

// ---------------------------------------------------------------------------------------

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (object == nullptr)
    return nullptr;
  // Returns the first member with the key; set never adds a second one.
  for (const Member& m : *object) {
    if (m.first == key)
      return &m.second;
  }
  return nullptr;
}

Value* Value::find(std::string_view key) {
  // The const overload does the search; the cast only restores mutability to a member of this
  // non-const object.
  return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

void Value::set(std::string_view key, Value v) {
  // Calling set on a value that is not an object replaces that value with an empty object.
  if (!is_object())
    m_v = Object{};
  // An existing key keeps its place in the member order and only gets the new value.
  if (Value* existing = find(key)) {
    *existing = std::move(v);
    return;
  }
  as_object()->emplace_back(std::string(key), std::move(v));
}

bool Value::erase(std::string_view key) {
  Object* object = as_object();
  if (object == nullptr)
    return false;
  const auto it =
      std::find_if(object->begin(), object->end(), [&](const Member& m) { return m.first == key; });
  if (it == object->end())
    return false;
  object->erase(it);
  return true;
}

// ---------------------------------------------------------------------------------------

namespace {

// Finds members by key; small objects are searched in place, larger ones get an index.
class MemberIndex {
public:
  std::optional<std::size_t> find(const Object& object, const std::string& key) {
    // Objects of up to 16 members are searched directly and build no map.
    if (object.size() <= kLinearLimit) {
      for (std::size_t i = 0; i < object.size(); ++i) {
        if (object[i].first == key)
          return i;
      }
      return std::nullopt;
    }
    // Only members appended since the last call are indexed. This relies on the object growing
    // only at its end between calls, which is how TreeSteps fills it.
    for (; m_indexed < object.size(); ++m_indexed)
      m_index.emplace(object[m_indexed].first, m_indexed);
    const auto it = m_index.find(key);
    if (it == m_index.end())
      return std::nullopt;
    return it->second;
  }

private:
  static constexpr std::size_t kLinearLimit = 16;
  std::unordered_map<std::string, std::size_t> m_index;
  std::size_t m_indexed = 0;
};

// The walk's steps that build the tree: one frame for each array or object being filled.
class TreeSteps final : public WalkSteps {
public:
  explicit TreeSteps(DuplicateKeys duplicates) : m_duplicates(duplicates) {}

  Result<void> scalar(Cursor& c, Kind kind) override {
    switch (kind) {
    case Kind::Null:
      if (auto l = c.literal(); !l)
        return l;
      attach(Value(nullptr));
      return {};
    case Kind::Bool: {
      // Looked at before literal consumes it.
      const bool is_true = c.peek() == 't';
      if (auto l = c.literal(); !l)
        return l;
      attach(Value(is_true));
      return {};
    }
    case Kind::Number: {
      const bool positive = c.peek() != '-';
      if (!positive)
        c.eat();
      auto n = c.number(positive);
      if (!n)
        return std::unexpected(n.error());
      attach(Value(*n));
      return {};
    }
    case Kind::String: {
      c.eat();
      auto s = c.string_body();
      if (!s)
        return std::unexpected(s.error());
      attach(Value(std::move(*s)));
      return {};
    }
    case Kind::Array:
    case Kind::Object:
      break;
    }
    // Arrays and objects are not scalars; if one arrives here, it is reported as an expected-value
    // error.
    return std::unexpected(c.peek_error(text::kExpectedValue));
  }

  void open(Kind kind) override { m_frames.push_back(Frame{.is_object = kind == Kind::Object}); }

  Result<void> key(Cursor& c) override {
    c.eat(); // opening quote
    auto key = c.string_body();
    if (!key)
      return std::unexpected(key.error());
    // Whitespace before the colon belongs to the key, so an error about the key points
    // past it, where the colon is expected.
    c.skip_whitespace();
    Frame& frame = m_frames.back();
    // The key is looked up before it is moved into the frame; with DuplicateKeys other than
    // Refuse, the position found here lets attach overwrite that member.
    frame.existing = frame.index.find(frame.object, *key);
    // For example {"a":1,"a":2} fails at the second "a".
    if (frame.existing && m_duplicates == DuplicateKeys::Refuse)
      return std::unexpected(c.error(messages::duplicate_field(*key)));
    frame.key = std::move(*key);
    return {};
  }

  void close() override {
    Frame frame = std::move(m_frames.back());
    m_frames.pop_back();
    // The finished container goes to its parent frame, or becomes the root if it was outermost.
    attach(frame.is_object ? Value(std::move(frame.object)) : Value(std::move(frame.array)));
  }

  [[nodiscard]] Value take() { return std::move(m_root); }

private:
  struct Frame {
    bool is_object = false;
    Array array;
    Object object;
    MemberIndex index;
    std::string key;                     // the member whose value comes next
    std::optional<std::size_t> existing; // where that key already stands (KeepLast)
  };

  void attach(Value v) {
    if (m_frames.empty()) {
      m_root = std::move(v);
      return;
    }
    Frame& frame = m_frames.back();
    // Array frames ignore key and existing.
    if (!frame.is_object)
      frame.array.push_back(std::move(v));
    else if (frame.existing)
      frame.object[*frame.existing].second = std::move(v);
    else
      frame.object.emplace_back(std::move(frame.key), std::move(v));
  }

  DuplicateKeys m_duplicates;
  std::vector<Frame> m_frames; // containers being filled, innermost last
  Value m_root;
};

} // namespace

Result<Value> Reader::read_value(DuplicateKeys duplicates) {
  if (auto s = ReaderAccess::settle_colon(*this); !s)
    return std::unexpected(s.error());
  // Nesting already open in the reader counts against the budget of this walk.
  const std::size_t open = m_open.size();
  TreeSteps tree(duplicates);
  Cursor c = ReaderAccess::cursor(*this);
  if (auto walked =
          walk_value(c, m_max_depth > open ? m_max_depth - open : 0, Commas::Reading, tree);
      !walked)
    return std::unexpected(walked.error());
  return tree.take();
}

Result<Value> parse(std::string_view text, ParseOptions options) {
  Reader reader(text, options.max_depth);
  auto value = reader.read_value(options.duplicates);
  if (!value)
    return value;
  // A whole document must be just one value, with only whitespace after it.
  if (auto end = reader.expect_end(); !end)
    return std::unexpected(end.error());
  return value;
}

} // namespace platform::json
