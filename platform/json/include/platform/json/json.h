#pragma once
// Strict JSON for every reader and writer of the program.
//
// Three faces:
//  - `Reader`: a pull cursor over a text, for record readers that must report errors with
//    the line and column where they arose (missing field, duplicate field, invalid length...).
//  - `Value`: an ordered tree (object members keep their text order; numbers keep their
//    kind, so 1 and 1.0 differ), for configuration trees that are merged and compared.
//  - `PrettyWriter`: the 2-space pretty form, keys in the order the caller writes them (or
//    sorted by bytes for trees), single-precision numbers in their shortest form.
//
// Error messages follow one vocabulary across the program, e.g.
//   "missing field `move_speed` at line 3 column 1"
//   "invalid length 12, expected struct SimParams with 37 elements at line 14 column 1"

#include "platform/json/text.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::json {

// A failure with the position (1-based line, 1-based column of the last character read;
// column 0 at the start of a line) where it was detected. Columns count bytes, so a line
// holding multi-byte UTF-8 text reports the byte column.
struct Error {
  std::string message; // without the position, e.g. "missing field `move_speed`"
  std::size_t line = 0;
  std::size_t column = 0;

  // "<message> at line L column C" (just the message when line is 0).
  [[nodiscard]] std::string to_string() const;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T> using Result = std::expected<T, Error>;

// Refuse: a key repeated in one object is the error "duplicate field `k`" (reported at the
// repeated key). KeepLast: the last value wins and stays at the key's first position.
enum class DuplicateKeys { Refuse, KeepLast };

// Nesting budget: the number of arrays and objects that may be open at once, counted in
// skipped values too. Entering one more is "recursion limit exceeded": the default reads
// 128 nested levels and refuses the 129th.
inline constexpr std::size_t kDefaultMaxDepth = 128;

// ---------------------------------------------------------------------------------------
// Number: the three kinds a JSON number can have, kept apart.
struct Number {
  enum class Kind { PosInt, NegInt, Float };
  Kind kind = Kind::PosInt;
  std::uint64_t u = 0; // PosInt
  std::int64_t i = 0;  // NegInt (always < 0)
  double f = 0;        // Float: written with a fraction or an exponent

  static Number from_u64(std::uint64_t v);
  static Number from_i64(std::int64_t v); // non-negative values become PosInt
  static Number from_f64(double v);
  [[nodiscard]] double as_f64() const;
  friend bool operator==(const Number&, const Number&) = default; // kind-sensitive
};

// ---------------------------------------------------------------------------------------
// Value tree.
class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>; // text order; keys unique after parsing

class Value {
public:
  using Storage = std::variant<std::nullptr_t, bool, Number, std::string, Array, Object>;

  Value() : m_v(nullptr) {}
  Value(std::nullptr_t) : m_v(nullptr) {}
  Value(bool b) : m_v(b) {}
  Value(Number n) : m_v(n) {}
  Value(int v) : m_v(Number::from_i64(v)) {}
  Value(std::int64_t v) : m_v(Number::from_i64(v)) {}
  Value(std::uint64_t v) : m_v(Number::from_u64(v)) {}
  Value(double v) : m_v(Number::from_f64(v)) {}
  Value(const char* s) : m_v(std::string(s)) {}
  Value(std::string s) : m_v(std::move(s)) {}
  Value(std::string_view s) : m_v(std::string(s)) {}
  Value(Array a) : m_v(std::move(a)) {}
  Value(Object o) : m_v(std::move(o)) {}

  [[nodiscard]] bool is_null() const { return std::holds_alternative<std::nullptr_t>(m_v); }
  [[nodiscard]] bool is_bool() const { return std::holds_alternative<bool>(m_v); }
  [[nodiscard]] bool is_number() const { return std::holds_alternative<Number>(m_v); }
  [[nodiscard]] bool is_string() const { return std::holds_alternative<std::string>(m_v); }
  [[nodiscard]] bool is_array() const { return std::holds_alternative<Array>(m_v); }
  [[nodiscard]] bool is_object() const { return std::holds_alternative<Object>(m_v); }

  [[nodiscard]] const bool* as_bool() const { return std::get_if<bool>(&m_v); }
  [[nodiscard]] const Number* as_number() const { return std::get_if<Number>(&m_v); }
  [[nodiscard]] const std::string* as_string() const { return std::get_if<std::string>(&m_v); }
  [[nodiscard]] const Array* as_array() const { return std::get_if<Array>(&m_v); }
  [[nodiscard]] Array* as_array() { return std::get_if<Array>(&m_v); }
  [[nodiscard]] const Object* as_object() const { return std::get_if<Object>(&m_v); }
  [[nodiscard]] Object* as_object() { return std::get_if<Object>(&m_v); }

  // Object member lookup; null when this is not an object or has no such key.
  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  // Inserts or replaces a member, keeping the position of an existing key.
  void set(std::string_view key, Value v);
  // Removes a member; returns whether it existed.
  bool erase(std::string_view key);

  [[nodiscard]] const Storage& storage() const { return m_v; }
  friend bool operator==(const Value&, const Value&) = default; // members compared in order

private:
  Storage m_v;
};

struct ParseOptions {
  DuplicateKeys duplicates = DuplicateKeys::Refuse;
  std::size_t max_depth = kDefaultMaxDepth;
};

// Parses one whole text (only whitespace may follow the value).
[[nodiscard]] Result<Value> parse(std::string_view text, ParseOptions options = {});

// ---------------------------------------------------------------------------------------
// Pull reader. Every call skips leading whitespace. Errors carry the current position.
enum class Kind { Null, Bool, Number, String, Array, Object };

class Reader {
public:
  explicit Reader(std::string_view text, std::size_t max_depth = kDefaultMaxDepth);

  // The kind of the next value without consuming it; "EOF while parsing a value" at the end.
  [[nodiscard]] Result<Kind> peek();
  // True when the next value starts as the literal null does ('n'); nothing is consumed,
  // and read_null then reads it or reports the broken literal ("expected ident").
  [[nodiscard]] bool peek_null();

  [[nodiscard]] Result<void> read_null();
  [[nodiscard]] Result<bool> read_bool();
  [[nodiscard]] Result<Number> read_number();
  [[nodiscard]] Result<std::string> read_string();

  // Typed numbers with the standard expectation texts ("f32", "f64", "u64", "u32", "u8"):
  // another kind of value is an invalid-type error; an integer field refuses any number
  // written with a fraction or an exponent (invalid type) and a negative or too large
  // integer (invalid value). Floats take the nearest single-precision value of the number.
  [[nodiscard]] Result<float> read_f32();
  [[nodiscard]] Result<double> read_f64();
  [[nodiscard]] Result<std::uint64_t> read_u64();
  [[nodiscard]] Result<std::uint32_t> read_u32();
  [[nodiscard]] Result<std::uint8_t> read_u8();

  // Objects: begin_object, then next_key until it gives nullopt (the closing brace was
  // consumed); after each key the caller reads or skips exactly one value.
  [[nodiscard]] Result<void> begin_object();
  [[nodiscard]] Result<std::optional<std::string>> next_key();
  // Arrays: begin_array, then has_next until false (closing bracket consumed), one value
  // read after each true. "trailing comma" when a comma precedes the bracket.
  [[nodiscard]] Result<void> begin_array();
  [[nodiscard]] Result<bool> has_next();
  // Closes the current array or object when the caller wants no more of its elements:
  // the closing bracket or brace, else "trailing characters" at the surplus element
  // ("trailing comma" when only a comma is left). Not needed after has_next gave false or
  // next_key gave nullopt, which already consumed the closing character.
  [[nodiscard]] Result<void> end_array();
  [[nodiscard]] Result<void> end_object();
  // Closes an object that names one enum variant ({"Variant": value}): anything but the
  // closing brace after the value is "expected value".
  [[nodiscard]] Result<void> end_variant_object();

  [[nodiscard]] Result<void> skip_value();
  [[nodiscard]] Result<Value> read_value(DuplicateKeys duplicates = DuplicateKeys::Refuse);
  // Succeeds when only whitespace remains, else "trailing characters".
  [[nodiscard]] Result<void> expect_end();

  // An error with this message at the current position (the last character read).
  [[nodiscard]] Error error(std::string message) const;
  // An error with this message at the next character (the one that is wrong).
  [[nodiscard]] Error peek_error(std::string message) const;
  // "invalid type: <the next value>, expected <expected>". A scalar is consumed first so
  // the error points at its end; an array or object is left in place. A syntax error met
  // while consuming is returned instead.
  [[nodiscard]] Error invalid_type(std::string_view expected);
  [[nodiscard]] std::size_t offset() const { return m_pos; }

private:
  struct Open {
    bool is_object;
    bool first; // no element read yet
  };
  std::string_view m_text;
  std::size_t m_pos = 0;
  std::size_t m_max_depth;
  std::vector<Open> m_open;
  bool m_colon_pending = false; // a key was read; its colon comes before the value
  friend struct ReaderAccess;
};

// Standard messages of record readers, in the shared vocabulary.
namespace messages {
std::string missing_field(std::string_view key);   // missing field `key`
std::string duplicate_field(std::string_view key); // duplicate field `key`
// invalid length 12, expected struct SimParams with 37 elements
std::string invalid_length(std::size_t got, std::string_view expected);
// invalid type: string "x", expected f32   (what: a description such as `string "x"`)
std::string invalid_type(std::string_view what, std::string_view expected);
std::string invalid_value(std::string_view what, std::string_view expected);
// unknown variant `poorest`, expected `Nearest` or `Poorest`
std::string unknown_variant(std::string_view name, std::span<const std::string_view> variants);
// How a value of this number is described in invalid-type errors ("floating point `1.5`").
std::string describe(const Number& n);
// The same for a whole value: "null", "boolean `true`", "string \"x\"", "sequence", "map".
std::string describe(const Value& v);
std::string describe_string(std::string_view s); // string "x", quotes and controls escaped
} // namespace messages

// ---------------------------------------------------------------------------------------
// Pretty writer: 2-space indent, "key": value, one element per line, [] and {} when empty,
// no trailing newline. The caller chooses the key order by the order of its calls.
class PrettyWriter {
public:
  enum class KeyOrder { AsStored, Ascending };

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k); // the next value belongs to this key
  void null();
  void boolean(bool b);
  void f32(float v);  // shortest form that reads back to v; ".0" on whole values;
                      // null when not finite
  void f64(double v); // shortest form for a double, same rules
  void u64(std::uint64_t v);
  void i64(std::int64_t v);
  void number(const Number& n);
  void string(std::string_view s);
  void value(const Value& v, KeyOrder order);

  [[nodiscard]] const std::string& text() const { return m_out; }
  [[nodiscard]] std::string take() { return std::move(m_out); }

private:
  void before_value();
  void open(char bracket);
  void close(char bracket);
  std::string m_out;
  std::vector<std::size_t> m_counts; // values written so far in each open container
  bool m_after_key = false;
};

// Shortest decimal text that reads back to the same float (e.g. "0.1", "150.0", "1e-7").
[[nodiscard]] std::string format_f32(float v);
[[nodiscard]] std::string format_f64(double v);

// How the shortest digits of a finite float are laid out: positional, with ".0" on whole
// values, while 10^min_exponent <= |v| < 10^max_exponent (and for zero, "0.0" or "-0.0");
// else in exponent form, "1.5e-7", or "1.0e-7" for a single digit with `point_in_exponent`.
// format_f32 is {-6, 13}.
struct ShortestLayout {
  int min_exponent = 0;
  int max_exponent = 0;
  bool point_in_exponent = false;
};
[[nodiscard]] std::string format_shortest(float v, ShortestLayout layout);

// Writes a tree in the pretty form with its object keys in the chosen order.
[[nodiscard]] std::string
to_pretty(const Value& v, PrettyWriter::KeyOrder order = PrettyWriter::KeyOrder::AsStored);
// Compact one-line form (no spaces), for hashing and diagnostics.
[[nodiscard]] std::string to_compact(const Value& v);

} // namespace platform::json
