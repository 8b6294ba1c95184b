#include "cursor.h"
#include "reader_access.h"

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
  return f;
}

// ---------------------------------------------------------------------------------------

const Value* Value::find(std::string_view key) const {
  const Object* object = as_object();
  if (object == nullptr)
    return nullptr;
  for (const Member& m : *object) {
    if (m.first == key)
      return &m.second;
  }
  return nullptr;
}

Value* Value::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Value&>(*this).find(key));
}

void Value::set(std::string_view key, Value v) {
  if (!is_object())
    m_v = Object{};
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
    if (object.size() <= kLinearLimit) {
      for (std::size_t i = 0; i < object.size(); ++i) {
        if (object[i].first == key)
          return i;
      }
      return std::nullopt;
    }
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

Result<Value> read_tree(Reader& r, DuplicateKeys duplicates) {
  if (auto s = ReaderAccess::settle_colon(r); !s)
    return std::unexpected(s.error());
  Cursor c = ReaderAccess::cursor(r);
  const int next = c.skip_whitespace();
  switch (next) {
  case Cursor::kEnd:
    return std::unexpected(c.peek_error(text::kEofValue));
  case 'n':
    if (auto l = c.literal(); !l)
      return std::unexpected(l.error());
    return Value(nullptr);
  case 't':
  case 'f':
    if (auto l = c.literal(); !l)
      return std::unexpected(l.error());
    return Value(next == 't');
  case '-':
  case '0':
  case '1':
  case '2':
  case '3':
  case '4':
  case '5':
  case '6':
  case '7':
  case '8':
  case '9': {
    if (next == '-')
      c.eat();
    auto n = c.number(next != '-');
    if (!n)
      return std::unexpected(n.error());
    return Value(*n);
  }
  case '"': {
    c.eat();
    auto s = c.string_body();
    if (!s)
      return std::unexpected(s.error());
    return Value(std::move(*s));
  }
  case '[': {
    if (auto e = ReaderAccess::enter(r, false); !e)
      return std::unexpected(e.error());
    Array array;
    for (;;) {
      auto more = ReaderAccess::has_next_element(r);
      if (!more)
        return std::unexpected(more.error());
      if (!*more)
        break;
      auto element = read_tree(r, duplicates);
      if (!element)
        return element;
      array.push_back(std::move(*element));
    }
    ReaderAccess::leave(r);
    return Value(std::move(array));
  }
  case '{': {
    if (auto e = ReaderAccess::enter(r, true); !e)
      return std::unexpected(e.error());
    Object object;
    MemberIndex index;
    for (;;) {
      auto more = ReaderAccess::has_next_key(r);
      if (!more)
        return std::unexpected(more.error());
      if (!*more)
        break;
      auto key = ReaderAccess::key(r);
      if (!key)
        return std::unexpected(key.error());
      const std::optional<std::size_t> existing = index.find(object, *key);
      if (existing && duplicates == DuplicateKeys::Refuse) {
        return std::unexpected(r.error(messages::duplicate_field(*key)));
      }
      auto member = read_tree(r, duplicates);
      if (!member)
        return member;
      if (existing) {
        object[*existing].second = std::move(*member);
      } else {
        object.emplace_back(std::move(*key), std::move(*member));
      }
    }
    ReaderAccess::leave(r);
    return Value(std::move(object));
  }
  default:
    return std::unexpected(c.peek_error(text::kExpectedValue));
  }
}

} // namespace

Result<Value> Reader::read_value(DuplicateKeys duplicates) {
  return read_tree(*this, duplicates);
}

Result<Value> parse(std::string_view text, ParseOptions options) {
  Reader reader(text, options.max_depth);
  auto value = reader.read_value(options.duplicates);
  if (!value)
    return value;
  if (auto end = reader.expect_end(); !end)
    return std::unexpected(end.error());
  return value;
}

} // namespace platform::json
