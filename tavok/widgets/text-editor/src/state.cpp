/*
 * Holds the document, the selection set and the row view, and sends each edit through
 * record_change so the document and the row layout learn of it before the undo history does.
 * apply_edit_all runs one operation at every cursor, from the highest caret to the lowest, and
 * carries the other cursors' marks across each edit. edit_primary runs one edit at the primary
 * cursor and then moves the extra cursors past it; the replace entry points go through it and then
 * bump the document revision. The editing paths call settle_cursors so the cursors are normalized
 * for the next call. compute_input_edit turns a delta into byte and row/column end points.
 */
#include "tavok_widget_text_editor/state.h"

#include "marks.h"
#include "tavok_widget_text_editor_core/chars.h"
#include "tavok_widget_text_editor_core/language.h"
#include "text.h"

#include "platform/rope/rope.h"

#include <algorithm>
#include <set>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;
using namespace detail;

EditorState::EditorState(EditorOptions options) : m_options(options) {}

// An index past the last line gives nullopt, so the buffer is only asked for lines that exist.
std::optional<std::string> EditorState::line(std::size_t l) const {
  if (l >= m_document.buffer().len_lines())
    return std::nullopt;
  return m_document.buffer().line(l);
}

// Only the primary cursor counts. An anchor sitting on the caret is an empty range and also gives
// nullopt, so copy and cut see nothing selected.
std::optional<std::string> EditorState::selected_text() const {
  if (!m_selections.primary().has_selection())
    return std::nullopt;
  const auto [start, end] = m_selections.primary().selection_range(m_document.buffer());
  if (start == end)
    return std::nullopt;
  return m_document.buffer().slice(start, end);
}

void EditorState::set_text(std::string_view text) {
  m_document.set_text(text);
  m_rows.text_replaced();
  m_selections.set_guard_lines({});
  const std::size_t last = m_document.buffer().last_line();
  m_selections.primary().set_caret(m_document.buffer(), last,
                                   m_document.buffer().line_len_chars(last));
  settle_cursors();
}

// Columns are counted in bytes. With no LF the end stays on start_row and moves right by the
// text's size, so "abc" at (2,5) ends at (2,8). Otherwise the row grows by the number of LFs and
// the column is the bytes after the last one, so "x\nyz" at (2,5) ends at (3,2).
InputEdit compute_input_edit(std::size_t start_byte, std::size_t start_row, std::size_t start_col,
                             const EditDelta& delta) {
  const auto end_point = [&](std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    if (lf == std::string_view::npos)
      return core::TextPoint{start_row, start_col + text.size()};
    const auto k = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return core::TextPoint{start_row + k, text.size() - lf - 1};
  };
  InputEdit e;
  e.start_byte = start_byte;
  e.old_end_byte = start_byte + delta.removed.size();
  e.new_end_byte = start_byte + delta.inserted.size();
  e.start_point = {start_row, start_col};
  e.old_end_point = end_point(delta.removed);
  e.new_end_point = end_point(delta.inserted);
  return e;
}

// The document records the change first and returns the line change, which the row view needs to
// shift folds, indents and wrap.
void EditorState::record_change(std::size_t at, std::string_view removed,
                                std::string_view inserted) {
  m_rows.note_change(m_document.buffer(), m_document.note_change(at, removed, inserted));
}

// Cursors are merged first so that no two share a place. Handling them from the highest caret down
// means an edit mostly lies after the cursors still to come, but every other mark is still passed
// through follow_mark. stable_sort keeps equal carets in for_each order.
bool EditorState::apply_edit_all(const Op& op, core::Coalesce coalesce, Grouping grouping) {
  m_selections.merge(m_document.buffer());
  struct Entry {
    Cursor* cursor;
    Mark mark;
    bool moved = false;
    bool swallowed = false; // its place was removed by an edit before its own
    bool follows = false;   // shares a line with a cursor that edits it: only follows
  };
  std::vector<Entry> order;
  m_selections.for_each([&](Cursor& c) { order.push_back({&c, mark_of(m_document.buffer(), c)}); });
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry& a, const Entry& b) { return a.mark.caret > b.mark.caret; });
  // An operation on whole lines runs once per line.
  if (grouping != Grouping::BySelection) {
    const auto lines_of = [&](const Cursor& c) {
      const std::size_t a = c.anchor ? c.anchor->line : c.caret.line;
      return std::pair{std::min(a, c.caret.line), std::max(a, c.caret.line)};
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
      const auto [f1, l1] = lines_of(*order[i].cursor);
      // Only leaders are compared, and the scan stops once this cursor is found to follow.
      for (std::size_t k = 0; k < i && !order[i].follows; ++k) {
        if (order[k].follows)
          continue;
        const auto [f2, l2] = lines_of(*order[k].cursor);
        const bool several = f1 != l1 || f2 != l2;
        order[i].follows =
            std::max(f1, f2) <= std::min(l1, l2) && (grouping == Grouping::ByLine || several);
      }
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Entry& e = order[i];
    if (e.swallowed || e.follows)
      continue;
    // Every cursor works where the edits before it left it.
    if (e.moved)
      set_mark(m_document.buffer(), *e.cursor, e.mark, true);
    e.moved = false;
    // op gives nullopt when it does nothing at this cursor; nothing is recorded, but the mark is
    // still refreshed below.
    if (std::optional<EditDelta> d = op(m_document.buffer(), *e.cursor)) {
      record_change(d->at, d->removed, d->inserted);
      const Change change = change_of(*d);
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == i)
          continue;
        Entry& o = order[k];
        // A cursor still to come whose place this edit removed only follows it, and merges
        // with the cursor that made it.
        if (k > i && o.mark.caret > d->at && o.mark.caret < d->at + change.removed_chars)
          o.swallowed = true;
        // moved builds up over several edits; the cursor is repositioned only when its turn comes
        // or in the last pass.
        o.moved |= follow_mark(o.mark, change);
      }
      // Coalesce lets a run of typed characters join the previous undo step.
      m_document.history().push_coalesce(std::move(*d), coalesce);
      changed = true;
    }
    // The op may have moved this cursor, so later edits must carry its new place.
    e.mark = mark_of(m_document.buffer(), *e.cursor);
  }
  // Cursors moved after their own turn, including swallowed and following ones, are placed here;
  // settle_cursors then merges any that meet.
  for (const Entry& e : order)
    if (e.moved)
      set_mark(m_document.buffer(), *e.cursor, e.mark, true);
  settle_cursors();
  return changed;
}

void EditorState::edit_primary(const std::function<std::optional<EditDelta>()>& edit,
                               bool push_undo) {
  // Settling first means the extra cursors' marks are taken from normalized cursors.
  settle_cursors();
  std::vector<Mark> extras;
  extras.reserve(m_selections.extras().size());
  for (const Cursor& c : m_selections.extras())
    extras.push_back(mark_of(m_document.buffer(), c));
  std::optional<EditDelta> d = edit();
  // When nothing changed, no change is recorded and the extra cursors stay where they are.
  if (!d)
    return;
  record_change(d->at, d->removed, d->inserted);
  const Change change = change_of(*d);
  for (std::size_t i = 0; i < m_selections.extras().size(); ++i)
    if (follow_mark(extras[i], change))
      set_mark(m_document.buffer(), m_selections.extras()[i], extras[i], true);
  // Callers whose step is already held in the history pass false, so it is not pushed twice.
  if (push_undo)
    m_document.history().push(std::move(*d));
  settle_cursors();
}

// The revision is bumped whenever the replacement runs, since core::replace_selection always
// yields a delta here.
void EditorState::replace_selection(std::string_view raw) {
  const std::string text = as_single_line(raw);
  edit_primary([&] {
    return std::optional(
        core::replace_selection(m_document.buffer(), m_selections.primary(), text));
  });
  m_document.bump_revision();
}

// The delta has already been applied to the buffer by the caller. It is recorded, pushed to the
// history and counted, but the extra cursors are not carried across it.
void EditorState::registrar_edicion(const EditDelta& delta) {
  record_change(delta.at, delta.removed, delta.inserted);
  m_document.history().push(delta);
  m_document.bump_revision();
  settle_cursors();
}

bool EditorState::reemplazar_siguiente(const FindQuery& query, std::string_view replacement) {
  // An empty pattern returns false without touching any state.
  if (query.pattern.empty())
    return false;
  const std::string text = as_single_line(replacement);
  bool done = false;
  edit_primary([&] {
    std::optional<EditDelta> d =
        core::replace_next(m_document.buffer(), query, m_selections.primary(), text);
    // done is captured from the lambda so the revision only moves when a match was replaced.
    done = d.has_value();
    return d;
  });
  if (done)
    m_document.bump_revision();
  return done;
}

std::size_t EditorState::reemplazar_todo(const FindQuery& query, std::string_view replacement) {
  if (query.pattern.empty())
    return 0;
  const std::string text = as_single_line(replacement);
  std::size_t count = 0;
  // All the replacements come back as one delta, so they form one undo step; count is how many
  // matches it covered.
  edit_primary([&]() -> std::optional<EditDelta> {
    auto r = core::replace_all(m_document.buffer(), query, m_selections.primary(), text);
    if (!r)
      return std::nullopt;
    count = r->second;
    return std::move(r->first);
  });
  if (count > 0)
    m_document.bump_revision();
  return count;
}

// In single-line mode each break character becomes its own space, so "a\r\nb" becomes "a  b" with
// two spaces.
std::string EditorState::as_single_line(std::string_view text) const {
  return m_options.single_line ? detail::breaks_to_spaces(text) : std::string(text);
}

} // namespace tavok_widget_text_editor
