/*
 * Keeps the buffer, undo history, revision and syntax-highlight cache in step. Replacing the text
 * clears undo, bumps the revision and invalidates the parse tree cache. Each noted edit queues a
 * parser input edit. Highlighting replays the queued edits into the tree cache before parsing, and
 * caches the spans per revision and language.
 */
#include "tavok_widget_text_editor/document.h"

#include "text.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

void Document::set_text(std::string_view text) {
  m_buffer.set_text(text);
  m_undo.clear();
  ++m_revision;
  m_tree_cache.invalidate();
}

LineChange Document::note_change(std::size_t at, std::string_view removed,
                                 std::string_view inserted) {
  m_pending_edits.push_back(core::input_edit(m_buffer, at, removed, inserted));
  // The edit offset is clamped to the text length before the line lookup. The change reports how
  // many line breaks were removed and how many were inserted.
  const std::size_t line = m_buffer.char_to_line(std::min(at, m_buffer.len_chars()));
  return {line, detail::count_breaks(removed), detail::count_breaks(inserted)};
}

core::SpanLines Document::highlighted_spans(core::Language language) const {
  if (language == core::Language::Text)
    return {};
  if (m_highlight_cache && m_highlight_cache->revision == m_revision &&
      m_highlight_cache->language == language)
    return m_highlight_cache->spans;
  // The queued edits are taken and emptied in one step, so the tree cache gets each edit once.
  std::vector<core::InputEdit> edits = std::exchange(m_pending_edits, {});
  m_tree_cache.apply_pending_edits(edits);
  const std::string text = m_buffer.text();
  core::SpanLines spans = core::Highlighter(language).highlight(text, m_tree_cache);
  m_highlight_cache = HighlightCache{spans, m_revision, language};
  return spans;
}

} // namespace tavok_widget_text_editor
