/*
 * Keeps two stacks of EditDelta records. push records a new edit and clears the redo history. undo
 * reverts the top delta on a Buffer and Cursor and moves it to the redo stack, and redo reapplies
 * it and moves it back. The undo stack is capped at a limit by dropping its oldest entries.
 * push_coalesce folds consecutive single-line typing into one delta, so a single undo takes back a
 * run of keystrokes.
 */
#include "tavok_widget_text_editor_core/undo.h"

#include "tavok_widget_text_editor_core/chars.h"

#include <algorithm>

namespace tavok_widget_text_editor_core {

UndoStack::UndoStack(std::size_t limit) : m_limit(limit) {
  // The reservation is capped at 64, so a very large limit does not allocate all of its space up
  // front.
  m_undo.reserve(std::min<std::size_t>(limit, 64));
}

void UndoStack::push(EditDelta delta) {
  m_undo.push_back(std::move(delta));
  // Redo deltas were recorded against the text as it was before this edit, so they can no longer
  // be replayed.
  m_redo.clear();
  // Trimming from the front keeps the newest edits. With a limit of 3 and a size of 4, one entry
  // is erased. With a limit of 0, every push leaves the stack empty.
  if (m_undo.size() > m_limit)
    m_undo.erase(m_undo.begin(),
                 m_undo.begin() + static_cast<std::ptrdiff_t>(m_undo.size() - m_limit));
}

void UndoStack::push_coalesce(EditDelta delta, Coalesce coalesce) {
  if (coalesce == Coalesce::Yes && !m_undo.empty()) {
    EditDelta& top = m_undo.back();
    const bool top_typing =
        top.removed.empty() && !top.inserted.empty() && top.inserted.back() != '\n';
    const bool new_typing = delta.removed.empty() && !delta.inserted.empty() &&
                            delta.inserted.find('\n') == std::string::npos;
    // Merging needs both deltas to be pure insertions without line breaks, and the new one must
    // start just past the top's text. For example, top at 10 inserting "ab" ends at 10 +
    // count_chars("ab") = 12, so a delta at 12 merges.
    if (top_typing && new_typing && delta.at == top.at + count_chars(top.inserted)) {
      top.inserted += delta.inserted;
      // The merged delta ends wherever the newest keystroke left the cursor.
      top.cursor_after = delta.cursor_after;
      m_redo.clear();
      return;
    }
  }
  push(std::move(delta));
}

bool UndoStack::undo(Buffer& b, Cursor& c) {
  if (m_undo.empty())
    return false;
  EditDelta delta = std::move(m_undo.back());
  m_undo.pop_back();
  delta.undo(b, c);
  m_redo.push_back(std::move(delta));
  return true;
}

bool UndoStack::redo(Buffer& b, Cursor& c) {
  if (m_redo.empty())
    return false;
  EditDelta delta = std::move(m_redo.back());
  m_redo.pop_back();
  delta.apply(b, c);
  m_undo.push_back(std::move(delta));
  return true;
}

void UndoStack::clear() {
  m_undo.clear();
  m_redo.clear();
}

} // namespace tavok_widget_text_editor_core
