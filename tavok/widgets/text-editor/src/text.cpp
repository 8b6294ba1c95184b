/*
 * Walks UTF-8 text by decoded code point to strip, replace or count line breaks, and clamps
 * doubles to indices. Invalid bytes are stepped over by the decoder's bad length, or one byte, so
 * each loop always advances.
 */
#include "text.h"

#include "platform/unicode/utf8.h"

#include <limits>

namespace tavok_widget_text_editor::detail {

// Strips any run of trailing CR and LF: "ab\r\n" and "ab\n\n" both give "ab".
std::string_view without_final_break(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

bool is_break(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

std::string breaks_to_spaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const platform::unicode::Decoded d = platform::unicode::decode(text, i);
    // An undecodable sequence is copied unchanged, and the step is never zero.
    const std::size_t len = d.length == 0 ? (d.bad > 0 ? d.bad : 1) : d.length;
    if (d.length != 0 && is_break(d.code_point))
      out.push_back(' ');
    else
      out.append(text.substr(i, len));
    i += len;
  }
  return out;
}

// Example: "a\r\nb\rc\n" counts CR LF, then CR, then LF, giving 3.
std::size_t count_breaks(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size();) {
    const platform::unicode::Decoded d = platform::unicode::decode(text, i);
    const std::size_t len = d.length == 0 ? (d.bad > 0 ? d.bad : 1) : d.length;
    if (d.length != 0 && is_break(d.code_point)) {
      // CR LF is one break.
      if (!(d.code_point == U'\r' && i + 1 < text.size() && text[i + 1] == '\n'))
        ++n;
    }
    i += len;
  }
  return n;
}

std::size_t to_index(double v) {
  // The negated test also sends NaN to 0.
  if (!(v > 0.0))
    return 0;
  constexpr auto kMost = std::numeric_limits<std::size_t>::max();
  // The cast of kMost rounds up to 2^64, so the strict test keeps the final cast in range.
  // Otherwise the value is truncated: 3.7 gives 3.
  if (!(v < static_cast<double>(kMost)))
    return kMost;
  return static_cast<std::size_t>(v);
}

} // namespace tavok_widget_text_editor::detail
