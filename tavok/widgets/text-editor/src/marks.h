#pragma once
// Cursors held as character offsets while the text under them changes.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"
#include "tavok_widget_text_editor_core/ops.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace tavok_widget_text_editor::detail {

struct Mark {
  std::size_t caret = 0;
  std::optional<std::size_t> anchor;
};

[[nodiscard]] Mark mark_of(const tavok_widget_text_editor_core::Buffer& b,
                           const tavok_widget_text_editor_core::Cursor& c);

// One change of the text: `removed` at `at` became `inserted`.
struct Change {
  std::size_t at = 0;
  std::string_view removed;
  std::string_view inserted;
  std::size_t removed_chars = 0;  // characters of removed
  std::size_t inserted_chars = 0; // characters of inserted
};

[[nodiscard]] Change change_of(const tavok_widget_text_editor_core::EditDelta& d);

// Where offset p lands after a change: text after it moves with it; a place inside the removed
// text keeps its line and column when the change keeps the number of lines (a comment toggled,
// lines indented or moved), and otherwise goes to the change's start.
[[nodiscard]] std::size_t follow(std::size_t p, const Change& c);
// Both ends of a mark through a change; true when either moved.
bool follow_mark(Mark& m, const Change& c);
// Selection range of a mark, start first.
[[nodiscard]] std::pair<std::size_t, std::size_t> range_of(const Mark& m);
// The cursor at the mark; `moved`: its preferred column follows the caret.
void set_mark(const tavok_widget_text_editor_core::Buffer& b,
              tavok_widget_text_editor_core::Cursor& c, const Mark& m, bool moved);

} // namespace tavok_widget_text_editor::detail
