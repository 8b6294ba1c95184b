/*
 * Carries cursors through text edits as character offsets. mark_of turns a cursor's caret and
 * optional anchor into buffer offsets, change_of measures an EditDelta in characters, and follow
 * and follow_mark move those offsets through one change. set_mark turns the offsets back into
 * positions. Offsets from follow describe the text after the change, so set_mark needs the buffer
 * as it is after the edit.
 */
#include "marks.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/rope/rope.h"

#include <algorithm>
#include <vector>

namespace tavok_widget_text_editor::detail {

namespace core = tavok_widget_text_editor_core;
using core::Buffer;
using core::Cursor;
using core::EditDelta;
using core::Pos;

Mark mark_of(const Buffer& b, const Cursor& c) {
  Mark m{b.pos_to_offset(c.caret), std::nullopt};
  if (c.anchor)
    m.anchor = b.pos_to_offset(*c.anchor);
  return m;
}

Change change_of(const EditDelta& d) {
  return {d.at, d.removed, d.inserted, core::count_chars(d.removed), core::count_chars(d.inserted)};
}

std::size_t follow(std::size_t p, const Change& c) {
  // At or past the end of the removed text, the offset shifts by the size difference. When nothing
  // was removed this includes p == at, so text inserted at a caret lands before it.
  if (p >= c.at + c.removed_chars)
    return p + c.inserted_chars - c.removed_chars;
  if (p <= c.at)
    return p;
  const std::vector<std::string_view> old_lines = platform::rope::split_lines(c.removed);
  const std::vector<std::string_view> new_lines = platform::rope::split_lines(c.inserted);
  if (old_lines.size() != new_lines.size())
    return c.at;
  std::size_t rest = p - c.at;
  std::size_t base = c.at;
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    const std::size_t old_len = core::count_chars(old_lines[i]);
    const std::size_t new_len = core::count_chars(new_lines[i]);
    if (rest < old_len || i + 1 == old_lines.size()) {
      // A trailing '\n' is left out of room, so the place never goes past its own line's break.
      const std::size_t room = new_len - (new_lines[i].ends_with('\n') ? 1 : 0);
      return base + std::min(rest, room);
    }
    rest -= old_len;
    base += new_len;
  }
  return c.at;
}

bool follow_mark(Mark& m, const Change& c) {
  const Mark before = m;
  m.caret = follow(m.caret, c);
  if (m.anchor)
    m.anchor = follow(*m.anchor, c);
  return m.caret != before.caret || m.anchor != before.anchor;
}

std::pair<std::size_t, std::size_t> range_of(const Mark& m) {
  const std::size_t a = m.anchor.value_or(m.caret);
  return {std::min(a, m.caret), std::max(a, m.caret)};
}

void set_mark(const Buffer& b, Cursor& c, const Mark& m, bool moved) {
  c.caret = b.offset_to_pos(m.caret);
  c.anchor = m.anchor ? std::optional<Pos>(b.offset_to_pos(*m.anchor)) : std::nullopt;
  if (moved)
    c.preferred_col = c.caret.col;
}

} // namespace tavok_widget_text_editor::detail
