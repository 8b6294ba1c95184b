#pragma once
// One caret with an optional selection, and every caret motion. A cursor owns no text: each
// operation takes the buffer it moves in.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/pos.h"

#include <cstddef>
#include <optional>
#include <utility>

namespace tavok_widget_text_editor_core {

// Whether a motion keeps (or starts) a selection from the caret's old place.
enum class Extend : bool { No = false, Yes = true };

struct Cursor {
  std::optional<Pos> anchor;     // fixed end of the selection; absent: no selection
  Pos caret;                     // moving end: where typing happens and motions start
  std::size_t preferred_col = 0; // column vertical motions try to return to

  friend bool operator==(const Cursor&, const Cursor&) = default;

  void move_left(const Buffer& b, Extend extend);
  void move_right(const Buffer& b, Extend extend);
  void move_up(const Buffer& b, Extend extend);
  void move_down(const Buffer& b, Extend extend);
  void move_home(const Buffer& b, Extend extend);
  void move_end(const Buffer& b, Extend extend);
  void move_doc_start(Extend extend);
  void move_doc_end(const Buffer& b, Extend extend);
  void move_page_up(const Buffer& b, std::size_t page, Extend extend);
  void move_page_down(const Buffer& b, std::size_t page, Extend extend);
  void move_word_left(const Buffer& b, Extend extend);
  void move_word_right(const Buffer& b, Extend extend);

  void set_caret(const Buffer& b, std::size_t line, std::size_t col);
  [[nodiscard]] bool has_selection() const { return anchor && *anchor != caret; }
  // (start, end) character offsets, start <= end; both the caret's offset without an anchor.
  [[nodiscard]] std::pair<std::size_t, std::size_t> selection_range(const Buffer& b) const;
  void select_word(const Buffer& b, std::size_t line, std::size_t col);
  void select_paragraph(const Buffer& b, std::size_t line);

private:
  void settle_anchor(Extend extend);
  void go_to_offset(const Buffer& b, std::size_t offset);
};

} // namespace tavok_widget_text_editor_core
