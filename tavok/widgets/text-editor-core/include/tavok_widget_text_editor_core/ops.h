#pragma once
// Every change the editor makes to its text, each reported as one EditDelta that can be
// applied again and taken back. Operations with nothing to do return no delta and change
// nothing.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_text_editor_core {

// One contiguous replacement: `removed` stood at `at` and `inserted` took its place.
struct EditDelta {
  Cursor cursor_before;
  Cursor cursor_after;
  std::string removed;
  std::string inserted;
  std::size_t at = 0; // character offset

  friend bool operator==(const EditDelta&, const EditDelta&) = default;

  void apply(Buffer& b, Cursor& c) const;
  void undo(Buffer& b, Cursor& c) const;
};

enum class UseSpaces : bool { No = false, Yes = true };

// `width` spaces with UseSpaces::Yes (empty for 0), one tab otherwise.
[[nodiscard]] std::string indent_str(UseSpaces spaces, std::size_t width);

struct LineSwap {
  std::string removed;
  std::size_t at = 0;
  std::string inserted;
};
// The exchange of lines l and l + 1, without changing the buffer.
[[nodiscard]] std::optional<LineSwap> swap_lines_text(const Buffer& b, std::size_t l);

// Lines first..last, inclusive.
struct LineBlock {
  std::size_t first = 0;
  std::size_t last = 0;
};
// Every block moved one line up (or down) past its neighbour line, as one replacement, without
// changing the buffer. Blocks are ascending; touching or overlapping ones move as one. Each line
// keeps its own break, except that the line that stops being last takes the break of the line
// that becomes last. None when a block already stands at the edge it would cross, or when a
// lone CR would come to stand before an LF (the two would make one break).
[[nodiscard]] std::optional<LineSwap> move_blocks_text(const Buffer& b,
                                                       std::vector<LineBlock> blocks, bool up);

EditDelta replace_selection(Buffer& b, Cursor& c, std::string_view text);
std::optional<EditDelta> delete_backward(Buffer& b, Cursor& c);
std::optional<EditDelta> delete_forward(Buffer& b, Cursor& c);
std::optional<EditDelta> delete_word_backward(Buffer& b, Cursor& c);
std::optional<EditDelta> delete_word_forward(Buffer& b, Cursor& c);
EditDelta indent_or_insert_tab(Buffer& b, Cursor& c, UseSpaces spaces, std::size_t width);
std::optional<EditDelta> dedent(Buffer& b, Cursor& c, UseSpaces spaces, std::size_t width);
EditDelta insert_newline_auto_indent(Buffer& b, Cursor& c);
std::optional<EditDelta> toggle_line_comment(Buffer& b, Cursor& c, std::string_view prefix);
EditDelta duplicate_line(Buffer& b, Cursor& c);
std::optional<EditDelta> move_line_up(Buffer& b, Cursor& c);
std::optional<EditDelta> move_line_down(Buffer& b, Cursor& c);

} // namespace tavok_widget_text_editor_core
