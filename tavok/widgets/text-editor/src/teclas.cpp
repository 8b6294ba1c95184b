// The key map: named keys, Ctrl combinations and text input, with auto pairs.

#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "texto.h"

#include "platform/unicode/utf8.h"

#include <algorithm>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;
using core::Coalesce;
using core::Extend;
using tavok_entrada::KeyEvent;
using tavok_entrada::NamedKey;

namespace {

// Word characters minus the underscore. Quote pairing asks this about the previous character; for
// the next character the underscore is checked separately.
bool es_alfanumerico(char32_t c) {
  return c != U'_' && core::is_word_char(c);
}

// Only brackets have a distinct closer; quotes close themselves, and text_input handles that case.
std::optional<char32_t> cierre_de(char32_t c) {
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

// Includes the quotes, so typing a quote right before the same quote steps over it.
bool es_cierre(char32_t c) {
  return c == U')' || c == U']' || c == U'}' || c == U'"' || c == U'\'' || c == U'`';
}

bool es_comilla(char32_t c) {
  return c == U'"' || c == U'\'' || c == U'`';
}

} // namespace

// Runs the same key handling with core::NullClipboard in place of a real clipboard.
std::uint8_t EditorState::apply_key(const KeyEvent& event) {
  core::NullClipboard none;
  return apply_key_with_clipboard(event, none);
}

std::uint8_t EditorState::apply_key_with_clipboard(const KeyEvent& event, Clipboard& clipboard) {
  // Released keys are ignored; only presses and any other states reach dispatch.
  if (event.state == tavok_entrada::KeyState::Released)
    return kNoManejado;
  const std::size_t line_before = m_cursor.caret.line;
  const std::uint8_t result = dispatch_key(event, clipboard);
  // Only edits bump the revision; plain moves and other handled keys only mark the state touched.
  if (result == kEditado)
    ++m_revision;
  if (result == kEditado || result == kManejado) {
    m_touched = true;
    settle_cursors();
    if (!m_guard_lines.empty() && !m_cursor.has_selection()) {
      const std::size_t after = m_cursor.caret.line;
      const int direction = after > line_before ? 1 : after < line_before ? -1 : 0;
      snap_off_guards(direction);
    }
  }
  return result;
}

std::uint8_t EditorState::dispatch_key(const KeyEvent& event, Clipboard& clipboard) {
  // Meta counts as Ctrl.
  const bool ctrl = event.modifiers.ctrl || event.modifiers.meta;
  if (const auto* named = std::get_if<NamedKey>(&event.key)) {
    if (*named == NamedKey::Escape) {
      // Escape with no extra cursors is reported unhandled; otherwise it removes all extra
      // cursors.
      if (m_extra.empty())
        return kNoManejado;
      m_extra.clear();
      return kManejado;
    }
    return named_key(*named, event);
  }
  // Text with Ctrl goes to the shortcut table; all other text goes to text_input.
  if (const auto* text = std::get_if<std::string>(&event.key); text && ctrl)
    return ctrl_char(*text, event, clipboard);
  return text_input(event);
}

// The same move is applied to the primary and every extra cursor. dedupe_cursors then collapses
// cursors that landed on one place, and the result is always kManejado.
std::uint8_t EditorState::motion(const std::function<void(Cursor&)>& move) {
  move(m_cursor);
  for (Cursor& c : m_extra)
    move(c);
  dedupe_cursors();
  return kManejado;
}

std::uint8_t EditorState::named_key(NamedKey key, const KeyEvent& event) {
  const bool ctrl = event.modifiers.ctrl || event.modifiers.meta;
  const bool alt = event.modifiers.alt;
  const Extend ext = event.modifiers.shift ? Extend::Yes : Extend::No;
  const Buffer& b = m_buffer;
  // Reports kEditado only if some cursor's text actually changed.
  const auto edit = [&](const Op& op, Grouping grouping = Grouping::BySelection) {
    return apply_edit_all(op, Coalesce::No, grouping) ? kEditado : kNoManejado;
  };
  switch (key) {
  // Enter reports kEditado without checking what apply_edit_all returned; a single-line editor
  // leaves Enter unhandled.
  case NamedKey::Enter:
    if (m_options.single_line)
      return kNoManejado;
    apply_edit_all(
        [](Buffer& buf, Cursor& c) {
          return std::optional(core::insert_newline_auto_indent(buf, c));
        },
        Coalesce::No);
    return kEditado;
  case NamedKey::Backspace:
    if (ctrl)
      return edit([](Buffer& buf, Cursor& c) { return core::delete_word_backward(buf, c); });
    return edit([](Buffer& buf, Cursor& c) { return core::delete_backward(buf, c); });
  case NamedKey::Delete:
    if (ctrl)
      return edit([](Buffer& buf, Cursor& c) { return core::delete_word_forward(buf, c); });
    return edit([](Buffer& buf, Cursor& c) { return core::delete_forward(buf, c); });
  case NamedKey::Tab: {
    const auto spaces = m_options.use_spaces ? core::UseSpaces::Yes : core::UseSpaces::No;
    const std::size_t width = m_options.indent_width;
    // Shift+Tab dedents each group of overlapping lines once. Plain Tab indents per line group
    // only where a selection spans several lines; otherwise each caret inserts on its own.
    if (event.modifiers.shift)
      return edit([=](Buffer& buf, Cursor& c) { return core::dedent(buf, c, spaces, width); },
                  Grouping::ByLine);
    return edit(
        [=](Buffer& buf, Cursor& c) {
          return std::optional(core::indent_or_insert_tab(buf, c, spaces, width));
        },
        Grouping::ByLineWhenSeveral);
  }
  case NamedKey::Home:
    if (ctrl)
      return motion([&](Cursor& c) {
        // When extending, an existing anchor is kept, so the selection start stays put while the
        // caret jumps to the start of the text.
        if (ext == Extend::Yes) {
          if (!c.anchor)
            c.anchor = c.caret;
        } else {
          c.anchor.reset();
        }
        c.caret = Pos{0, 0};
        c.preferred_col = 0;
      });
    // borde_de_renglon gets the first try; when it reports handled, the plain motion is skipped.
    // mover_renglones does the same for the Page and arrow keys.
    if (borde_de_renglon(true, ext))
      return kManejado;
    return motion([&](Cursor& c) { c.move_home(b, ext); });
  case NamedKey::End:
    if (ctrl)
      return motion([&](Cursor& c) { c.move_doc_end(b, ext); });
    if (borde_de_renglon(false, ext))
      return kManejado;
    return motion([&](Cursor& c) { c.move_end(b, ext); });
  case NamedKey::PageUp:
  case NamedKey::PageDown: {
    const bool up = key == NamedKey::PageUp;
    // Made signed so PageUp can pass a negative count.
    const auto page = static_cast<std::ptrdiff_t>(m_options.page_lines);
    if (mover_renglones(up ? -page : page, ext))
      return kManejado;
    return motion([&](Cursor& c) {
      if (up)
        c.move_page_up(b, m_options.page_lines, ext);
      else
        c.move_page_down(b, m_options.page_lines, ext);
    });
  }
  case NamedKey::Up:
  case NamedKey::Down: {
    const bool up = key == NamedKey::Up;
    // Ctrl+Alt+Up/Down adds a cursor on the neighbouring line at the primary cursor's preferred
    // column. On the first or last line it is unhandled.
    if (ctrl && alt) {
      const Pos caret = m_cursor.caret;
      if (up ? caret.line == 0 : caret.line + 1 >= b.len_lines())
        return kNoManejado;
      add_cursor_at(up ? caret.line - 1 : caret.line + 1, m_cursor.preferred_col);
      return kManejado;
    }
    // Alt alone moves the lines under the cursors.
    if (alt && !ctrl)
      return move_line_blocks(up);
    if (mover_renglones(up ? -1 : 1, ext))
      return kManejado;
    return motion([&](Cursor& c) {
      if (up)
        c.move_up(b, ext);
      else
        c.move_down(b, ext);
    });
  }
  case NamedKey::Left:
    return motion([&](Cursor& c) { ctrl ? c.move_word_left(b, ext) : c.move_left(b, ext); });
  case NamedKey::Right:
    return motion([&](Cursor& c) { ctrl ? c.move_word_right(b, ext) : c.move_right(b, ext); });
  case NamedKey::Space:
  case NamedKey::Insert:
  default:
    // Space, Insert and unlisted keys are typed as text unless Ctrl is held.
    if (ctrl)
      return kNoManejado;
    return text_input(event);
  }
}

std::uint8_t EditorState::move_line_blocks(bool up) {
  settle_cursors();
  std::vector<core::LineBlock> blocks;
  for (const Cursor& c : all_cursors()) {
    Pos start = c.anchor.value_or(c.caret);
    Pos end = c.caret;
    // The anchor may come after the caret, so the offsets decide which end is the start.
    if (m_buffer.pos_to_offset(end) < m_buffer.pos_to_offset(start))
      std::swap(start, end);
    // A selection that ends at the start of a line leaves that line where it is.
    std::size_t last = end.line;
    if (end.col == 0 && last > start.line)
      --last;
    blocks.push_back({start.line, last});
  }
  std::sort(blocks.begin(), blocks.end(),
            [](const core::LineBlock& a, const core::LineBlock& b) { return a.first < b.first; });
  std::optional<core::LineSwap> swap = core::move_blocks_text(m_buffer, blocks, up);
  if (!swap)
    return kNoManejado;
  // The cursor before the move goes into the undo delta.
  const Cursor before = m_cursor;
  // The buffer's remove takes a char range, so the removed text is measured in chars, not bytes.
  m_buffer.remove(swap->at, swap->at + core::count_chars(swap->removed));
  m_buffer.insert(swap->at, swap->inserted);
  // Every caret and anchor lies on a moved line or at the start of the line after a block;
  // settling clamps them into the text.
  const auto shift = [&](Pos p) { return Pos{up ? p.line - 1 : p.line + 1, p.col}; };
  const auto move = [&](Cursor& c) {
    c.caret = shift(c.caret);
    if (c.anchor)
      c.anchor = shift(*c.anchor);
  };
  move(m_cursor);
  for (Cursor& c : m_extra)
    move(c);
  settle_cursors();
  // The delta is recorded and pushed to the history directly, because the buffer was changed
  // outside editar_primario.
  EditDelta d{before, m_cursor, std::move(swap->removed), std::move(swap->inserted), swap->at};
  anotar_cambio(d.at, d.removed, d.inserted);
  m_undo.push(std::move(d));
  return kEditado;
}

std::uint8_t EditorState::undo_redo(bool redo) {
  const std::vector<EditDelta>& steps = redo ? m_undo.redo_steps() : m_undo.undo_steps();
  if (steps.empty())
    return kNoManejado;
  // A copy is taken because the history rewrites these steps during undo and redo.
  const EditDelta step = steps.back();
  // The history changes the text itself; what changed is the step, forwards or backwards.
  editar_primario(
      [&]() -> std::optional<EditDelta> {
        if (redo) {
          m_undo.redo(m_buffer, m_cursor);
          return step;
        }
        m_undo.undo(m_buffer, m_cursor);
        // Undo is reported as the reverse edit: cursors swapped, and inserted and removed swapped,
        // so the row view sees the text going back.
        return EditDelta{step.cursor_after, step.cursor_before, step.inserted, step.removed,
                         step.at};
      },
      false);
  return kEditado;
}

std::uint8_t EditorState::ctrl_char(std::string_view key, const KeyEvent& event,
                                    Clipboard& clipboard) {
  // Only single-character keys are shortcuts. Capitals are folded, so Ctrl+Shift+Z arriving as 'Z'
  // still matches 'z'.
  if (key.size() != 1)
    return kNoManejado;
  char c = key[0];
  if (c >= 'A' && c <= 'Z')
    c = static_cast<char>(c - 'A' + 'a');
  switch (c) {
  case 'a':
    // Ctrl+Alt+A is left unhandled for others to use.
    if (event.modifiers.alt)
      return kNoManejado;
    select_all();
    return kManejado;
  case 'c':
    // Copy with no selection is unhandled, and the clipboard is left alone.
    if (const auto text = selected_text()) {
      clipboard.set(*text);
      return kManejado;
    }
    return kNoManejado;
  case 'd':
    // A single-line editor holds one line.
    if (m_options.single_line)
      return kNoManejado;
    // Duplication runs once per group of overlapping lines.
    return apply_edit_all(
               [](Buffer& b, Cursor& cur) { return std::optional(core::duplicate_line(b, cur)); },
               Coalesce::No, Grouping::ByLine)
               ? kEditado
               : kNoManejado;
  case 'v': {
    std::optional<std::string> text = clipboard.get();
    // An empty or unavailable clipboard leaves paste unhandled.
    if (!text || text->empty())
      return kNoManejado;
    if (m_options.single_line)
      *text = detail::saltos_a_espacios(*text);
    editar_primario(
        [&] { return std::optional(core::replace_selection(m_buffer, m_cursor, *text)); });
    return kEditado;
  }
  case 'x': {
    const auto text = selected_text();
    if (!text)
      return kNoManejado;
    // Cut copies first and then removes the selection as one edit.
    clipboard.set(*text);
    editar_primario([&] { return std::optional(core::replace_selection(m_buffer, m_cursor, "")); });
    return kEditado;
  }
  case 'y':
    return undo_redo(true);
  case 'z':
    // Ctrl+Z undoes; with Shift it redoes, like Ctrl+Y.
    return undo_redo(event.modifiers.shift);
  case '/': {
    const std::string_view prefix = m_options.comment_prefix;
    // The comment toggle runs once per group of overlapping lines, using comment_prefix.
    return apply_edit_all(
               [prefix](Buffer& b, Cursor& cur) {
                 return core::toggle_line_comment(b, cur, prefix);
               },
               Coalesce::No, Grouping::ByLine)
               ? kEditado
               : kNoManejado;
  }
  default:
    return kNoManejado;
  }
}

std::uint8_t EditorState::text_input(const KeyEvent& event) {
  // Missing or empty text, or any C0 control, DEL or C1 character in it, rejects the whole input.
  if (!event.text || event.text->empty())
    return kNoManejado;
  const std::u32string chars = platform::unicode::to_utf32(*event.text);
  for (char32_t c : chars)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return kNoManejado;
  // The line and paragraph separators pass the control filter; one line stays one line.
  const std::string text =
      m_options.single_line ? detail::saltos_a_espacios(*event.text) : *event.text;

  // Auto pairs apply only when typing one character at a single caret with no selection in a
  // multi-line editor.
  if (m_options.auto_pairs && !m_options.single_line && m_extra.empty() &&
      !m_cursor.has_selection() && chars.size() == 1) {
    const char32_t c = chars[0];
    // o is a character offset, so o + 1 below is just past the typed opener.
    const std::size_t o = m_buffer.pos_to_offset(m_cursor.caret);
    const std::optional<char32_t> next = m_buffer.char_at(o);
    const std::optional<char32_t> prev = o > 0 ? m_buffer.char_at(o - 1) : std::nullopt;
    // A closer typed in front of the same character steps over it: typing ")" before ")" moves
    // right without inserting.
    if (es_cierre(c) && next == c) {
      m_cursor.move_right(m_buffer, Extend::No);
      return kManejado;
    }
    std::optional<char32_t> closer = cierre_de(c);
    // A quote is paired only when no letter or digit comes before it, so typing ' after the n in
    // "don" inserts a single quote.
    if (!closer && es_comilla(c) && (!prev || !es_alfanumerico(*prev)))
      closer = c;
    // No pair goes in front of a word character or underscore: typing ( before "foo" inserts only
    // the opener.
    if (closer && (!next || !(es_alfanumerico(*next) || *next == U'_'))) {
      const Cursor before = m_cursor;
      std::string pair;
      platform::unicode::append_utf8(pair, c);
      platform::unicode::append_utf8(pair, *closer);
      editar_primario([&] {
        m_buffer.insert(o, pair);
        m_cursor.anchor.reset();
        m_cursor.caret = m_buffer.offset_to_pos(o + 1);
        m_cursor.preferred_col = m_cursor.caret.col;
        return std::optional(EditDelta{before, m_cursor, "", pair, o});
      });
      return kEditado;
    }
  }
  // Typing at a single caret joins the previous undo step; with several cursors each keystroke
  // stays its own step.
  const Coalesce coalesce = m_extra.empty() ? Coalesce::Yes : Coalesce::No;
  apply_edit_all(
      [&](Buffer& b, Cursor& c) { return std::optional(core::replace_selection(b, c, text)); },
      coalesce);
  return kEditado;
}

} // namespace tavok_widget_text_editor
