#pragma once
// Scanning one UTF-8 chunk: character and byte positions and line breaks inside it.

#include "platform/rope/rope.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::rope::detail {

// Chunks are cut to about this many bytes; a chunk grows in place up to kMaxChunk.
inline constexpr std::size_t kTargetChunk = 512;
inline constexpr std::size_t kMaxChunk = 1024;

[[nodiscard]] inline bool is_continuation(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) == 0x80;
}

// Byte offset of character k of the chunk (k <= its character count).
[[nodiscard]] std::size_t byte_of_char(std::string_view chunk, std::size_t k);
// The character whose first byte is at `at`.
[[nodiscard]] char32_t decode_at(std::string_view chunk, std::size_t at);

// Walks the chunk's characters, reporting each break where it ends. `after_cr` says that the
// text before the chunk ended with CR, so that a leading LF completes that break rather than
// starting one. Returns the character count seen before stopping: the walk stops after the
// break that `stop` accepts (it gets the running break count).
struct BreakScan {
  std::size_t chars = 0; // characters consumed
  std::size_t bytes = 0; // bytes consumed (set when stopped)
  bool stopped = false;
  bool last_was_cr = false; // the stopping break was a CR (its LF may follow)
};
template <class Stop>
BreakScan scan_breaks(std::string_view chunk, bool after_cr, std::size_t breaks, Stop stop) {
  // Byte by byte: only lead bytes count as characters, and only a few byte values can start
  // a break, so the common byte costs one comparison.
  BreakScan r;
  bool prev_cr = after_cr;
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char b = p[i];
    if (b > 0x0D && b != 0xC2 && b != 0xE2) {
      r.chars += (b & 0xC0) != 0x80 ? 1 : 0;
      prev_cr = false;
      continue;
    }
    ++r.chars;
    bool brk = false;
    const bool cr = b == '\r';
    if (b == '\n')
      brk = !prev_cr;
    else if (cr || b == 0x0B || b == 0x0C)
      brk = true;
    else if (b == 0xC2)
      brk = i + 1 < n && p[i + 1] == 0x85;
    else if (b == 0xE2)
      brk = i + 2 < n && p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9);
    prev_cr = cr;
    if (brk) {
      ++breaks;
      if (stop(breaks)) {
        r.stopped = true;
        r.bytes = i + (b < 0x80 ? 1 : b < 0xE0 ? 2 : 3);
        r.last_was_cr = cr;
        return r;
      }
    }
  }
  return r;
}

// Breaks among the first `chars` characters of the chunk (after_cr as for scan_breaks), and
// whether those characters end with CR; `next` is the byte offset after them.
struct PrefixBreaks {
  std::size_t breaks = 0;
  bool ends_cr = false;
  std::size_t next = 0;
};
[[nodiscard]] inline PrefixBreaks prefix_breaks(std::string_view chunk, std::size_t chars,
                                                bool after_cr) {
  PrefixBreaks r;
  r.ends_cr = after_cr;
  const auto* p = reinterpret_cast<const unsigned char*>(chunk.data());
  const std::size_t n = chunk.size();
  std::size_t i = 0;
  for (; i < n; ++i) {
    const unsigned char b = p[i];
    if ((b & 0xC0) == 0x80)
      continue;
    if (chars == 0)
      break;
    --chars;
    if (b > 0x0D && b != 0xC2 && b != 0xE2) {
      r.ends_cr = false;
      continue;
    }
    bool brk = false;
    if (b == '\n')
      brk = !r.ends_cr;
    else if (b == '\r' || b == 0x0B || b == 0x0C)
      brk = true;
    else if (b == 0xC2)
      brk = i + 1 < n && p[i + 1] == 0x85;
    else if (b == 0xE2)
      brk = i + 2 < n && p[i + 1] == 0x80 && (p[i + 2] == 0xA8 || p[i + 2] == 0xA9);
    r.ends_cr = b == '\r';
    r.breaks += brk ? 1 : 0;
  }
  r.next = i;
  return r;
}

// Copies the text, replacing every maximal invalid UTF-8 subpart by U+FFFD.
[[nodiscard]] std::string sanitize(std::string_view text);

} // namespace platform::rope::detail
