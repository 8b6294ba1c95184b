#pragma once
// Random edit sessions on a document whose highlight is kept in a TreeCache.

#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/language.h"
#include "tavok_widget_text_editor_core/undo.h"

#include "span_dump.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace random_edits {

// `steps` rounds of one to three changes (typing one of `pieces` over a random caret or
// selection, deleting backward, undoing and, with `redo`, redoing), queued as InputEdits in
// order; after each round the document's highlight equals a highlight of the whole text.
inline void expect_resumed_equals_whole(tavok_widget_text_editor_core::Language language,
                                        const std::string& start,
                                        std::span<const char* const> pieces, int steps, bool redo,
                                        std::mt19937& rng) {
  using namespace tavok_widget_text_editor_core;
  Buffer b = Buffer::from_str(start);
  Cursor c;
  UndoStack undo;
  TreeCache cache;
  const Highlighter h(language);
  (void)h.highlight(b.text(), cache);
  for (int step = 0; step < steps; ++step) {
    std::vector<InputEdit> pending;
    for (int k = 0, changes = 1 + static_cast<int>(rng() % 3); k < changes; ++k) {
      const unsigned op = rng() % 10;
      if (op < 2 && !undo.undo_steps().empty()) {
        const EditDelta top = undo.undo_steps().back();
        undo.undo(b, c);
        pending.push_back(input_edit_of_undo(b, top));
        continue;
      }
      if (redo && op < 3 && !undo.redo_steps().empty()) {
        const EditDelta next = undo.redo_steps().back();
        undo.redo(b, c);
        pending.push_back(input_edit_of_apply(b, next));
        continue;
      }
      const std::size_t n = b.len_chars();
      c.caret = b.offset_to_pos(rng() % (n + 1));
      c.anchor =
          rng() % 3 == 0 ? std::optional<Pos>(b.offset_to_pos(rng() % (n + 1))) : std::nullopt;
      const std::optional<EditDelta> d =
          op < 7 ? replace_selection(b, c, pieces[rng() % pieces.size()]) : delete_backward(b, c);
      if (!d)
        continue;
      pending.push_back(input_edit_of_apply(b, *d));
      undo.push(*d);
    }
    cache.apply_pending_edits(pending);
    const std::string text = b.text();
    const SpanLines resumed = h.highlight(text, cache);
    const SpanLines whole = h.highlight(text);
    ASSERT_EQ(span_dump::dump(text, resumed), span_dump::dump(text, whole))
        << rotulo(language) << " step " << step;
    ASSERT_EQ(resumed, whole) << rotulo(language) << " step " << step;
  }
}

} // namespace random_edits
