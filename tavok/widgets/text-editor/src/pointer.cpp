// Clicks in a series of one, two or three, selection by pointer, and input-method events.

#include "tavok_widget_text_editor/state.h"

#include "text.h"

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

// 450 ms: a click later than this after the previous one starts a new series.
constexpr auto kMaxSeriesGap = std::chrono::nanoseconds(450'000'000);

} // namespace

void EditorState::register_click(std::size_t line, std::size_t col) {
  register_click_at(line, col, std::chrono::steady_clock::now());
}

// A click continues the series when it comes within the gap, on the same line and at most one
// column away. A clock reading earlier than the last click counts as no time passed. The count
// runs 1, 2, 3 and wraps: a fourth quick click gives (3 % 3) + 1 = 1, a plain caret again.
void EditorState::register_click_at(std::size_t line, std::size_t col, TimePoint when) {
  bool series = false;
  if (m_last_click) {
    const auto [then, pos] = *m_last_click;
    const auto elapsed = when > then ? when - then : TimePoint::duration::zero();
    const std::size_t dc = col > pos.col ? col - pos.col : pos.col - col;
    series =
        elapsed < std::chrono::seconds(1) && elapsed <= kMaxSeriesGap && line == pos.line && dc <= 1;
  }
  m_click_count = series ? (m_click_count % 3) + 1 : 1;
  m_last_click = {when, Pos{line, col}};
  m_rows.end_drag();
  m_touched = true;
  switch (m_click_count) {
  case 2:
    select_word_at(line, col);
    break;
  case 3:
    select_paragraph_at(line, col);
    break;
  // Only a single click is snapped off guard lines here.
  default:
    m_selections.primary().set_caret(m_document.buffer(), line, col);
    if (!m_selections.guard_lines().empty())
      snap_cursor(m_selections.primary(), 0);
    break;
  }
  // A click onto an extra caret merges the two.
  settle_cursors();
}

void EditorState::select_word_at(std::size_t line, std::size_t col) {
  m_selections.primary().select_word(m_document.buffer(), line, col);
  settle_cursors();
}

void EditorState::select_paragraph_at(std::size_t line, std::size_t) {
  m_selections.primary().select_paragraph(m_document.buffer(), line);
  settle_cursors();
}

void EditorState::set_caret_at(std::size_t line, std::size_t col) {
  m_selections.primary().set_caret(m_document.buffer(), line, col);
  if (!m_selections.guard_lines().empty())
    snap_cursor(m_selections.primary(), 0);
  settle_cursors();
}

// Clamps to the buffer. With no selection yet, the current caret becomes the anchor, so the
// selection runs from where the caret was.
void EditorState::extend_selection_to(std::size_t line, std::size_t col) {
  line = std::min(line, m_document.buffer().last_line());
  col = std::min(col, m_document.buffer().line_len_chars(line));
  if (!m_selections.primary().anchor)
    m_selections.primary().anchor = m_selections.primary().caret;
  m_selections.primary().caret = Pos{line, col};
  m_selections.primary().preferred_col = col;
  settle_cursors();
}

// Returns kNotHandled when nothing changed and kHandled when only the preedit changed. It returns
// kEdited when a commit changed the text, which also bumps the document revision. An empty preedit
// or commit acts like disabling and clears any preedit.
std::uint8_t EditorState::apply_ime_event(const tavok_entrada::ImeEvent& event) {
  const auto clear = [&] {
    const bool had = m_preedit.has_value();
    m_preedit.reset();
    return had ? kHandled : kNotHandled;
  };
  if (std::holds_alternative<tavok_entrada::ImeEnabled>(event))
    return kNotHandled;
  if (std::holds_alternative<tavok_entrada::ImeDisabled>(event))
    return clear();
  if (const auto* p = std::get_if<tavok_entrada::ImePreedit>(&event)) {
    if (p->text.empty())
      return clear();
    m_preedit = Preedit{p->text, p->cursor};
    return kHandled;
  }
  // Any alternative not matched above is taken as a commit.
  const auto& commit = std::get<tavok_entrada::ImeCommit>(event);
  if (commit.text.empty())
    return clear();
  m_preedit.reset();
  // A single-line field holds one line whichever way the text arrives.
  const std::string text =
      m_options.single_line ? detail::breaks_to_spaces(commit.text) : commit.text;
  const bool changed = apply_edit_all(
      [&](Buffer& b, Cursor& c) { return std::optional(core::replace_selection(b, c, text)); },
      core::Coalesce::No);
  // The revision is bumped only when apply_edit_all reports a change.
  if (!changed)
    return kNotHandled;
  m_document.bump_revision();
  return kEdited;
}

} // namespace tavok_widget_text_editor
