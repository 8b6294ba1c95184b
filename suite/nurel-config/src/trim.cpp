#include "trim.h"

#include <cstdint>

namespace nurel_config::detail {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Length of the UTF-8 sequence that starts with this byte (1 for anything malformed).
std::size_t sequence_length(unsigned char b) {
  if (b < 0x80)
    return 1;
  if ((b & 0xE0) == 0xC0)
    return 2;
  if ((b & 0xF0) == 0xE0)
    return 3;
  if ((b & 0xF8) == 0xF0)
    return 4;
  return 1;
}

// Decodes the sequence at [pos, pos+len); a malformed one decodes to a non-space value.
char32_t decode(std::string_view s, std::size_t pos, std::size_t len) {
  if (pos + len > s.size())
    return 0xFFFD;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  if (len == 1)
    return b(0) < 0x80 ? b(0) : 0xFFFD; // a stray byte is no Latin-1 space
  char32_t c = b(0) & (0xFF >> (len + 1));
  for (std::size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80)
      return 0xFFFD;
    c = (c << 6) | (b(i) & 0x3F);
  }
  return c;
}

} // namespace

std::string_view trim_unicode(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t len = sequence_length(static_cast<unsigned char>(s[begin]));
    if (!is_white_space(decode(s, begin, len)))
      break;
    begin += len;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Step back to the start of the last sequence.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 &&
           end - start < 4)
      --start;
    const std::size_t len = sequence_length(static_cast<unsigned char>(s[start]));
    if (start + len != end || !is_white_space(decode(s, start, len)))
      break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

} // namespace nurel_config::detail
