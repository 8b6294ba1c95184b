/*
 * Converts between editor states and marker text for tests. state_from strips the markers, builds
 * an EditorState and places its cursors. text_of writes back the primary caret, an anchor that
 * differs from it, and every extra caret. Offsets in both directions count characters rather than
 * bytes, and they go through the buffer's conversions to line and column.
 */
#pragma once
// States written as text with markers: "|" a caret (the first is the primary cursor, later
// ones extra cursors), "^" the primary cursor's anchor.

#include "tavok_widget_text_editor/state.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace markers {

using namespace tavok_widget_text_editor;

inline EditorState state_from(std::string_view markup, EditorOptions options = {}) {
  std::string text;
  std::vector<std::size_t> carets;
  std::optional<std::size_t> anchor;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < markup.size(); ++i) {
    const char c = markup[i];
    if (c == '|') {
      carets.push_back(chars);
    } else if (c == '^') {
      anchor = chars;
    } else {
      text += c;
      // A byte of the form 10xxxxxx continues a UTF-8 character, so only lead bytes advance the
      // count: in "ñ|" the caret lands at character 1, not byte 2.
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
        ++chars;
    }
  }
  EditorState s = EditorState::with_options(options);
  s.set_text(text);
  const Buffer& b = s.buffer();
  if (carets.empty())
    carets.push_back(0);
  // The caret is placed on the anchor first and then extended to the first caret, which leaves the
  // anchor where the markup put it.
  if (anchor) {
    const Pos a = b.offset_to_pos(*anchor);
    s.set_caret_at(a.line, a.col);
    const Pos p = b.offset_to_pos(carets[0]);
    s.extend_selection_to(p.line, p.col);
  } else {
    const Pos p = b.offset_to_pos(carets[0]);
    s.set_caret_at(p.line, p.col);
  }
  for (std::size_t k = 1; k < carets.size(); ++k) {
    const Pos p = b.offset_to_pos(carets[k]);
    s.add_cursor_at(p.line, p.col);
  }
  return s;
}

inline std::string text_of(const EditorState& s) {
  const Buffer& b = s.buffer();
  std::vector<std::pair<std::size_t, char>> marks;
  marks.emplace_back(b.pos_to_offset(s.cursor().caret), '|');
  if (s.cursor().anchor && *s.cursor().anchor != s.cursor().caret)
    marks.emplace_back(b.pos_to_offset(*s.cursor().anchor), '^');
  for (const Cursor& c : s.extra_cursors())
    marks.emplace_back(b.pos_to_offset(c.caret), '|');
  // Marks go in from the highest offset down, so each insertion leaves unchanged the byte
  // positions of the marks still to come.
  std::stable_sort(marks.begin(), marks.end(),
                   [](const auto& x, const auto& y) { return x.first > y.first; });
  std::string text = s.text();
  for (const auto& [offset, mark] : marks)
    text.insert(b.char_to_byte(offset), 1, mark);
  return text;
}

} // namespace markers
