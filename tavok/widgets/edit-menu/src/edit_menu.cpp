/*
 * Builds the nine-row edit context menu from a snapshot of editor flags and turns a chosen row
 * back into an editor operation. EditFlags captures selection, undo and redo history, paste
 * availability, text presence and masking. entries() expands those flags into labelled rows with a
 * parallel action list, and the step and action-at helpers rebuild that list on every call to
 * answer keyboard navigation and picks. apply() runs an action by replaying the matching Ctrl
 * shortcut or the Delete key through the editor's own key handling, so the menu shares the
 * editor's clipboard and undo behaviour.
 */
#include "tavok_widget_edit_menu/edit_menu.h"

#include "platform/unicode/utf8.h"

namespace tavok_widget_edit_menu {

namespace ed = tavok_widget_text_editor;
using tavok_widget_context_menu::ContextMenuItem;

EditFlags EditFlags::from_editor(const ed::EditorState& editor, bool masked) {
  // Assumes paste is possible; callers that know the clipboard is empty use from_editor_with_paste
  // instead.
  return from_editor_with_paste(editor, masked, true);
}

EditFlags EditFlags::from_editor_with_paste(const ed::EditorState& editor, bool masked,
                                            bool can_paste) {
  // Undo and redo are enabled whenever their step lists are non-empty.
  return {.has_selection = editor.has_selection(),
          .can_undo = !editor.undo().undo_steps().empty(),
          .can_redo = !editor.undo().redo_steps().empty(),
          .can_paste = can_paste,
          .has_text = !editor.is_empty(),
          .masked = masked};
}

namespace {

ContextMenuItem item(const char* label, const char* glyph, const char* shortcut, bool enabled,
                     bool destructive = false) {
  ContextMenuItem i;
  i.label = label;
  i.glyph = std::string(glyph);
  i.shortcut = std::string(shortcut);
  i.enabled = enabled;
  i.destructive = destructive;
  return i;
}

ContextMenuItem separator() {
  ContextMenuItem i;
  i.enabled = false;
  i.separator = true;
  return i;
}

} // namespace

Entries entries(const EditFlags& f) {
  // Cut and copy need a selection and are withheld from masked fields, while Delete on a selection
  // still works there.
  const bool clip = f.has_selection && !f.masked;
  Entries e;
  e.items = {
      item("Deshacer", "↩", "Ctrl+Z", f.can_undo),
      item("Rehacer", "↪", "Ctrl+Y", f.can_redo),
      separator(),
      item("Cortar", "✂", "Ctrl+X", clip),
      item("Copiar", "⧉", "Ctrl+C", clip),
      item("Pegar", "⎘", "Ctrl+V", f.can_paste),
      item("Eliminar", "✗", "Supr", f.has_selection, true),
      separator(),
      item("Seleccionar todo", "❐", "Ctrl+A", f.has_text),
  };
  // Parallel to items by index; the entries at separator positions are never returned because
  // edit_menu_action_at rejects separators first.
  e.actions = {EditAction::Undo,   EditAction::Redo,      EditAction::SelectAll,
               EditAction::Cut,    EditAction::Copy,      EditAction::Paste,
               EditAction::Delete, EditAction::SelectAll, EditAction::SelectAll};
  return e;
}

std::vector<ContextMenuItem> edit_menu_items(const EditFlags& flags) {
  return entries(flags).items;
}

// Returns the next enabled, non-separator row after current in direction, wrapping at both ends,
// or -1 when none qualifies. For example, with every row enabled, current 1 and direction 1 first
// land on row 2, a separator, so the result is 3.
int edit_menu_step(const EditFlags& flags, int current, int direction) {
  const Entries e = entries(flags);
  const int n = static_cast<int>(e.items.size());
  if (n == 0)
    return -1;
  // Starting one step outside the list makes the first move land on row 0 going forward or on row
  // n-1 going backward.
  int i = current == -1 ? (direction < 0 ? n : -1) : current;
  // At most n moves, so a lone enabled row is found again from itself and an all-disabled menu
  // ends instead of looping.
  for (int k = 0; k < n; ++k) {
    i += direction;
    if (i < 0)
      i = n - 1;
    else if (i >= n)
      i = 0;
    const ContextMenuItem& it = e.items[static_cast<std::size_t>(i)];
    if (!it.separator && it.enabled)
      return i;
  }
  return -1;
}

// Rejects out-of-range, separator and disabled rows, so a stale index never yields an action.
std::optional<EditAction> edit_menu_action_at(const EditFlags& flags, std::size_t index) {
  const Entries e = entries(flags);
  if (index >= e.items.size() || e.items[index].separator || !e.items[index].enabled)
    return std::nullopt;
  return e.actions[index];
}

// Builds a Ctrl-modified key whose key and text are both the UTF-8 form of c, the shape the
// editor's shortcut handling receives.
tavok_entrada::KeyEvent ctrl_char(char32_t c) {
  std::string s;
  platform::unicode::append_utf8(s, c);
  tavok_entrada::KeyEvent e;
  e.key = s;
  e.text = s;
  e.modifiers.ctrl = true;
  return e;
}

std::uint8_t apply(ed::EditorState& editor, EditAction action,
                   tavok_widget_text_editor_core::Clipboard& clipboard) {
  switch (action) {
  case EditAction::Undo:
    return editor.apply_key_with_clipboard(ctrl_char(U'z'), clipboard);
  case EditAction::Redo:
    return editor.apply_key_with_clipboard(ctrl_char(U'y'), clipboard);
  case EditAction::Cut:
    return editor.apply_key_with_clipboard(ctrl_char(U'x'), clipboard);
  case EditAction::Copy:
    return editor.apply_key_with_clipboard(ctrl_char(U'c'), clipboard);
  case EditAction::Paste:
    return editor.apply_key_with_clipboard(ctrl_char(U'v'), clipboard);
  case EditAction::Delete: {
    tavok_entrada::KeyEvent del;
    del.key = tavok_entrada::NamedKey::Delete;
    return editor.apply_key_with_clipboard(del, clipboard);
  }
  // Select all skips key handling and always reports handled, even on empty text.
  case EditAction::SelectAll:
    editor.select_all();
    return ed::kHandled;
  }
  // Reached only for an action value that matches no case.
  return ed::kNotHandled;
}

} // namespace tavok_widget_edit_menu
