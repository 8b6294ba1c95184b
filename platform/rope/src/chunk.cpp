/*
 * Implements the summary arithmetic and the per-chunk helpers. summarize counts the bytes, LFs and
 * breaks of one chunk, combine joins neighbouring summaries while counting a CR LF seam once, and
 * sanitize replaces invalid UTF-8 so that chunks always decode.
 */
#include "chunk.h"

#include "platform/unicode/utf8.h"

namespace platform::rope {

Summary combine(const Summary& a, const Summary& b) {
  // An empty side returns the other unchanged, so that side's edge flags are kept.
  if (a.chars == 0)
    return b;
  if (b.chars == 0)
    return a;
  Summary s;
  s.bytes = a.bytes + b.bytes;
  s.chars = a.chars + b.chars;
  // For "a\r" followed by "\nb": 1 + 1 - 1 = 1 break.
  s.breaks = a.breaks + b.breaks - ((a.last_cr && b.first_lf) ? 1 : 0);
  s.lfs = a.lfs + b.lfs;
  s.first_lf = a.first_lf;
  s.last_cr = b.last_cr;
  return s;
}

Summary summarize(std::string_view utf8) {
  Summary s;
  s.bytes = utf8.size();
  if (utf8.empty())
    return s;
  std::size_t lfs = 0;
  for (char b : utf8)
    lfs += b == '\n' ? 1 : 0;
  std::size_t breaks = 0;
  // The stop callback always declines, so the scan runs to the end and the last count it reports
  // is the total.
  s.chars = detail::scan_breaks(utf8, false, 0, [&](std::size_t n) {
              breaks = n;
              return false;
            }).chars;
  s.breaks = breaks;
  s.lfs = lfs;
  s.first_lf = utf8.front() == '\n';
  s.last_cr = utf8.back() == '\r';
  return s;
}

std::string to_valid_utf8(std::string_view text) {
  return detail::sanitize(text);
}

namespace detail {

std::size_t byte_of_char(std::string_view chunk, std::size_t k) {
  const std::size_t n = chunk.size();
  if (k >= n)
    return n; // at most one byte per character
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_continuation(chunk[i]) && k-- == 0)
      return i;
  }
  return n;
}

char32_t decode_at(std::string_view chunk, std::size_t at) {
  return unicode::decode(chunk, at).code_point;
}

std::string sanitize(std::string_view text) {
  if (unicode::valid_utf8(text))
    return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unicode::Decoded d = unicode::decode(text, i);
    if (d.length == 0) {
      unicode::append_utf8(out, 0xFFFD);
      // Advancing at least one byte keeps the loop moving when no bad length is reported.
      i += d.bad == 0 ? 1 : d.bad;
    } else {
      out.append(text.substr(i, d.length));
      i += d.length;
    }
  }
  return out;
}

} // namespace detail
} // namespace platform::rope
