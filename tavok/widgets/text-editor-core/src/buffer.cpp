/*
 * Wraps the text core with bounds handling: reads past the end give empty or absent results, and
 * edit and conversion offsets are clamped to the text's length. Line and column positions map to
 * and from character offsets, and replacing the whole text rebuilds the core.
 */
#include "tavok_widget_text_editor_core/buffer.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/unicode/utf8.h"

#include <algorithm>

namespace tavok_widget_text_editor_core {

Buffer Buffer::from_str(std::string_view text) {
  Buffer b;
  b.m_core = Nucleo::from_str(text);
  return b;
}

void Buffer::set_text(std::string_view text) {
  m_core = Nucleo::from_str(text);
}

std::string Buffer::line(std::size_t l) const {
  return l < len_lines() ? m_core.line_string(l) : std::string();
}

std::size_t Buffer::line_len_chars(std::size_t l) const {
  return l < len_lines() ? m_core.line_len_chars(l) : 0;
}

std::optional<char32_t> Buffer::char_at(std::size_t i) const {
  if (i >= len_chars())
    return std::nullopt;
  return m_core.char_at(i);
}

std::string Buffer::slice(std::size_t start, std::size_t end) const {
  start = std::min(start, len_chars());
  end = std::min(end, len_chars());
  if (end <= start)
    return {};
  return m_core.slice(start, end);
}

void Buffer::insert(std::size_t at, std::string_view text) {
  if (text.empty())
    return;
  // Inserting at an offset past the end appends to the text.
  m_core.insert(std::min(at, len_chars()), text);
}

void Buffer::remove(std::size_t start, std::size_t end) {
  end = std::min(end, len_chars());
  if (start >= end)
    return;
  m_core.remove(start, end);
}

std::size_t Buffer::char_to_byte(std::size_t c) const {
  return m_core.char_to_byte(std::min(c, len_chars()));
}

std::size_t Buffer::char_to_line(std::size_t c) const {
  return m_core.char_to_line(std::min(c, len_chars()));
}

std::size_t Buffer::line_to_char(std::size_t l) const {
  return m_core.line_to_char(std::min(l, len_lines()));
}

std::size_t Buffer::line_to_byte(std::size_t l) const {
  return m_core.line_to_byte(std::min(l, len_lines()));
}

Pos Buffer::offset_to_pos(std::size_t offset) const {
  offset = std::min(offset, len_chars());
  const std::size_t line = m_core.char_to_line(offset);
  return {line, offset - m_core.line_to_char(line)};
}

std::size_t Buffer::pos_to_offset(std::size_t line, std::size_t col) const {
  // A line past the end is taken as the last line.
  line = std::min(line, last_line());
  const platform::rope::Rope::LineBounds b = m_core.line_bounds(line);
  // The column is capped at the line's length less its LF, so a position never lands after the
  // break: for a line "ab\n" starting at 10, col 9 gives offset 12.
  return b.start + std::min(col, b.next - b.start - (b.ends_with_lf ? 1 : 0));
}

std::pair<std::size_t, std::string> Buffer::current_word_prefix(std::size_t l,
                                                                std::size_t col) const {
  const std::string text = line(l);
  std::u32string chars;
  for (std::size_t i = 0; i < text.size();) {
    // Decodes to code points so that columns count characters; an LF is dropped, and a zero-length
    // decode still advances one byte so the loop always ends.
    const auto d = platform::unicode::decode(text, i);
    if (d.code_point != U'\n')
      chars += d.code_point;
    i += d.length == 0 ? 1 : d.length;
  }
  const std::size_t n = std::min(col, chars.size());
  std::size_t start = n;
  // Walks back from the column over word characters: in "foo.bar" with col 7 the result is {4,
  // "bar"}.
  while (start > 0 && is_word_char(chars[start - 1]))
    --start;
  std::string word;
  for (std::size_t i = start; i < n; ++i)
    platform::unicode::append_utf8(word, chars[i]);
  return {start, word};
}

} // namespace tavok_widget_text_editor_core
