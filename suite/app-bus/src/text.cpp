#include "text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <optional>

namespace app_bus::text {
namespace {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0; // bytes taken; 0 when no valid sequence starts here
  std::size_t bad = 0;    // when invalid: bytes of the longest prefix that could have been valid
};

bool continuation(unsigned char c, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return c >= low && c <= high;
}

// Well-formed sequences as Unicode's table 3-7 lists them (no overlongs, no surrogates).
Decoded decode(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return {lead, 1, 0};
  std::size_t need = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return {0, 0, 1};
  }
  for (std::size_t k = 1; k <= need; ++k) {
    const bool ok =
        at + k < s.size() && (k == 1 ? continuation(byte(k), low, high) : continuation(byte(k)));
    if (!ok)
      return {0, 0, k};
    value = (value << 6) | (byte(k) & 0x3F);
  }
  return {value, need + 1, 0};
}

bool is_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

constexpr const char* hex_digits = "0123456789abcdef";
constexpr const char* upper_hex_digits = "0123456789ABCDEF";

} // namespace

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.length == 0)
      return false;
    i += d.length;
  }
  return true;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.length == 0) {
      append_utf8(out, 0xFFFD);
      i += d.bad;
    } else {
      out.append(s.substr(i, d.length));
      i += d.length;
    }
  }
  return out;
}

std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const Decoded d = decode(s, begin);
    if (d.length == 0 || !is_whitespace(d.code_point))
      break;
    begin += d.length;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    const Decoded d = decode(s, i);
    const std::size_t step = d.length == 0 ? d.bad : d.length;
    if (d.length == 0 || !is_whitespace(d.code_point))
      end = i + step;
    i += step;
  }
  return s.substr(begin, end - begin);
}

std::vector<std::string> split_whitespace(std::string_view s) {
  std::vector<std::string> pieces;
  std::string current;
  bool in_piece = false;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    const std::size_t step = d.length == 0 ? d.bad : d.length;
    if (d.length != 0 && is_whitespace(d.code_point)) {
      if (in_piece)
        pieces.push_back(std::move(current));
      current.clear();
      in_piece = false;
    } else {
      current.append(s.substr(i, step));
      in_piece = true;
    }
    i += step;
  }
  if (in_piece)
    pieces.push_back(std::move(current));
  return pieces;
}

std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = s.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(s.substr(start));
      return pieces;
    }
    pieces.push_back(s.substr(start, at - start));
    start = at + 1;
  }
}

std::size_t char_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    i += d.length == 0 ? d.bad : d.length;
    ++count;
  }
  return count;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

std::string to_lower(std::string_view s) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.length == 0) {
      for (std::size_t k = 0; k < d.bad; ++k) {
        const auto byte = static_cast<unsigned char>(s[i + k]);
        out += "\\x";
        out += upper_hex_digits[byte >> 4];
        out += upper_hex_digits[byte & 0xF];
      }
      i += d.bad;
      continue;
    }
    const char32_t c = d.code_point;
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\0':
      out += "\\0";
      break;
    default:
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
        out += "\\u{";
        std::string digits;
        for (char32_t v = c; v != 0; v >>= 4)
          digits.insert(digits.begin(), hex_digits[v & 0xF]);
        out += digits;
        out += "}";
      } else {
        out.append(s.substr(i, d.length));
      }
    }
    i += d.length;
  }
  out += "\"";
  return out;
}

} // namespace app_bus::text
