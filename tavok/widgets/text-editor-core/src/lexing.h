#pragma once
// Helpers shared by the lexers: lines as code points and the character classes they use.

#include "tavok_widget_text_editor_core/spans.h"

#include <string>
#include <string_view>

namespace tavok_widget_text_editor_core::sintaxis::detail {

// Decodes a line into `out` (cleared first).
void decode_line(std::string_view line, std::u32string& out);

[[nodiscard]] bool is_letter(char32_t c); // Alphabetic
[[nodiscard]] bool is_alnum(char32_t c);  // Alphabetic or numeric (Nd, Nl, No)
[[nodiscard]] bool is_space(char32_t c);  // White_Space
[[nodiscard]] inline bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] inline bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] inline bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
[[nodiscard]] inline bool contains(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}
[[nodiscard]] inline bool starts_at(std::u32string_view line, std::size_t p,
                                    std::u32string_view s) {
  return p <= line.size() && line.substr(p).starts_with(s);
}
// The end of a quoted string opened at p: after the next unescaped quote, or the line's end.
[[nodiscard]] std::size_t quoted_end(std::u32string_view line, std::size_t p);
// Applies `lex_line` to every line of the text (it appends spans for the line's characters)
// and completes each line with fill_gaps.
template <class LexLine> SpanLines lex_lines(std::string_view text, LexLine lex_line) {
  SpanLines out;
  std::u32string chars;
  for (std::string_view line : iterate_lines(text)) {
    decode_line(line, chars);
    SpanLine spans;
    lex_line(std::u32string_view(chars), spans);
    out.push_back(fill_gaps(std::move(spans), chars.size()));
  }
  return out;
}

} // namespace tavok_widget_text_editor_core::sintaxis::detail
