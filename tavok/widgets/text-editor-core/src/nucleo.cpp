/*
 * Wraps a platform rope as a Nucleo and reports line lengths in characters. Each length leaves out
 * a final LF but keeps any CR before it.
 */
#include "tavok_widget_text_editor_core/nucleo.h"

#include "tavok_widget_text_editor_core/chars.h"

namespace tavok_widget_text_editor_core {

namespace {

// Characters of a line's text, less a final LF.
std::size_t length_of_line(std::string_view line) {
  std::size_t chars = count_chars(line);
  if (!line.empty() && line.back() == '\n')
    --chars;
  return chars;
}

} // namespace

Nucleo Nucleo::from_str(std::string_view text) {
  Nucleo n;
  n.m_rope = platform::rope::Rope(text);
  return n;
}

std::size_t Nucleo::line_len_chars(std::size_t l) const {
  const platform::rope::Rope::LineBounds b = m_rope.line_bounds(l);
  // The bounds span the line with its break, and only an LF is taken off, as in length_of_line.
  return b.next - b.start - (b.ends_with_lf ? 1 : 0);
}

std::vector<std::size_t> Nucleo::line_lens() const {
  std::vector<std::size_t> lens;
  lens.reserve(len_lines());
  m_rope.for_each_line([&](std::string_view line) { lens.push_back(length_of_line(line)); });
  return lens;
}

} // namespace tavok_widget_text_editor_core
