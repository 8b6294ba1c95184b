/*
 * Moves and selects with a caret, an optional anchor marking the other end of a selection, and a
 * remembered column for vertical motion. Every move first settles the anchor: extending keeps or
 * sets it, otherwise it is cleared. Horizontal, home, end and word moves reset preferred_col to
 * the new column. Up, down and page moves leave it alone, so the caret returns to the old column
 * after crossing shorter lines. Offsets come from and go back through the buffer's position
 * conversions.
 */
#include "tavok_widget_text_editor_core/cursor.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/unicode/utf8.h"

#include <algorithm>

namespace tavok_widget_text_editor_core {

namespace {

// Only whitespace (or nothing), its break included.
bool is_blank_line(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = platform::unicode::decode(text, i);
    // A byte that decodes to nothing makes the line count as not blank.
    if (d.length == 0 || !is_whitespace(d.code_point))
      return false;
    i += d.length;
  }
  return true;
}

enum class CharClass { LineBreak, Word, Blank, Symbol };

CharClass class_of(char32_t c) {
  // The LF test comes first because is_whitespace also accepts it.
  if (c == U'\n')
    return CharClass::LineBreak;
  if (is_word_char(c))
    return CharClass::Word;
  if (is_whitespace(c))
    return CharClass::Blank;
  return CharClass::Symbol;
}

} // namespace

void Cursor::settle_anchor(Extend extend) {
  if (extend == Extend::Yes) {
    // Keeps an existing anchor, so a selection keeps growing from where it began.
    if (!anchor)
      anchor = caret;
  } else {
    anchor.reset();
  }
}

void Cursor::go_to_offset(const Buffer& b, std::size_t offset) {
  caret = b.offset_to_pos(offset);
  preferred_col = caret.col;
}

void Cursor::move_left(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  if (caret.col > 0)
    caret.col -= 1;
  else if (caret.line > 0)
    caret = {caret.line - 1, b.line_len_chars(caret.line - 1)};
  preferred_col = caret.col;
}

void Cursor::move_right(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  if (caret.col < b.line_len_chars(caret.line))
    caret.col += 1;
  else if (caret.line + 1 < b.len_lines())
    caret = {caret.line + 1, 0};
  preferred_col = caret.col;
}

void Cursor::move_up(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  if (caret.line > 0) {
    caret.line -= 1;
    // E.g. with preferred_col 10, moving onto a 4-character line lands at 4, and on a longer line
    // after that it lands at 10 again.
    caret.col = std::min(preferred_col, b.line_len_chars(caret.line));
  } else {
    caret.col = 0;
  }
}

void Cursor::move_down(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  if (caret.line + 1 < b.len_lines()) {
    caret.line += 1;
    caret.col = std::min(preferred_col, b.line_len_chars(caret.line));
  } else {
    caret.col = b.line_len_chars(caret.line);
  }
}

void Cursor::move_home(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  const std::size_t len = b.line_len_chars(caret.line);
  const std::size_t start = b.pos_to_offset(caret.line, 0);
  // Counting stops at the line's length anyway: t never exceeds it.
  std::size_t blanks = 0;
  while (blanks < len) {
    const char32_t c = *b.char_at(start + blanks);
    if (c == U'\n' || !is_whitespace(c))
      break;
    ++blanks;
  }
  const std::size_t t = std::min(blanks, len);
  // Toggles between the first non-blank column and 0: on "  x", col 5 goes to 2, then 2 goes to 0.
  caret.col = caret.col == t ? 0 : t;
  preferred_col = caret.col;
}

void Cursor::move_end(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  caret.col = b.line_len_chars(caret.line);
  preferred_col = caret.col;
}

void Cursor::move_doc_start(Extend extend) {
  settle_anchor(extend);
  caret = Pos{0, 0};
  preferred_col = 0;
}

void Cursor::move_doc_end(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  caret = {b.last_line(), b.line_len_chars(b.last_line())};
  preferred_col = caret.col;
}

void Cursor::move_page_up(const Buffer& b, std::size_t page, Extend extend) {
  settle_anchor(extend);
  caret.line = caret.line > page ? caret.line - page : 0;
  caret.col = std::min(preferred_col, b.line_len_chars(caret.line));
}

void Cursor::move_page_down(const Buffer& b, std::size_t page, Extend extend) {
  settle_anchor(extend);
  // Capping page at the line count keeps the sum from wrapping for a huge page.
  caret.line = std::min(caret.line + std::min(page, b.len_lines()), b.last_line());
  caret.col = std::min(preferred_col, b.line_len_chars(caret.line));
}

void Cursor::move_word_left(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  std::size_t p = b.pos_to_offset(caret);
  // Skips non-word characters backward but stops at a line break, then skips back over the word
  // itself.
  while (p > 0) {
    const char32_t c = *b.char_at(p - 1);
    if (c == U'\n' || is_word_char(c))
      break;
    --p;
  }
  while (p > 0 && is_word_char(*b.char_at(p - 1)))
    --p;
  go_to_offset(b, p);
}

void Cursor::move_word_right(const Buffer& b, Extend extend) {
  settle_anchor(extend);
  std::size_t p = b.pos_to_offset(caret);
  const std::size_t n = b.len_chars();
  while (p < n && is_word_char(*b.char_at(p)))
    ++p;
  while (p < n) {
    const char32_t c = *b.char_at(p);
    if (c == U'\n' || is_word_char(c))
      break;
    ++p;
  }
  go_to_offset(b, p);
}

void Cursor::set_caret(const Buffer& b, std::size_t line, std::size_t col) {
  line = std::min(line, b.last_line());
  caret = {line, std::min(col, b.line_len_chars(line))};
  preferred_col = caret.col;
  anchor.reset();
}

std::pair<std::size_t, std::size_t> Cursor::selection_range(const Buffer& b) const {
  const std::size_t c = b.pos_to_offset(caret);
  if (!anchor)
    return {c, c};
  const std::size_t a = b.pos_to_offset(*anchor);
  return {std::min(a, c), std::max(a, c)};
}

void Cursor::select_word(const Buffer& b, std::size_t line, std::size_t col) {
  line = std::min(line, b.last_line());
  col = std::min(col, b.line_len_chars(line));
  const std::size_t p = b.pos_to_offset(line, col);
  const std::size_t n = b.len_chars();
  std::optional<CharClass> k;
  // A word character on either side wins, so a caret at a word's edge selects that word. Otherwise
  // the class of the next character is used, or of the previous one at the end of the text.
  if ((p < n && is_word_char(*b.char_at(p))) || (p > 0 && is_word_char(*b.char_at(p - 1))))
    k = CharClass::Word;
  else if (p < n)
    k = class_of(*b.char_at(p));
  else if (p > 0 && *b.char_at(p - 1) != U'\n')
    k = class_of(*b.char_at(p - 1));
  // A line break or empty text selects nothing and only places the caret.
  if (!k || *k == CharClass::LineBreak) {
    anchor.reset();
    caret = {line, col};
    preferred_col = col;
    return;
  }
  std::size_t start = p;
  // Grows both ways over the same class: in "a  b" at col 2, the blank run 1..3 is selected.
  while (start > 0 && class_of(*b.char_at(start - 1)) == *k)
    --start;
  std::size_t end = p;
  while (end < n && class_of(*b.char_at(end)) == *k)
    ++end;
  anchor = b.offset_to_pos(start);
  caret = b.offset_to_pos(end);
  preferred_col = caret.col;
}

void Cursor::select_paragraph(const Buffer& b, std::size_t line) {
  const std::size_t l = std::min(line, b.last_line());
  if (is_blank_line(b.line(l))) {
    anchor = Pos{l, 0};
    caret = {l, b.line_len_chars(l)};
  } else {
    std::size_t first = l;
    // Extends up and down to the nearest blank lines; a blank line selects only itself.
    while (first > 0 && !is_blank_line(b.line(first - 1)))
      --first;
    std::size_t last = l;
    while (last + 1 < b.len_lines() && !is_blank_line(b.line(last + 1)))
      ++last;
    anchor = Pos{first, 0};
    caret = {last, b.line_len_chars(last)};
  }
  preferred_col = caret.col;
}

} // namespace tavok_widget_text_editor_core
