/*
 * A pull reader that hands out one JSON value at a time as callers ask for it. Reader keeps the
 * text, a position, a stack of open containers and a flag for a colon still owed after a key.
 * Every read first settles that colon, skips whitespace and checks the first character against
 * what was asked for; a mismatch becomes an invalid-type error that describes the value actually
 * found. begin_object and begin_array push a level. next_key and has_next then move through the
 * members and pop the level when they reach the close, while end_array, end_object and
 * end_variant_object close a level once the caller has read what it expected.
 */
#include "cursor.h"
#include "reader_access.h"

#include <limits>

namespace platform::json {

Cursor ReaderAccess::cursor(Reader& r) {
  // The returned cursor works on the reader's own text and position; enter, leave and key depend
  // on this, because they consume characters through a temporary cursor and return nothing else.
  return Cursor{r.m_text, r.m_pos};
}

Result<void> ReaderAccess::expect_open(const Reader& r, bool is_object) {
  // Asking for an element outside its container is the caller's mistake; it gets an error
  // rather than undefined behaviour.
  if (r.m_open.empty() || r.m_open.back().is_object != is_object) {
    return std::unexpected(r.error(is_object ? "not inside an object" : "not inside an array"));
  }
  return {};
}

Result<void> ReaderAccess::settle_colon(Reader& r) {
  // Nothing is owed unless a key was just read, as at top level or inside arrays.
  if (!r.m_colon_pending)
    return {};
  if (auto colon = cursor(r).colon(); !colon)
    return colon;
  r.m_colon_pending = false;
  return {};
}

Result<void> ReaderAccess::enter(Reader& r, bool is_object) {
  Cursor c = cursor(r);
  // The depth check comes before the bracket is eaten, so the error points at the bracket. With a
  // limit of 2 and two levels open, a third is refused.
  if (r.m_open.size() >= r.m_max_depth) {
    return std::unexpected(c.peek_error(text::kRecursionLimit));
  }
  c.eat();
  // The level starts with first set, so the first has_next expects an element and no comma before
  // it.
  r.m_open.push_back(Reader::Open{is_object, true});
  return {};
}

Result<bool> ReaderAccess::has_next(Reader& r, Kind container) {
  if (auto open = expect_open(r, container == Kind::Object); !open)
    return std::unexpected(open.error());
  Reader::Open& open = r.m_open.back();
  auto more = cursor(r).next_in(container, open.first, Commas::Reading);
  // first is cleared only once an element is found, so an empty container never owes a comma.
  if (more && *more)
    open.first = false;
  return more;
}

void ReaderAccess::leave(Reader& r) {
  // Expects the closing character that has_next left unread.
  cursor(r).eat();
  r.m_open.pop_back();
}

Result<std::string> ReaderAccess::key(Reader& r) {
  Cursor c = cursor(r);
  c.eat(); // opening quote
  auto k = c.string_body();
  if (!k)
    return k;
  // Whitespace before the colon belongs to the key, so an error about the key points
  // past it, where the colon is expected.
  c.skip_whitespace();
  // The colon is consumed later by settle_colon. Until then the flag also tells next_key and
  // end_object that this key's value has not been read.
  r.m_colon_pending = true;
  return k;
}

// ---------------------------------------------------------------------------------------

Reader::Reader(std::string_view text, std::size_t max_depth)
    : m_text(text), m_max_depth(max_depth) {}

Error Reader::error(std::string message) const {
  return error_at(m_text, m_pos, std::move(message));
}

Error Reader::peek_error(std::string message) const {
  // Points one character further than error, for a character that has been looked at but not yet
  // consumed.
  return error_at(m_text, m_pos + 1, std::move(message));
}

Result<Kind> Reader::peek() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return std::unexpected(r.error());
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (const std::optional<Kind> kind = kind_of_first(next))
    return *kind;
  return std::unexpected(c.peek_error(text::kExpectedValue));
}

bool Reader::peek_null() {
  // If the colon is missing this answers false and leaves the error for the read that follows.
  if (!ReaderAccess::settle_colon(*this))
    return false;
  // Only looks at the first character and does not consume it, so "nope" also answers true.
  return ReaderAccess::cursor(*this).skip_whitespace() == 'n';
}

Error Reader::invalid_type(std::string_view expected) {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return r.error();
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  const std::optional<Kind> kind = kind_of_first(next);
  if (!kind)
    return c.peek_error(text::kExpectedValue);
  std::string what;
  switch (*kind) {
  case Kind::Null:
  case Kind::Bool: {
    // The literal is consumed and checked, so a misspelled literal gets its own error instead of
    // the invalid-type one.
    if (auto r = c.literal(); !r)
      return r.error();
    // The first character tells which of the three literals was checked.
    what = next == 'n' ? "null" : next == 't' ? "boolean `true`" : "boolean `false`";
    break;
  }
  case Kind::Number: {
    const bool positive = next != '-';
    if (!positive)
      c.eat();
    auto n = c.number(positive);
    if (!n)
      return n.error();
    what = messages::describe(*n);
    break;
  }
  case Kind::String: {
    c.eat();
    auto s = c.string_body();
    if (!s)
      return s.error();
    what = messages::describe_string(*s);
    break;
  }
  case Kind::Array:
    what = "sequence";
    break;
  case Kind::Object:
    what = "map";
    break;
  }
  return error(messages::invalid_type(what, expected));
}

Result<void> Reader::read_null() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return r;
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  // invalid_type reads the value it finds so that it can describe it in the message.
  if (next != 'n')
    return std::unexpected(invalid_type("unit"));
  return c.literal();
}

Result<bool> Reader::read_bool() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return std::unexpected(r.error());
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (next != 't' && next != 'f')
    return std::unexpected(invalid_type("a boolean"));
  if (auto r = c.literal(); !r)
    return std::unexpected(r.error());
  return next == 't';
}

Result<Number> Reader::read_number() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return std::unexpected(r.error());
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (next == '-') {
    c.eat();
    // The minus is eaten here, and number receives the sign as a flag.
    return c.number(false);
  }
  if (next >= '0' && next <= '9')
    return c.number(true);
  return std::unexpected(invalid_type("a number"));
}

Result<std::string> Reader::read_string() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return std::unexpected(r.error());
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (next != '"')
    return std::unexpected(invalid_type("a string"));
  c.eat();
  return c.string_body();
}

namespace {

// A number read for a typed field; a value of another kind is an invalid-type error
// carrying the field's expectation text.
Result<Number> typed_number(Reader& r, std::string_view expected) {
  // peek settles the colon, so the settle_colon inside read_number then has nothing to do.
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != Kind::Number)
    return std::unexpected(r.invalid_type(expected));
  return r.read_number();
}

Result<std::uint64_t> read_unsigned(Reader& r, std::uint64_t max, std::string_view expected) {
  auto n = typed_number(r, expected);
  if (!n)
    return std::unexpected(n.error());
  switch (n->kind) {
  case Number::Kind::PosInt:
    // For example, u8 given 300 gets PosInt 300, which is above 255, so it is refused as an
    // invalid value.
    if (n->u > max) {
      return std::unexpected(r.error(messages::invalid_value(messages::describe(*n), expected)));
    }
    return n->u;
  case Number::Kind::NegInt:
    // A negative integer is the right type but the wrong value; a Float is refused as the wrong
    // type.
    return std::unexpected(r.error(messages::invalid_value(messages::describe(*n), expected)));
  case Number::Kind::Float:
    return std::unexpected(r.error(messages::invalid_type(messages::describe(*n), expected)));
  }
  return std::unexpected(r.error("unreachable number kind"));
}

} // namespace

Result<float> Reader::read_f32() {
  auto n = typed_number(*this, "f32");
  if (!n)
    return std::unexpected(n.error());
  switch (n->kind) {
  case Number::Kind::PosInt:
    return static_cast<float>(n->u);
  case Number::Kind::NegInt:
    return static_cast<float>(n->i);
  case Number::Kind::Float:
    return static_cast<float>(n->f);
  }
  // Reached only when kind holds none of the three enumerators.
  return 0.0f;
}

Result<double> Reader::read_f64() {
  auto n = typed_number(*this, "f64");
  if (!n)
    return std::unexpected(n.error());
  return n->as_f64();
}

Result<std::uint64_t> Reader::read_u64() {
  return read_unsigned(*this, std::numeric_limits<std::uint64_t>::max(), "u64");
}

Result<std::uint32_t> Reader::read_u32() {
  auto v = read_unsigned(*this, std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!v)
    return std::unexpected(v.error());
  // The cast cannot truncate, because read_unsigned has already refused anything above the u32
  // maximum.
  return static_cast<std::uint32_t>(*v);
}

Result<std::uint8_t> Reader::read_u8() {
  auto v = read_unsigned(*this, std::numeric_limits<std::uint8_t>::max(), "u8");
  if (!v)
    return std::unexpected(v.error());
  return static_cast<std::uint8_t>(*v);
}

Result<void> Reader::begin_object() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return r;
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (next != '{')
    return std::unexpected(invalid_type("a map"));
  return ReaderAccess::enter(*this, true);
}

Result<std::optional<std::string>> Reader::next_key() {
  // The flag is still set only when the caller read nothing for the previous key.
  if (m_colon_pending) {
    // The previous key's value was not read: skip it.
    if (auto r = skip_value(); !r)
      return std::unexpected(r.error());
  }
  auto more = ReaderAccess::has_next(*this, Kind::Object);
  if (!more)
    return std::unexpected(more.error());
  if (!*more) {
    // has_next left the closing brace unread; leave eats it and pops the level.
    ReaderAccess::leave(*this);
    return std::nullopt;
  }
  auto k = ReaderAccess::key(*this);
  if (!k)
    return std::unexpected(k.error());
  return std::move(*k);
}

Result<void> Reader::begin_array() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return r;
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofValue));
  if (next != '[')
    return std::unexpected(invalid_type("a sequence"));
  return ReaderAccess::enter(*this, false);
}

Result<bool> Reader::has_next() {
  auto more = ReaderAccess::has_next(*this, Kind::Array);
  if (!more)
    return more;
  // Arrays walked with has_next close themselves at their end, so no end_array call follows.
  if (!*more)
    ReaderAccess::leave(*this);
  return more;
}

Result<void> Reader::end_array() {
  if (auto open = ReaderAccess::expect_open(*this, false); !open)
    return open;
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  // Used after a fixed number of elements has been read: with "[1,2]" and one element read, the
  // comma leads to kTrailingCharacters, while "[1,]" gives kTrailingComma.
  if (next == ']') {
    ReaderAccess::leave(*this);
    return {};
  }
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofList));
  if (next == ',') {
    c.eat();
    if (c.skip_whitespace() == ']')
      return std::unexpected(c.peek_error(text::kTrailingComma));
  }
  return std::unexpected(c.peek_error(text::kTrailingCharacters));
}

Result<void> Reader::end_object() {
  if (auto open = ReaderAccess::expect_open(*this, true); !open)
    return open;
  // A last key whose value was never read is skipped first, so the close can be found.
  if (m_colon_pending) {
    if (auto r = skip_value(); !r)
      return r;
  }
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == '}') {
    ReaderAccess::leave(*this);
    return {};
  }
  if (next == Cursor::kEnd)
    return std::unexpected(c.peek_error(text::kEofObject));
  // A comma here is reported as a trailing comma even when more members follow it.
  if (next == ',')
    return std::unexpected(c.peek_error(text::kTrailingComma));
  return std::unexpected(c.peek_error(text::kTrailingCharacters));
}

Result<void> Reader::end_variant_object() {
  if (auto open = ReaderAccess::expect_open(*this, true); !open)
    return open;
  Cursor c = ReaderAccess::cursor(*this);
  const int next = c.skip_whitespace();
  if (next == '}') {
    ReaderAccess::leave(*this);
    return {};
  }
  // Unlike the other closers, this reports at the current position with error, and it does not
  // skip a pending value.
  if (next == Cursor::kEnd)
    return std::unexpected(c.error(text::kEofObject));
  return std::unexpected(c.error(text::kExpectedValue));
}

Result<void> Reader::skip_value() {
  if (auto r = ReaderAccess::settle_colon(*this); !r)
    return r;
  const std::size_t open = m_open.size();
  // The depth budget is what remains after the open levels, floored at zero; a limit of 128 with 3
  // levels open leaves 125.
  return ReaderAccess::cursor(*this).ignore_value(m_max_depth > open ? m_max_depth - open : 0);
}

Result<void> Reader::expect_end() {
  Cursor c = ReaderAccess::cursor(*this);
  // Only whitespace may follow the last value.
  if (c.skip_whitespace() != Cursor::kEnd) {
    return std::unexpected(c.peek_error(text::kTrailingCharacters));
  }
  return {};
}

} // namespace platform::json
