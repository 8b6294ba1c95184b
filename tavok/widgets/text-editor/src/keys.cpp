// The key map: tables of commands for named keys and Ctrl combinations, and text input with
// auto pairs.

#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "text.h"

#include "platform/unicode/utf8.h"

#include <algorithm>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;
using core::Coalesce;
using core::Extend;
using tavok_entrada::KeyEvent;
using tavok_entrada::NamedKey;

namespace {

// Word characters other than underscore; text_input uses this only to decide whether a quote after
// such a character opens a pair.
bool is_alphanumeric(char32_t c) {
  return c != U'_' && core::is_word_char(c);
}

// Only brackets have distinct closers; text_input pairs a quote with itself.
std::optional<char32_t> closer_of(char32_t c) {
  switch (c) {
  case U'(':
    return U')';
  case U'[':
    return U']';
  case U'{':
    return U'}';
  default:
    return std::nullopt;
  }
}

// Characters that text_input steps over, instead of inserting, when the same character is right
// after the caret.
bool is_closer(char32_t c) {
  return c == U')' || c == U']' || c == U'}' || c == U'"' || c == U'\'' || c == U'`';
}

bool is_quote(char32_t c) {
  return c == U'"' || c == U'\'' || c == U'`';
}

} // namespace

// The key map as tables: for a named key, a command for each modifier column; for a
// character key with Ctrl or Meta, one command per character.
struct EditorState::KeyMap {
  // One key press as the commands see it. Ctrl means Ctrl or Meta.
  struct Press {
    // Held by reference: a Press lives only for one dispatch call.
    const KeyEvent& event;
    Clipboard& clipboard;
    bool ctrl = false;
    bool alt = false;
    // Yes when Shift is held, so motions extend the selection.
    Extend extend = Extend::No;
  };
  using Command = std::uint8_t (*)(EditorState&, const Press&);

  struct NamedRow {
    NamedKey key;
    Command plain;    // without Ctrl
    Command ctrl;     // with Ctrl, without Alt
    Command ctrl_alt; // with Ctrl and Alt
  };
  struct CharRow {
    char key; // ASCII letters folded to lower case
    Command command;
  };

  // kNotHandled makes apply_key_with_clipboard neither bump the revision nor settle cursors.
  static std::uint8_t unhandled(EditorState&, const Press&) { return kNotHandled; }
  static std::uint8_t text(EditorState& s, const Press& p) { return s.text_input(p.event); }

  // Applies the op to every cursor with Coalesce::No, and gives kEdited only when apply_edit_all
  // reports a change.
  static std::uint8_t edit(EditorState& s, const Op& op,
                           Grouping grouping = Grouping::BySelection) {
    return s.apply_edit_all(op, Coalesce::No, grouping) ? kEdited : kNotHandled;
  }
  // A motion of every cursor, primary first.
  template <typename Move> static std::uint8_t motion(EditorState& s, Move move) {
    // Carets that meet after the motion are merged, for example several cursors all sent to the
    // document start.
    s.m_selections.for_each(move);
    s.dedupe_cursors();
    return kHandled;
  }

  // With only the primary cursor, Escape gives kNotHandled.
  static std::uint8_t drop_extra_cursors(EditorState& s, const Press&) {
    if (s.m_selections.extras().empty())
      return kNotHandled;
    s.m_selections.extras().clear();
    return kHandled;
  }
  static std::uint8_t newline(EditorState& s, const Press&) {
    // A single-line editor does not take Enter and reports it unhandled.
    if (s.m_options.single_line)
      return kNotHandled;
    s.apply_edit_all(
        [](Buffer& buf, Cursor& c) {
          return std::optional(core::insert_newline_auto_indent(buf, c));
        },
        Coalesce::No);
    return kEdited;
  }
  static std::uint8_t delete_backward(EditorState& s, const Press&) {
    return edit(s, [](Buffer& buf, Cursor& c) { return core::delete_backward(buf, c); });
  }
  static std::uint8_t delete_word_backward(EditorState& s, const Press&) {
    return edit(s, [](Buffer& buf, Cursor& c) { return core::delete_word_backward(buf, c); });
  }
  static std::uint8_t delete_forward(EditorState& s, const Press&) {
    return edit(s, [](Buffer& buf, Cursor& c) { return core::delete_forward(buf, c); });
  }
  static std::uint8_t delete_word_forward(EditorState& s, const Press&) {
    return edit(s, [](Buffer& buf, Cursor& c) { return core::delete_word_forward(buf, c); });
  }
  // Shift dedents with ByLine grouping; otherwise the line is indented or a tab is inserted, with
  // ByLineWhenSeveral grouping. The lambdas capture the options by value.
  static std::uint8_t tab(EditorState& s, const Press& p) {
    const auto spaces = s.m_options.use_spaces ? core::UseSpaces::Yes : core::UseSpaces::No;
    const std::size_t width = s.m_options.indent_width;
    if (p.event.modifiers.shift)
      return edit(
          s, [=](Buffer& buf, Cursor& c) { return core::dedent(buf, c, spaces, width); },
          Grouping::ByLine);
    return edit(
        s,
        [=](Buffer& buf, Cursor& c) {
          return std::optional(core::indent_or_insert_tab(buf, c, spaces, width));
        },
        Grouping::ByLineWhenSeveral);
  }
  // When borde_de_renglon reports that it handled the display row, the logical Home is skipped;
  // otherwise each cursor goes to its line's start.
  static std::uint8_t row_start(EditorState& s, const Press& p) {
    if (s.borde_de_renglon(true, p.extend))
      return kHandled;
    return motion(s, [&](Cursor& c) { c.move_home(s.m_document.buffer(), p.extend); });
  }
  static std::uint8_t row_end(EditorState& s, const Press& p) {
    if (s.borde_de_renglon(false, p.extend))
      return kHandled;
    return motion(s, [&](Cursor& c) { c.move_end(s.m_document.buffer(), p.extend); });
  }
  static std::uint8_t document_start(EditorState& s, const Press& p) {
    return motion(s, [&](Cursor& c) { c.move_doc_start(p.extend); });
  }
  static std::uint8_t document_end(EditorState& s, const Press& p) {
    return motion(s, [&](Cursor& c) { c.move_doc_end(s.m_document.buffer(), p.extend); });
  }
  // Moves page_lines display rows when mover_renglones handles it; otherwise each cursor pages by
  // lines.
  template <bool Up> static std::uint8_t page(EditorState& s, const Press& p) {
    const std::size_t lines = s.m_options.page_lines;
    const auto rows = static_cast<std::ptrdiff_t>(lines);
    if (s.mover_renglones(Up ? -rows : rows, p.extend))
      return kHandled;
    return motion(s, [&](Cursor& c) {
      if (Up)
        c.move_page_up(s.m_document.buffer(), lines, p.extend);
      else
        c.move_page_down(s.m_document.buffer(), lines, p.extend);
    });
  }
  template <bool Up> static std::uint8_t row(EditorState& s, const Press& p) {
    if (s.mover_renglones(Up ? -1 : 1, p.extend))
      return kHandled;
    return motion(s, [&](Cursor& c) {
      if (Up)
        c.move_up(s.m_document.buffer(), p.extend);
      else
        c.move_down(s.m_document.buffer(), p.extend);
    });
  }
  // Alt moves the lines of every cursor instead.
  template <bool Up> static std::uint8_t row_or_move_lines(EditorState& s, const Press& p) {
    return p.alt ? s.move_line_blocks(Up) : row<Up>(s, p);
  }
  // Adds a cursor on the line above or below the primary caret at its preferred column. On the
  // first or last line there is no such line, so the key is unhandled.
  template <bool Up> static std::uint8_t add_cursor(EditorState& s, const Press&) {
    const Pos caret = s.m_selections.primary().caret;
    if (Up ? caret.line == 0 : caret.line + 1 >= s.m_document.buffer().len_lines())
      return kNotHandled;
    s.add_cursor_at(Up ? caret.line - 1 : caret.line + 1, s.m_selections.primary().preferred_col);
    return kHandled;
  }
  template <bool Word> static std::uint8_t left(EditorState& s, const Press& p) {
    return motion(s, [&](Cursor& c) {
      Word ? c.move_word_left(s.m_document.buffer(), p.extend)
           : c.move_left(s.m_document.buffer(), p.extend);
    });
  }
  template <bool Word> static std::uint8_t right(EditorState& s, const Press& p) {
    return motion(s, [&](Cursor& c) {
      Word ? c.move_word_right(s.m_document.buffer(), p.extend)
           : c.move_right(s.m_document.buffer(), p.extend);
    });
  }

  static std::uint8_t select_all(EditorState& s, const Press& p) {
    if (p.alt)
      return kNotHandled;
    s.select_all();
    return kHandled;
  }
  static std::uint8_t copy(EditorState& s, const Press& p) {
    const auto text = s.selected_text();
    if (!text)
      return kNotHandled;
    p.clipboard.set(*text);
    return kHandled;
  }
  static std::uint8_t duplicate_line(EditorState& s, const Press&) {
    // A single-line editor holds one line.
    if (s.m_options.single_line)
      return kNotHandled;
    return edit(
        s, [](Buffer& b, Cursor& c) { return std::optional(core::duplicate_line(b, c)); },
        Grouping::ByLine);
  }
  // A missing or empty clipboard is unhandled. In a single-line editor, breaks become spaces. Only
  // the primary cursor's selection is replaced.
  static std::uint8_t paste(EditorState& s, const Press& p) {
    std::optional<std::string> text = p.clipboard.get();
    if (!text || text->empty())
      return kNotHandled;
    if (s.m_options.single_line)
      *text = detail::breaks_to_spaces(*text);
    s.edit_primary([&] {
      return std::optional(
          core::replace_selection(s.m_document.buffer(), s.m_selections.primary(), *text));
    });
    return kEdited;
  }
  // With nothing selected, nothing is cut and the clipboard is left as it was.
  static std::uint8_t cut(EditorState& s, const Press& p) {
    const auto text = s.selected_text();
    if (!text)
      return kNotHandled;
    p.clipboard.set(*text);
    s.edit_primary([&] {
      return std::optional(
          core::replace_selection(s.m_document.buffer(), s.m_selections.primary(), ""));
    });
    return kEdited;
  }
  static std::uint8_t redo(EditorState& s, const Press&) { return s.undo_redo(true); }
  // Shift redoes.
  static std::uint8_t undo(EditorState& s, const Press& p) {
    return s.undo_redo(p.event.modifiers.shift);
  }
  // Comments or uncomments the lines of each cursor with the options' prefix, grouped by line.
  static std::uint8_t toggle_comment(EditorState& s, const Press&) {
    const std::string_view prefix = s.m_options.comment_prefix;
    return edit(
        s, [prefix](Buffer& b, Cursor& c) { return core::toggle_line_comment(b, c, prefix); },
        Grouping::ByLine);
  }

  // Columns: Ctrl+Home/End go to the document edges, and Ctrl+Backspace/Delete work by word. Alt
  // alone on Up/Down reaches the plain column, which moves lines. Ctrl+Up/Down move one row, and
  // Ctrl+Alt+Up/Down add a cursor.
  static constexpr NamedRow kNamed[] = {
      {NamedKey::Escape, drop_extra_cursors, drop_extra_cursors, drop_extra_cursors},
      {NamedKey::Enter, newline, newline, newline},
      {NamedKey::Backspace, delete_backward, delete_word_backward, delete_word_backward},
      {NamedKey::Delete, delete_forward, delete_word_forward, delete_word_forward},
      {NamedKey::Tab, tab, tab, tab},
      {NamedKey::Home, row_start, document_start, document_start},
      {NamedKey::End, row_end, document_end, document_end},
      {NamedKey::PageUp, page<true>, page<true>, page<true>},
      {NamedKey::PageDown, page<false>, page<false>, page<false>},
      {NamedKey::Up, row_or_move_lines<true>, row<true>, add_cursor<true>},
      {NamedKey::Down, row_or_move_lines<false>, row<false>, add_cursor<false>},
      {NamedKey::Left, left<false>, left<true>, left<true>},
      {NamedKey::Right, right<false>, right<true>, right<true>},
  };
  // Every other named key, Space and Insert included.
  static constexpr NamedRow kOtherNamed = {NamedKey::Space, text, unhandled, unhandled};

  // Looked up after A..Z are folded to lower case, so Ctrl+Shift+Z reaches undo, which redoes with
  // Shift.
  static constexpr CharRow kCtrlChars[] = {
      {'a', select_all}, {'c', copy}, {'d', duplicate_line}, {'v', paste},
      {'x', cut},        {'y', redo}, {'z', undo},           {'/', toggle_comment},
  };

  // Named keys are looked up in kNamed, and a miss falls to kOtherNamed; Ctrl picks the ctrl or
  // ctrl_alt column. A one-character key with Ctrl goes through kCtrlChars. Any other Ctrl key is
  // unhandled, and a key without Ctrl is text input.
  static std::uint8_t dispatch(EditorState& s, const KeyEvent& event, Clipboard& clipboard) {
    const bool ctrl = event.modifiers.ctrl || event.modifiers.meta;
    const Press press{event, clipboard, ctrl, event.modifiers.alt,
                      event.modifiers.shift ? Extend::Yes : Extend::No};
    if (const auto* named = std::get_if<NamedKey>(&event.key)) {
      const NamedRow* found = &kOtherNamed;
      for (const NamedRow& r : kNamed)
        if (r.key == *named)
          found = &r;
      const Command command = !ctrl ? found->plain : press.alt ? found->ctrl_alt : found->ctrl;
      return command(s, press);
    }
    if (const auto* key = std::get_if<std::string>(&event.key); key && ctrl) {
      // A multi-character key name with Ctrl is unhandled.
      if (key->size() != 1)
        return kNotHandled;
      char c = (*key)[0];
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
      for (const CharRow& r : kCtrlChars)
        if (r.key == c)
          return r.command(s, press);
      return kNotHandled;
    }
    return s.text_input(event);
  }
};

// Applies a key with a core::NullClipboard as the clipboard for copy, cut and paste.
std::uint8_t EditorState::apply_key(const KeyEvent& event) {
  core::NullClipboard none;
  return apply_key_with_clipboard(event, none);
}

std::uint8_t EditorState::apply_key_with_clipboard(const KeyEvent& event, Clipboard& clipboard) {
  // Releases never dispatch.
  if (event.state == tavok_entrada::KeyState::Released)
    return kNotHandled;
  const std::size_t line_before = m_selections.primary().caret.line;
  const std::uint8_t result = KeyMap::dispatch(*this, event, clipboard);
  // Only edits bump the revision. Both edits and handled motions mark the state touched and settle
  // cursors.
  if (result == kEdited)
    m_document.bump_revision();
  if (result == kEdited || result == kHandled) {
    m_touched = true;
    settle_cursors();
    // With guard lines and no selection, the caret is snapped off guards in the direction it
    // travelled: 1 when it moved down, -1 when up, 0 when it stayed on its line.
    if (!m_selections.guard_lines().empty() && !m_selections.primary().has_selection()) {
      const std::size_t after = m_selections.primary().caret.line;
      const int direction = after > line_before ? 1 : after < line_before ? -1 : 0;
      snap_off_guards(direction);
    }
  }
  return result;
}

// Moves the lines of every cursor one line up or down as one edit. Each cursor becomes a block of
// whole lines from its selection start to its end. The core computes one replacement, applied as a
// remove and then an insert. Every caret then shifts by one line, and the change is recorded and
// pushed to history.
std::uint8_t EditorState::move_line_blocks(bool up) {
  settle_cursors();
  std::vector<core::LineBlock> blocks;
  for (const Cursor& c : all_cursors()) {
    Pos start = c.anchor.value_or(c.caret);
    Pos end = c.caret;
    // Anchor and caret are ordered by offset, since a selection may run backwards.
    if (m_document.buffer().pos_to_offset(end) < m_document.buffer().pos_to_offset(start))
      std::swap(start, end);
    // A selection that ends at the start of a line leaves that line where it is.
    std::size_t last = end.line;
    if (end.col == 0 && last > start.line)
      --last;
    blocks.push_back({start.line, last});
  }
  std::sort(blocks.begin(), blocks.end(),
            [](const core::LineBlock& a, const core::LineBlock& b) { return a.first < b.first; });
  std::optional<core::LineSwap> swap = core::move_blocks_text(m_document.buffer(), blocks, up);
  // When the core gives no swap, nothing changes and the key is unhandled.
  if (!swap)
    return kNotHandled;
  // The primary cursor before the edit, kept for the undo step.
  const Cursor before = m_selections.primary();
  m_document.buffer().remove(swap->at, swap->at + core::count_chars(swap->removed));
  m_document.buffer().insert(swap->at, swap->inserted);
  // Every caret and anchor lies on a moved line or at the start of the line after a block;
  // settling clamps them into the text.
  const auto shift = [&](Pos p) { return Pos{up ? p.line - 1 : p.line + 1, p.col}; };
  const auto move = [&](Cursor& c) {
    c.caret = shift(c.caret);
    if (c.anchor)
      c.anchor = shift(*c.anchor);
  };
  m_selections.for_each(move);
  settle_cursors();
  EditDelta d{before, m_selections.primary(), std::move(swap->removed), std::move(swap->inserted),
              swap->at};
  // The edit is reported through record_change and pushed as one history step holding the primary
  // cursor before and after.
  record_change(d.at, d.removed, d.inserted);
  m_document.history().push(std::move(d));
  return kEdited;
}

std::uint8_t EditorState::undo_redo(bool redo) {
  const std::vector<EditDelta>& steps =
      redo ? m_document.history().redo_steps() : m_document.history().undo_steps();
  if (steps.empty())
    return kNotHandled;
  // The step is copied before the history runs undo or redo, which change the vector that `steps`
  // refers to.
  const EditDelta step = steps.back();
  // The history changes the text itself; what changed is the step, forwards or backwards.
  edit_primary(
      [&]() -> std::optional<EditDelta> {
        if (redo) {
          m_document.history().redo(m_document.buffer(), m_selections.primary());
          return step;
        }
        m_document.history().undo(m_document.buffer(), m_selections.primary());
        // For undo, the reported change is the step reversed: the cursors are swapped and removed
        // and inserted are exchanged, at the same offset.
        return EditDelta{step.cursor_after, step.cursor_before, step.inserted, step.removed,
                         step.at};
      },
      false);
  return kEdited;
}

// Only printable input is taken: any C0 control, DEL or C1 control makes the whole input
// unhandled.
std::uint8_t EditorState::text_input(const KeyEvent& event) {
  if (!event.text || event.text->empty())
    return kNotHandled;
  const std::u32string chars = platform::unicode::to_utf32(*event.text);
  for (char32_t c : chars)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return kNotHandled;
  // The line and paragraph separators pass the control filter; one line stays one line.
  const std::string text =
      m_options.single_line ? detail::breaks_to_spaces(*event.text) : *event.text;

  // Auto pairs apply only to one character typed by one cursor with no selection, in a multi-line
  // editor with the option on.
  if (m_options.auto_pairs && !m_options.single_line && m_selections.extras().empty() &&
      !m_selections.primary().has_selection() && chars.size() == 1) {
    const char32_t c = chars[0];
    const std::size_t o = m_document.buffer().pos_to_offset(m_selections.primary().caret);
    const std::optional<char32_t> next = m_document.buffer().char_at(o);
    const std::optional<char32_t> prev = o > 0 ? m_document.buffer().char_at(o - 1) : std::nullopt;
    // Typing a closer right before the same character steps over it. For example, ')' with ')'
    // next only moves the caret right.
    if (is_closer(c) && next == c) {
      m_selections.primary().move_right(m_document.buffer(), Extend::No);
      return kHandled;
    }
    std::optional<char32_t> closer = closer_of(c);
    // A quote pairs with itself unless the previous character is a word character other than
    // underscore.
    if (!closer && is_quote(c) && (!prev || !is_alphanumeric(*prev)))
      closer = c;
    // The pair is inserted only at the end of the text or before a non-word character, and the
    // caret lands between the two. For example, '(' typed before a space gives "(|)".
    if (closer && (!next || !core::is_word_char(*next))) {
      const Cursor before = m_selections.primary();
      std::string pair;
      platform::unicode::append_utf8(pair, c);
      platform::unicode::append_utf8(pair, *closer);
      edit_primary([&] {
        m_document.buffer().insert(o, pair);
        m_selections.primary().anchor.reset();
        m_selections.primary().caret = m_document.buffer().offset_to_pos(o + 1);
        m_selections.primary().preferred_col = m_selections.primary().caret.col;
        return std::optional(EditDelta{before, m_selections.primary(), "", pair, o});
      });
      return kEdited;
    }
  }
  // A single cursor's typing is applied with Coalesce::Yes; with several cursors, Coalesce::No.
  const Coalesce coalesce = m_selections.extras().empty() ? Coalesce::Yes : Coalesce::No;
  apply_edit_all(
      [&](Buffer& b, Cursor& c) { return std::optional(core::replace_selection(b, c, text)); },
      coalesce);
  return kEdited;
}

} // namespace tavok_widget_text_editor
