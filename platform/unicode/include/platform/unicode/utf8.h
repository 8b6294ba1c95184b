#pragma once
// UTF-8 decoding, validation and encoding, and Unicode white space, for the readers and
// writers that take text apart byte by byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::unicode {

struct Decoded {
  char32_t code_point = 0;
  std::size_t length = 0; // bytes taken; 0 when no valid sequence starts here
  std::size_t bad = 0;    // when invalid: bytes of the longest prefix that could have been valid
};

// The sequence starting at byte `at` (< s.size()), well-formed as Unicode's table 3-7 lists
// them: no overlong forms, no surrogates, nothing past U+10FFFF. An invalid sequence reports
// its maximal subpart in `bad`, so that a lossy reader replaces each with one U+FFFD.
[[nodiscard]] constexpr Decoded decode(std::string_view s, std::size_t at) {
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
    const unsigned char lo = k == 1 ? low : 0x80;
    const unsigned char hi = k == 1 ? high : 0xBF;
    if (at + k >= s.size() || byte(k) < lo || byte(k) > hi)
      return {0, 0, k};
    value = (value << 6) | (byte(k) & 0x3F);
  }
  return {value, need + 1, 0};
}

[[nodiscard]] constexpr bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.length == 0)
      return false;
    i += d.length;
  }
  return true;
}

// A surrogate or a value past U+10FFFF is written as U+FFFD.
inline void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = 0xFFFD;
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

// The code points of `s`; each invalid sequence (its maximal subpart) becomes one U+FFFD.
[[nodiscard]] inline std::u32string to_utf32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Decoded d = decode(s, i);
    if (d.length == 0) {
      out.push_back(U'\uFFFD');
      i += d.bad > 0 ? d.bad : 1;
    } else {
      out.push_back(d.code_point);
      i += d.length;
    }
  }
  return out;
}

// The Unicode White_Space property.
[[nodiscard]] constexpr bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// `s` without white space at either end. A malformed sequence counts as text, never as a
// space, so a stray byte is neither trimmed nor read as Latin-1.
[[nodiscard]] constexpr std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const Decoded d = decode(s, begin);
    if (d.length == 0 || !is_white_space(d.code_point))
      break;
    begin += d.length;
  }
  std::size_t end = begin;
  for (std::size_t i = begin; i < s.size();) {
    const Decoded d = decode(s, i);
    const std::size_t step = d.length == 0 ? d.bad : d.length;
    if (d.length == 0 || !is_white_space(d.code_point))
      end = i + step;
    i += step;
  }
  return s.substr(begin, end - begin);
}

} // namespace platform::unicode
