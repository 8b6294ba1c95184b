/*
 * Scans JSON text one byte at a time for the readers above it: whitespace, the three literals,
 * numbers, strings, skipped values and the punctuation of arrays and objects. Each reports failure
 * as an `Error` placed by `error_at`. A `Cursor` advances a position it holds by reference, so
 * every byte consumed here is consumed for its owner too. Integers are built exactly in 64 bits.
 * Once a fraction, an exponent or too many digits appear, the value is read instead by
 * `std::from_chars` from the span that `number` marked in `number_start`, so `from_parts` is only
 * meaningful after `number` has set it. Strings are copied in runs of plain bytes, with escapes
 * decoded between runs and UTF-8 checked at the closing quote.
 */
#include "cursor.h"

#include <platform/unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>

namespace platform::json {

Error error_at(std::string_view text, std::size_t index, std::string message) {
  // `peek_error` passes one past the position, which at the end of the text is past the last byte;
  // clamping places such errors at the last byte.
  index = std::min(index, text.size());
  const std::string_view before = text.substr(0, index);
  const std::size_t last_newline = before.rfind('\n');
  const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  std::size_t line = 1;
  for (std::size_t i = 0; i < line_start; ++i) {
    if (text[i] == '\n')
      ++line;
  }
  return Error{std::move(message), line, index - line_start};
}

// Stops at the first other byte, or at kEnd, and leaves it unread for the caller to dispatch on.
int Cursor::skip_whitespace() {
  for (;;) {
    const int c = peek();
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
      eat();
    } else {
      return c;
    }
  }
}

// `pos` already stands past the last byte consumed, so this index names that byte's column;
// `peek_error` adds one to name the byte still unread at `pos`.
Error Cursor::error(std::string message) const {
  return error_at(text, pos, std::move(message));
}

Error Cursor::peek_error(std::string message) const {
  return error_at(text, pos + 1, std::move(message));
}

Result<void> Cursor::literal() {
  const int first = next();
  // Only `n` and `t` are told apart; any other first byte is checked against the rest of `false`.
  const std::string_view rest = first == 'n' ? "ull" : first == 't' ? "rue" : "alse";
  for (const char expected : rest) {
    const int c = next();
    if (c == kEnd)
      return std::unexpected(error(text::kEofValue));
    // The mismatch is reported at the byte just consumed, the first one that differs.
    if (c != static_cast<unsigned char>(expected)) {
      return std::unexpected(error(text::kExpectedIdent));
    }
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Numbers. Integers stay exact while they fit 64 bits; anything else is a double, the
// correctly rounded value of the text, refusing results beyond the double range.

namespace {

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

// True when `value * 10 + digit` would exceed 2^64 - 1, tested without computing it: with kMax /
// 10 = 1844674407370955161 and kMax % 10 = 5, that value can take a 5 but not a 6.
bool overflows_u64(std::uint64_t value, std::uint64_t digit) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return value >= kMax / 10 && (value > kMax / 10 || digit > kMax % 10);
}

// The same test against INT_MAX, 2147483647: 214748364 can take a 7 but not an 8.
bool overflows_i32(int value, int digit) {
  constexpr int kMax = std::numeric_limits<int>::max();
  return value >= kMax / 10 && (value > kMax / 10 || digit > kMax % 10);
}

} // namespace

Result<Number> Cursor::number(bool positive) {
  // Recorded for `from_parts`, which rereads the text from here. A minus sign is consumed before
  // this call, so the reread span carries no sign and `positive` applies it.
  number_start = pos;
  const int c = next();
  if (c == kEnd)
    return std::unexpected(error(text::kEofValue));
  // A zero cannot begin a longer integer: "01" is refused at the second digit, while "0", "0.5"
  // and "0e1" go on.
  if (c == '0') {
    if (is_digit(peek()))
      return std::unexpected(peek_error(text::kInvalidNumber));
    return number_after_digits(positive, 0);
  }
  if (c < '1' || c > '9')
    return std::unexpected(error(text::kInvalidNumber));
  std::uint64_t significand = static_cast<std::uint64_t>(c - '0');
  for (;;) {
    const int d = peek();
    if (!is_digit(d))
      return number_after_digits(positive, significand);
    const auto digit = static_cast<std::uint64_t>(d - '0');
    // The digit that would overflow is left unread; `long_integer` consumes it with the rest and
    // keeps the digits that fit as the significand.
    if (overflows_u64(significand, digit)) {
      auto f = long_integer(positive, significand);
      if (!f)
        return std::unexpected(f.error());
      return Number::from_f64(*f);
    }
    eat();
    significand = significand * 10 + digit;
  }
}

Result<Number> Cursor::number_after_digits(bool positive, std::uint64_t significand) {
  const int c = peek();
  if (c == '.' || c == 'e' || c == 'E') {
    auto f = c == '.' ? decimal(positive, significand, 0) : exponent(positive, significand, 0);
    if (!f)
      return std::unexpected(f.error());
    return Number::from_f64(*f);
  }
  if (positive)
    return Number::from_u64(significand);
  // -0 and magnitudes beyond the signed range are floating point.
  constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
  // "-0" becomes -0.0 so its sign survives, which an integer zero would lose; magnitudes above
  // 2^63 have no int64 form.
  if (significand == 0 || significand > kMinMagnitude) {
    return Number::from_f64(-static_cast<double>(significand));
  }
  // -2^63 is built directly, since its magnitude does not fit a positive int64 that could be
  // negated.
  if (significand == kMinMagnitude)
    return Number::from_i64(std::numeric_limits<std::int64_t>::min());
  return Number::from_i64(-static_cast<std::int64_t>(significand));
}

// Each integer digit past those that fit raises the exponent by one. For "18446744073709551616"
// the significand stays 1844674407370955161 with exponent 1, and a following fraction or exponent
// continues from there.
Result<double> Cursor::long_integer(bool positive, std::uint64_t significand) {
  int exp = 0;
  for (;;) {
    const int c = peek();
    if (is_digit(c)) {
      eat();
      ++exp;
    } else if (c == '.') {
      return decimal(positive, significand, exp);
    } else if (c == 'e' || c == 'E') {
      return exponent(positive, significand, exp);
    } else {
      return from_parts(positive, significand, exp);
    }
  }
}

// Each fraction digit joins the significand and lowers the exponent by one: "1.25" gives 125 with
// exponent -2.
Result<double> Cursor::decimal(bool positive, std::uint64_t significand,
                               int exponent_before_point) {
  eat(); // '.'
  int exponent_after_point = 0;
  while (is_digit(peek())) {
    const auto digit = static_cast<std::uint64_t>(peek() - '0');
    // Past 64 bits the remaining fraction digits no longer change the exponent; the value is still
    // read in full from the text later.
    if (overflows_u64(significand, digit)) {
      return decimal_overflow(positive, significand, exponent_before_point + exponent_after_point);
    }
    eat();
    significand = significand * 10 + digit;
    --exponent_after_point;
  }
  // A point must be followed by at least one digit. The error falls on the byte after the point
  // and says EOF when there is none.
  if (exponent_after_point == 0) {
    return std::unexpected(peek_error(peek() == kEnd ? text::kEofValue : text::kInvalidNumber));
  }
  const int exp = exponent_before_point + exponent_after_point;
  const int c = peek();
  if (c == 'e' || c == 'E')
    return exponent(positive, significand, exp);
  return from_parts(positive, significand, exp);
}

Result<double> Cursor::decimal_overflow(bool positive, std::uint64_t significand, int exp) {
  // Digits past 64 bits of significand are dropped.
  while (is_digit(peek()))
    eat();
  const int c = peek();
  if (c == 'e' || c == 'E')
    return exponent(positive, significand, exp);
  return from_parts(positive, significand, exp);
}

// Reads an optional sign and at least one digit after the `e`, then adds the exponent to, or
// subtracts it from, the one gathered from the integer and fraction digits.
Result<double> Cursor::exponent(bool positive, std::uint64_t significand, int starting_exponent) {
  eat(); // 'e' or 'E'
  bool positive_exp = true;
  if (peek() == '+') {
    eat();
  } else if (peek() == '-') {
    eat();
    positive_exp = false;
  }
  const int first = next();
  if (first == kEnd)
    return std::unexpected(error(text::kEofValue));
  if (!is_digit(first))
    return std::unexpected(error(text::kInvalidNumber));
  int exp = first - '0';
  while (is_digit(peek())) {
    const int digit = next() - '0';
    // An exponent beyond INT_MAX can only mean overflow or zero, so the result is decided without
    // rereading the text.
    if (overflows_i32(exp, digit)) {
      return exponent_overflow(positive, significand == 0, positive_exp);
    }
    exp = exp * 10 + digit;
  }
  // Summed in long long so that a large `starting_exponent` cannot overflow int, then clamped
  // back; `from_parts` uses only its sign.
  const long long combined = positive_exp ? static_cast<long long>(starting_exponent) + exp
                                          : static_cast<long long>(starting_exponent) - exp;
  const int final_exp = static_cast<int>(std::clamp<long long>(combined, INT_MIN, INT_MAX));
  return from_parts(positive, significand, final_exp);
}

// With a nonzero significand and a huge positive exponent the value is too large. Otherwise it is
// zero, because either the exponent is hugely negative or every digit was zero. The rest of the
// exponent is skipped and the sign kept: "-0e99999999999" gives -0.0.
Result<double> Cursor::exponent_overflow(bool positive, bool zero_significand, bool positive_exp) {
  if (!zero_significand && positive_exp)
    return std::unexpected(error(text::kNumberOutOfRange));
  while (is_digit(peek()))
    eat();
  return positive ? 0.0 : -0.0;
}

Result<double> Cursor::from_parts(bool positive, std::uint64_t significand, int exp) {
  // The scan above settled the syntax and the range; the value is the correctly rounded
  // reading of the whole text, so every digit counts.
  double f = 0.0;
  // A zero significand means every digit was zero, so the text is not reread and the result is a
  // zero of the right sign.
  if (significand != 0) {
    const std::string_view digits = text.substr(number_start, pos - number_start);
    // `from_chars` in its general format accepts the point and the exponent within the span.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), f);
    if (ec == std::errc::result_out_of_range) {
      // At least 1 with a non-negative exponent, so out of range means too large; otherwise
      // the value is below the smallest subnormal and reads as zero.
      if (exp >= 0)
        return std::unexpected(error(text::kNumberOutOfRange));
      f = 0.0;
    } else if (ec != std::errc() || end != digits.data() + digits.size()) {
      return std::unexpected(error(text::kInvalidNumber));
    }
  }
  // Negating after the read also turns a zero into -0.0 for a negative number.
  return positive ? f : -f;
}

// ---------------------------------------------------------------------------------------
// Strings.

Result<std::string> Cursor::string_body() {
  // Alternates a fast scan over bytes that need no attention with handling of the one byte that
  // stops it: the closing quote, a backslash, or a control byte below 0x20.
  std::string out;
  for (;;) {
    const std::size_t start = pos;
    while (pos < text.size()) {
      const auto c = static_cast<unsigned char>(text[pos]);
      if (c == '"' || c == '\\' || c < 0x20)
        break;
      ++pos;
    }
    // Each run is appended at once rather than byte by byte.
    out.append(text.substr(start, pos - start));
    // An unterminated string reports EOF at the last byte of the text.
    if (pos == text.size())
      return std::unexpected(error(text::kEofString));
    const int c = next();
    if (c == '"') {
      // Raw bytes were copied unchecked, so UTF-8 is validated once for the whole result, with the
      // error placed on the closing quote.
      if (!unicode::valid_utf8(out))
        return std::unexpected(error(text::kInvalidCodePoint));
      return out;
    }
    // Only a control byte can reach here; it has been consumed, so the error names it.
    if (c != '\\')
      return std::unexpected(error(text::kControlCharacter));
    if (auto r = escape(out); !r)
      return std::unexpected(r.error());
  }
}

Result<std::uint16_t> Cursor::hex_escape() {
  // Fewer than four bytes left means EOF, reported at the end of the text, where `pos` is moved.
  if (pos + 4 > text.size()) {
    pos = text.size();
    return std::unexpected(error(text::kEofString));
  }
  std::uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    const auto v = hex_digit(next());
    if (!v)
      return std::unexpected(error(text::kInvalidEscape));
    // Digits are taken most significant first: "00e9" gives 0x00E9.
    n = static_cast<std::uint16_t>((n << 4) + *v);
  }
  return n;
}

Result<void> Cursor::escape(std::string& out) {
  const int c = next();
  switch (c) {
  case kEnd:
    return std::unexpected(error(text::kEofString));
  case '"':
    out += '"';
    return {};
  case '\\':
    out += '\\';
    return {};
  case '/':
    out += '/';
    return {};
  case 'b':
    out += '\b';
    return {};
  case 'f':
    out += '\f';
    return {};
  case 'n':
    out += '\n';
    return {};
  case 'r':
    out += '\r';
    return {};
  case 't':
    out += '\t';
    return {};
  case 'u':
    break;
  default:
    return std::unexpected(error(text::kInvalidEscape));
  }
  auto first = hex_escape();
  if (!first)
    return std::unexpected(first.error());
  const std::uint16_t n1 = *first;
  // A trailing surrogate cannot come first.
  if (n1 >= 0xDC00 && n1 <= 0xDFFF)
    return std::unexpected(error(text::kLoneSurrogate));
  // Code units outside the surrogate range are whole code points and go out as UTF-8 directly.
  if (n1 < 0xD800 || n1 > 0xDBFF) {
    unicode::append_utf8(out, n1);
    return {};
  }
  // A leading surrogate must be followed by an escaped trailing one.
  for (const int expected : {'\\', 'u'}) {
    const int got = peek();
    if (got == kEnd)
      return std::unexpected(error(text::kEofString));
    eat();
    if (got != expected)
      return std::unexpected(error(text::kUnexpectedEndOfHexEscape));
  }
  auto second = hex_escape();
  if (!second)
    return std::unexpected(second.error());
  const std::uint16_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF)
    return std::unexpected(error(text::kLoneSurrogate));
  unicode::append_utf8(out, ((static_cast<std::uint32_t>(n1 - 0xD800) << 10) | (n2 - 0xDC00u)) +
                                0x10000u);
  return {};
}

// ---------------------------------------------------------------------------------------
// Skipping. Checks the syntax as loosely as the skipped value deserves: escapes and
// numbers are checked for shape only, strings are not checked for UTF-8.

Result<void> Cursor::ignore_string() {
  for (;;) {
    while (pos < text.size()) {
      const auto c = static_cast<unsigned char>(text[pos]);
      if (c == '"' || c == '\\' || c < 0x20)
        break;
      ++pos;
    }
    if (pos == text.size())
      return std::unexpected(error(text::kEofString));
    const auto c = static_cast<unsigned char>(text[pos]);
    if (c == '"') {
      // The closing quote is consumed, so the cursor stands after the string.
      eat();
      return {};
    }
    if (c != '\\')
      return std::unexpected(error(text::kControlCharacter));
    eat();
    const int e = next();
    switch (e) {
    case kEnd:
      return std::unexpected(error(text::kEofString));
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
      break;
    case 'u':
      if (auto h = hex_escape(); !h)
        return std::unexpected(h.error());
      break;
    default:
      return std::unexpected(error(text::kInvalidEscape));
    }
  }
}

// Enforces the shape of a JSON number without building a value or checking its range: the first
// byte must be a digit, and no zero may lead another digit. At least one digit must follow a
// point, and at least one must follow an exponent and its optional sign.
Result<void> Cursor::ignore_number() {
  const int c = next();
  if (c == '0') {
    if (is_digit(peek()))
      return std::unexpected(peek_error(text::kInvalidNumber));
  } else if (c >= '1' && c <= '9') {
    while (is_digit(peek()))
      eat();
  } else {
    return std::unexpected(error(text::kInvalidNumber));
  }
  if (peek() == '.') {
    eat();
    // The error falls on the byte after the point.
    if (!is_digit(peek()))
      return std::unexpected(peek_error(text::kInvalidNumber));
    while (is_digit(peek()))
      eat();
  }
  if (peek() == 'e' || peek() == 'E') {
    eat();
    if (peek() == '+' || peek() == '-')
      eat();
    if (!is_digit(next()))
      return std::unexpected(error(text::kInvalidNumber));
    while (is_digit(peek()))
      eat();
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Containers.

std::optional<Kind> kind_of_first(int c) {
  // kEnd, being negative, matches no case and gives none.
  switch (c) {
  case 'n':
    return Kind::Null;
  case 't':
  case 'f':
    return Kind::Bool;
  case '"':
    return Kind::String;
  case '[':
    return Kind::Array;
  case '{':
    return Kind::Object;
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
  case '9':
    return Kind::Number;
  default:
    return std::nullopt;
  }
}

// Skips the whitespace before the element. An object's next element must begin with a key's quote,
// which is left unread, while an array's element is checked by whatever reads it.
Result<bool> Cursor::next_in(Kind container, bool first, Commas commas) {
  const bool object = container == Kind::Object;
  const int close = object ? '}' : ']';
  int c = skip_whitespace();
  // EOF is reported at the byte that would come next, which `error_at` clamps to the end.
  if (c == kEnd)
    return std::unexpected(peek_error(object ? text::kEofObject : text::kEofList));
  // The closing bracket stays unread for the caller to consume.
  if (c == close)
    return false;
  if (!first) {
    if (c != ',') {
      return std::unexpected(
          peek_error(object ? text::kExpectedObjectCommaOrEnd : text::kExpectedListCommaOrEnd));
    }
    eat();
    c = skip_whitespace();
    // These two checks apply only when reading; when skipping, what follows the comma meets the
    // checks below or the element's own reader.
    if (commas == Commas::Reading && c == close)
      return std::unexpected(peek_error(text::kTrailingComma));
    if (commas == Commas::Reading && c == kEnd)
      return std::unexpected(peek_error(text::kEofValue));
  }
  if (!object)
    return true; // a missing element is reported by the element's own reading
  if (c == kEnd)
    return std::unexpected(peek_error(text::kEofObject));
  // Keys must be strings, so any other byte here is refused.
  if (c != '"')
    return std::unexpected(peek_error(text::kKeyMustBeString));
  return true;
}

// Skips whitespace before the colon and consumes it, leaving the value after it to the caller.
Result<void> Cursor::colon() {
  const int c = skip_whitespace();
  if (c == kEnd)
    return std::unexpected(peek_error(text::kEofObject));
  if (c != ':')
    return std::unexpected(peek_error(text::kExpectedColon));
  eat();
  return {};
}

} // namespace platform::json
