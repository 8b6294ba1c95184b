#pragma once
// Undo and redo history of edit deltas: capped, with consecutive typing merged into one step.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/cursor.h"
#include "tavok_widget_text_editor_core/ops.h"

#include <cstddef>
#include <vector>

namespace tavok_widget_text_editor_core {

// Whether a delta may merge into the newest step (plain typing with one cursor).
enum class Coalesce : bool { No = false, Yes = true };

class UndoStack {
public:
  static constexpr std::size_t kDefaultLimit = 256;

  UndoStack() : UndoStack(kDefaultLimit) {}
  [[nodiscard]] static UndoStack with_capacity(std::size_t limit) { return UndoStack(limit); }

  // Appends a step, drops the redo history, then trims the oldest steps down to the limit.
  void push(EditDelta delta);
  void push_coalesce(EditDelta delta, Coalesce coalesce);
  // Reverts the newest step (text and cursor_before); false when there is none.
  bool undo(Buffer& b, Cursor& c);
  // Performs the last undone step again (text and cursor_after); false when there is none.
  bool redo(Buffer& b, Cursor& c);
  void clear();

  // Oldest first; the step that undo() takes next is the last.
  [[nodiscard]] const std::vector<EditDelta>& undo_steps() const { return m_undo; }
  // The step that redo() takes next is the last.
  [[nodiscard]] const std::vector<EditDelta>& redo_steps() const { return m_redo; }
  [[nodiscard]] std::size_t limit() const { return m_limit; }

private:
  explicit UndoStack(std::size_t limit);

  std::vector<EditDelta> m_undo;
  std::vector<EditDelta> m_redo;
  std::size_t m_limit;
};

} // namespace tavok_widget_text_editor_core
