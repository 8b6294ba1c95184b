#pragma once
// The cursors of one document and the lines their carets may not rest on: a primary cursor,
// extra cursors in creation order, and the guard lines, ascending and without duplicates.
// Every operation that reads positions takes the buffer they belong to.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"

#include <cstddef>
#include <vector>

namespace tavok_widget_text_editor {

class Selections {
public:
  using Buffer = tavok_widget_text_editor_core::Buffer;
  using Cursor = tavok_widget_text_editor_core::Cursor;

  [[nodiscard]] Cursor& primary() { return m_primary; }
  [[nodiscard]] const Cursor& primary() const { return m_primary; }
  [[nodiscard]] std::vector<Cursor>& extras() { return m_extras; }
  [[nodiscard]] const std::vector<Cursor>& extras() const { return m_extras; }
  // The primary cursor, then the extra cursors in creation order.
  [[nodiscard]] std::vector<Cursor> all() const;
  // Calls `f` on every cursor in that order.
  template <typename F> void for_each(F&& f) {
    f(m_primary);
    for (Cursor& c : m_extras)
      f(c);
  }

  // A cursor at (line, col), clamped into the text; nothing when a caret is already at that
  // offset (the end of a line broken by a lone CR is the start of the next one).
  void add_at(const Buffer& buffer, std::size_t line, std::size_t col);
  // Drops the extra cursors whose caret offset an earlier cursor already has.
  void dedupe(const Buffer& buffer);
  // Every caret and anchor clamped into the text, then duplicates dropped.
  void settle(const Buffer& buffer);
  // Settles, then merges the cursors whose selections share a place: they overlap, or an
  // empty one lies inside the other or at its edge. The earliest cursor of a group stays,
  // holding the union and running the way it ran.
  void merge(const Buffer& buffer);
  // No extra cursors; the primary one selects the whole text, caret at the end.
  void select_all(const Buffer& buffer);

  void set_guard_lines(std::vector<std::size_t> lines);
  [[nodiscard]] const std::vector<std::size_t>& guard_lines() const { return m_guard_lines; }
  [[nodiscard]] bool is_guard_line(std::size_t line) const;
  // One cursor, then every cursor (primary first), moved off guard lines in `direction`
  // first (0 counts as down).
  void snap(Cursor& cursor, const Buffer& buffer, int direction) const;
  void snap_all(const Buffer& buffer, int direction);

private:
  Cursor m_primary;
  std::vector<Cursor> m_extras;
  std::vector<std::size_t> m_guard_lines;
};

// Moves a cursor off guard lines, in `direction` first (0 counts as down), then the other way.
void snap_cursor_off_guard(tavok_widget_text_editor_core::Cursor& cursor,
                           const tavok_widget_text_editor_core::Buffer& buffer,
                           const std::vector<std::size_t>& guard_lines, int direction);

} // namespace tavok_widget_text_editor
