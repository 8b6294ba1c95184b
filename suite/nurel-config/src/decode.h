#pragma once
// Record readers written once for both sources: the text reader (errors with line and
// column) and a cursor over an already parsed tree with the same interface.

#include <platform/json/json.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nurel_config::detail {

namespace json = platform::json;
using json::Error;
using json::Kind;
using json::Number;
using json::Result;
using json::Value;

// A pull cursor over a tree, shaped like json::Reader. Errors carry no position.
class TreeSource {
public:
  explicit TreeSource(const Value& root) : m_next(&root) {}

  [[nodiscard]] Result<Kind> peek() const;
  [[nodiscard]] bool peek_null() const { return m_next != nullptr && m_next->is_null(); }
  [[nodiscard]] Result<void> read_null();
  [[nodiscard]] Result<bool> read_bool();
  [[nodiscard]] Result<Number> read_number();
  [[nodiscard]] Result<std::string> read_string();
  [[nodiscard]] Result<void> begin_object();
  [[nodiscard]] Result<std::optional<std::string>> next_key();
  [[nodiscard]] Result<void> begin_array();
  [[nodiscard]] Result<bool> has_next();
  [[nodiscard]] Result<void> skip_value();
  [[nodiscard]] Result<Value> read_value(json::DuplicateKeys = json::DuplicateKeys::Refuse);
  [[nodiscard]] Result<void> expect_end() const { return {}; }
  [[nodiscard]] Error error(std::string message) const { return Error{std::move(message), 0, 0}; }

private:
  struct Frame {
    const Value* container;
    std::size_t index;
  };
  [[nodiscard]] Result<const Value*> take();
  const Value* m_next; // the value the next read consumes; null between members
  std::vector<Frame> m_stack;
};

// How a value is named in type errors: `string "x"`, `integer `5``, `null`, `map`...
[[nodiscard]] std::string describe(const Value& v);

template <class Src> [[nodiscard]] Error type_error(Src& s, std::string_view expected) {
  auto v = s.read_value(json::DuplicateKeys::KeepLast);
  if (!v)
    return v.error();
  return s.error(json::messages::invalid_type(describe(*v), expected));
}

template <class Src>
[[nodiscard]] Result<void> expect_kind(Src& s, Kind kind, std::string_view expected) {
  auto k = s.peek();
  if (!k)
    return std::unexpected(k.error());
  if (*k != kind)
    return std::unexpected(type_error(s, expected));
  return {};
}

template <class Src> [[nodiscard]] Result<void> read_field(Src& s, std::string& out) {
  if (auto r = expect_kind(s, Kind::String, "a string"); !r)
    return r;
  auto v = s.read_string();
  if (!v)
    return std::unexpected(v.error());
  out = std::move(*v);
  return {};
}

template <class Src> [[nodiscard]] Result<void> read_field(Src& s, bool& out) {
  if (auto r = expect_kind(s, Kind::Bool, "a boolean"); !r)
    return r;
  auto v = s.read_bool();
  if (!v)
    return std::unexpected(v.error());
  out = *v;
  return {};
}

// A non-negative integer (no fraction, no exponent) no larger than `max`.
template <class Src>
[[nodiscard]] Result<std::uint64_t> read_unsigned(Src& s, std::uint64_t max,
                                                  std::string_view expected) {
  auto k = s.peek();
  if (!k)
    return std::unexpected(k.error());
  if (*k != Kind::Number)
    return std::unexpected(type_error(s, expected));
  auto n = s.read_number();
  if (!n)
    return std::unexpected(n.error());
  switch (n->kind) {
  case Number::Kind::PosInt:
    if (n->u <= max)
      return n->u;
    return std::unexpected(
        s.error(json::messages::invalid_value(json::messages::describe(*n), expected)));
  case Number::Kind::NegInt:
    return std::unexpected(
        s.error(json::messages::invalid_value(json::messages::describe(*n), expected)));
  case Number::Kind::Float:
    return std::unexpected(
        s.error(json::messages::invalid_type(json::messages::describe(*n), expected)));
  }
  return std::unexpected(s.error("unreachable number kind"));
}

template <class Src, class T>
[[nodiscard]] Result<void> read_unsigned_field(Src& s, T& out, std::string_view name) {
  auto v = read_unsigned(s, std::numeric_limits<T>::max(), name);
  if (!v)
    return std::unexpected(v.error());
  out = static_cast<T>(*v);
  return {};
}
template <class Src> [[nodiscard]] Result<void> read_field(Src& s, std::uint32_t& out) {
  return read_unsigned_field(s, out, "u32");
}
template <class Src> [[nodiscard]] Result<void> read_field(Src& s, std::uint8_t& out) {
  return read_unsigned_field(s, out, "u8");
}
template <class Src> [[nodiscard]] Result<void> read_field(Src& s, std::uint64_t& out) {
  return read_unsigned_field(s, out, "u64");
}

// Any JSON number, as a double.
template <class Src> [[nodiscard]] Result<void> read_field(Src& s, double& out) {
  if (auto r = expect_kind(s, Kind::Number, "f64"); !r)
    return r;
  auto n = s.read_number();
  if (!n)
    return std::unexpected(n.error());
  out = n->as_f64();
  return {};
}

// Null reads as none.
template <class Src, class T> [[nodiscard]] Result<void> read_field(Src& s, std::optional<T>& out) {
  if (s.peek_null()) {
    if (auto r = s.read_null(); !r)
      return r;
    out.reset();
    return {};
  }
  T value{};
  if (auto r = read_field(s, value); !r)
    return r;
  out = std::move(value);
  return {};
}

// A sequence whose elements `read_item(src, item)` reads; `out` changes only on success.
template <class Src, class T, class F>
[[nodiscard]] Result<void> read_items(Src& s, std::vector<T>& out, F&& read_item) {
  if (auto r = expect_kind(s, Kind::Array, "a sequence"); !r)
    return r;
  if (auto r = s.begin_array(); !r)
    return r;
  std::vector<T> items;
  for (;;) {
    auto more = s.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      break;
    T item{};
    if (auto r = read_item(s, item); !r)
      return r;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return {};
}

template <class Src, class T> [[nodiscard]] Result<void> read_field(Src& s, std::vector<T>& out) {
  return read_items(s, out, [](Src& s, T& item) { return read_field(s, item); });
}

// Maps accept any key; a key repeated in text keeps its last value.
template <class Src, class T>
[[nodiscard]] Result<void> read_field(Src& s, std::map<std::string, T>& out) {
  if (auto r = expect_kind(s, Kind::Object, "a map"); !r)
    return r;
  if (auto r = s.begin_object(); !r)
    return r;
  std::map<std::string, T> items;
  for (;;) {
    auto key = s.next_key();
    if (!key)
      return std::unexpected(key.error());
    if (!*key)
      break;
    T item{};
    if (auto r = read_field(s, item); !r)
      return r;
    items.insert_or_assign(std::move(**key), std::move(item));
  }
  out = std::move(items);
  return {};
}

// The shape of a record: its name in type errors and its keys in declaration order.
struct Shape {
  std::string_view name; // "struct NurelConfig"
  std::span<const std::string_view> keys;
  bool array_form = true;
};

// Reads an object (exact keys, unknown ones skipped, a repeated one refused) or the array
// form, calling `field(src, index)` for each field present. Returns the bit set of the
// fields that were present.
template <class Src, class F>
[[nodiscard]] Result<std::uint64_t> read_struct(Src& s, const Shape& shape, F&& field) {
  auto kind = s.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == Kind::Object) {
    if (auto r = s.begin_object(); !r)
      return std::unexpected(r.error());
    std::uint64_t seen = 0;
    for (;;) {
      auto key = s.next_key();
      if (!key)
        return std::unexpected(key.error());
      if (!*key)
        return seen;
      const auto it = std::find(shape.keys.begin(), shape.keys.end(), std::string_view(**key));
      if (it == shape.keys.end()) {
        if (auto r = s.skip_value(); !r)
          return std::unexpected(r.error());
        continue;
      }
      const auto index = static_cast<std::size_t>(it - shape.keys.begin());
      const std::uint64_t bit = std::uint64_t{1} << index;
      if (seen & bit)
        return std::unexpected(s.error(json::messages::duplicate_field(**key)));
      seen |= bit;
      if (auto r = field(s, index); !r)
        return std::unexpected(r.error());
    }
  }
  if (*kind == Kind::Array && shape.array_form) {
    if (auto r = s.begin_array(); !r)
      return std::unexpected(r.error());
    std::size_t n = 0;
    for (;;) {
      auto more = s.has_next();
      if (!more)
        return std::unexpected(more.error());
      if (!*more)
        break;
      if (n == shape.keys.size()) {
        // Reported where the surplus element stands, with the full count.
        Error e = s.error("");
        std::size_t total = n;
        for (;;) {
          if (auto r = s.skip_value(); !r)
            return std::unexpected(r.error());
          ++total;
          auto next = s.has_next();
          if (!next)
            return std::unexpected(next.error());
          if (!*next)
            break;
        }
        e.message = json::messages::invalid_length(total, "fewer elements in array");
        return std::unexpected(e);
      }
      if (auto r = field(s, n); !r)
        return std::unexpected(r.error());
      ++n;
    }
    return n == 0 ? std::uint64_t{0} : (~std::uint64_t{0} >> (64 - n));
  }
  return std::unexpected(type_error(s, shape.name));
}

} // namespace nurel_config::detail
