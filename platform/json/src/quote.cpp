/*
 * Wraps a byte string in double quotes and escapes it in one of two styles. quote walks the input
 * one step at a time. In the Debug style each byte from 0x80 up starts a UTF-8 decode: undecodable
 * bytes become \xHH escapes, and decoded characters are checked as whole code points. Each
 * character first tries a two-character escape from short_escape, then a numeric form when
 * written_as_code asks for one, and is otherwise copied unchanged. Json escapes only the quote,
 * the backslash and controls below 0x20; Debug also codes 0x7F–0x9F and U+2028/U+2029.
 */
#include "platform/json/text.h"

#include <platform/unicode/utf8.h>

namespace platform::json {

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// The two-character escapes of a style; none for a character written in another way.
std::optional<std::string_view> short_escape(char32_t c, QuoteStyle style) {
  switch (c) {
  case '"':
    return "\\\"";
  case '\\':
    return "\\\\";
  case '\n':
    return "\\n";
  case '\r':
    return "\\r";
  case '\t':
    return "\\t";
  case '\b':
    if (style == QuoteStyle::Json)
      return "\\b";
    break;
  case '\f':
    if (style == QuoteStyle::Json)
      return "\\f";
    break;
  case '\0':
    if (style == QuoteStyle::Debug)
      return "\\0";
    break;
  default:
    break;
  }
  return std::nullopt;
}

bool written_as_code(char32_t c, QuoteStyle style) {
  switch (style) {
  case QuoteStyle::Json:
    return c < 0x20;
  case QuoteStyle::Debug:
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
  }
  return false;
}

void append_code(std::string& out, char32_t c, QuoteStyle style) {
  switch (style) {
  case QuoteStyle::Json:
    out += "\\u00";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
    return;
  case QuoteStyle::Debug: {
    std::string digits;
    for (char32_t v = c; v != 0; v >>= 4)
      digits.insert(digits.begin(), kHex[v & 0xF]);
    out += "\\u{";
    out += digits;
    out += '}';
    return;
  }
  }
}

} // namespace

std::string quote(std::string_view s, QuoteStyle style) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    // The JSON form passes every byte from 0x80 up as it is; the debug form reads whole
    // characters so that it can tell separators and broken sequences apart.
    const auto byte = static_cast<unsigned char>(s[i]);
    char32_t c = byte;
    std::size_t length = 1;
    if (byte >= 0x80 && style == QuoteStyle::Debug) {
      const unicode::Decoded d = unicode::decode(s, i);
      // A zero length means nothing decoded at i; each of the d.bad bytes is escaped on its own,
      // and reading resumes after them.
      if (d.length == 0) {
        for (std::size_t k = 0; k < d.bad; ++k) {
          const auto bad = static_cast<unsigned char>(s[i + k]);
          out += "\\x";
          out += kUpperHex[bad >> 4];
          out += kUpperHex[bad & 0xF];
        }
        i += d.bad;
        continue;
      }
      c = d.code_point;
      length = d.length;
    }
    if (const auto escape = short_escape(c, style))
      out += *escape;
    else if (written_as_code(c, style))
      append_code(out, c, style);
    else
      out.append(s.substr(i, length));
    i += length;
  }
  out += '"';
  return out;
}

} // namespace platform::json
