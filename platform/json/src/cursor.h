#pragma once
// The byte-level scanner under `Reader` and `parse`: whitespace, literals, numbers and
// strings, with errors placed where the common JSON vocabulary places them.

#include "platform/json/json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

namespace text {
inline constexpr const char* kEofList = "EOF while parsing a list";
inline constexpr const char* kEofObject = "EOF while parsing an object";
inline constexpr const char* kEofString = "EOF while parsing a string";
inline constexpr const char* kEofValue = "EOF while parsing a value";
inline constexpr const char* kExpectedColon = "expected `:`";
inline constexpr const char* kExpectedListCommaOrEnd = "expected `,` or `]`";
inline constexpr const char* kExpectedObjectCommaOrEnd = "expected `,` or `}`";
inline constexpr const char* kExpectedIdent = "expected ident";
inline constexpr const char* kExpectedValue = "expected value";
inline constexpr const char* kInvalidEscape = "invalid escape";
inline constexpr const char* kInvalidNumber = "invalid number";
inline constexpr const char* kNumberOutOfRange = "number out of range";
inline constexpr const char* kInvalidCodePoint = "invalid unicode code point";
inline constexpr const char* kControlCharacter =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr const char* kKeyMustBeString = "key must be a string";
inline constexpr const char* kLoneSurrogate = "lone leading surrogate in hex escape";
inline constexpr const char* kTrailingComma = "trailing comma";
inline constexpr const char* kTrailingCharacters = "trailing characters";
inline constexpr const char* kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
inline constexpr const char* kRecursionLimit = "recursion limit exceeded";
} // namespace text

// The kind of value that starts with this byte; none for a byte that starts no value.
[[nodiscard]] std::optional<Kind> kind_of_first(int c);

// How the element after a comma is checked. Reading: a comma before the closing bracket is
// "trailing comma", and the end of the text after one is "EOF while parsing a value".
// Skipping: what follows a comma is taken as the next element, so those are the errors of
// a missing value, or of a missing key ("key must be a string", "EOF while parsing an
// object").
enum class Commas { Reading, Skipping };

// A view of a text and a read position owned by someone else (a `Reader`).
struct Cursor {
  std::string_view text;
  std::size_t& pos;
  std::size_t number_start = 0; // first digit of the number being read

  static constexpr int kEnd = -1;

  [[nodiscard]] int peek() const {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : kEnd;
  }
  int next() { return pos < text.size() ? static_cast<unsigned char>(text[pos++]) : kEnd; }
  void eat() { ++pos; }
  // Skips space, tab, line feed and carriage return; gives the next byte or kEnd.
  int skip_whitespace();

  // Errors at the last byte read, and at the next byte.
  [[nodiscard]] Error error(std::string message) const;
  [[nodiscard]] Error peek_error(std::string message) const;

  // `null`, `true` or `false`, as its first letter at the next byte says.
  [[nodiscard]] Result<void> literal();
  // A number starting at the next byte (a digit), or after a consumed minus sign.
  [[nodiscard]] Result<Number> number(bool positive);
  // A string whose opening quote was consumed; the result is checked to be UTF-8.
  [[nodiscard]] Result<std::string> string_body();
  // A string or a number skipped, checked for shape only (no UTF-8 check, no range).
  [[nodiscard]] Result<void> ignore_string(); // after the opening quote
  [[nodiscard]] Result<void> ignore_number(); // at the digit or the minus sign
  // A whole value skipped without building it, with at most `levels` arrays and objects
  // open inside it (see `walk_value`).
  [[nodiscard]] Result<void> ignore_value(std::size_t levels);

  // In an array or object, after the opening bracket (`first`) or after an element: true
  // when another element follows, false at the closing bracket, which is left unread. In an
  // object the next element stands at its key's opening quote.
  [[nodiscard]] Result<bool> next_in(Kind container, bool first, Commas commas);
  // The colon between a key and its value.
  [[nodiscard]] Result<void> colon();

private:
  Result<Number> number_after_digits(bool positive, std::uint64_t significand);
  Result<double> long_integer(bool positive, std::uint64_t significand);
  Result<double> decimal(bool positive, std::uint64_t significand, int exponent_before_point);
  Result<double> decimal_overflow(bool positive, std::uint64_t significand, int exponent);
  Result<double> exponent(bool positive, std::uint64_t significand, int starting_exponent);
  Result<double> exponent_overflow(bool positive, bool zero_significand, bool positive_exp);
  Result<double> from_parts(bool positive, std::uint64_t significand, int exponent);
  Result<void> escape(std::string& out);
  Result<std::uint16_t> hex_escape();
};

// The line and column of a byte index: the column counts the bytes of the line before it.
[[nodiscard]] Error error_at(std::string_view text, std::size_t index, std::string message);

} // namespace platform::json
