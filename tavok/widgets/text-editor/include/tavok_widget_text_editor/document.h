#pragma once
// The text of one editor with its history: the buffer, undo and redo, the revision, and what
// the highlighter keeps of it (edits not yet given to it, its trees, its last spans).

#include "tavok_widget_text_editor/geometria.h"

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/language.h"
#include "tavok_widget_text_editor_core/spans.h"
#include "tavok_widget_text_editor_core/undo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavok_widget_text_editor {

struct HighlightCache {
  tavok_widget_text_editor_core::SpanLines spans;
  std::uint64_t revision = 0;
  tavok_widget_text_editor_core::Language language = tavok_widget_text_editor_core::Language::Text;
};

class Document {
public:
  [[nodiscard]] const tavok_widget_text_editor_core::Buffer& buffer() const { return m_buffer; }
  [[nodiscard]] tavok_widget_text_editor_core::Buffer& buffer() { return m_buffer; }
  [[nodiscard]] const tavok_widget_text_editor_core::UndoStack& history() const { return m_undo; }
  [[nodiscard]] tavok_widget_text_editor_core::UndoStack& history() { return m_undo; }
  // Goes up by one with every change of the text the owner reports.
  [[nodiscard]] std::uint64_t revision() const { return m_revision; }
  void bump_revision() { ++m_revision; }

  // The whole text replaced: history cleared, revision + 1, the highlighter's trees dropped.
  void set_text(std::string_view text);
  // Queues the highlighter's edit of a change already made to the buffer (`removed` at `at`
  // became `inserted`) and returns the lines it changed.
  LineChange note_change(std::size_t at, std::string_view removed, std::string_view inserted);

  // One span list per line for the language, cached per revision.
  [[nodiscard]] tavok_widget_text_editor_core::SpanLines
  highlighted_spans(tavok_widget_text_editor_core::Language language) const;
  [[nodiscard]] const std::vector<tavok_widget_text_editor_core::InputEdit>& pending_edits() const {
    return m_pending_edits;
  }

private:
  tavok_widget_text_editor_core::Buffer m_buffer;
  tavok_widget_text_editor_core::UndoStack m_undo;
  std::uint64_t m_revision = 0;
  mutable std::optional<HighlightCache> m_highlight_cache;
  mutable std::vector<tavok_widget_text_editor_core::InputEdit> m_pending_edits;
  mutable tavok_widget_text_editor_core::TreeCache m_tree_cache;
};

} // namespace tavok_widget_text_editor
