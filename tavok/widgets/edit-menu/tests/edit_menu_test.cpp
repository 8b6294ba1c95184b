/*
 * Checks the edit menu's rows, how the editor's state enables them, keyboard stepping, the
 * replayed editing keys, and the context-menu spec built around them. The tests use a real
 * single-line editor and an in-memory clipboard.
 */
#include "tavok_widget_edit_menu/edit_menu.h"

#include <tavok_widget_testkit/laid_out.h>

#include <gtest/gtest.h>

namespace tavok_widget_edit_menu {
namespace {

namespace ed = tavok_widget_text_editor;
using tavok_widget_text_editor_core::MemClipboard;

// Single-line, so pasted newlines are flattened, as the paste test expects.
ed::EditorState field_with(const char* text) {
  ed::EditorOptions o;
  o.single_line = true;
  ed::EditorState s = ed::EditorState::with_options(o);
  s.set_text(text);
  return s;
}

// Flattens the menu to its enabled bits in row order for compact comparison.
std::vector<bool> enabled(const EditFlags& f) {
  std::vector<bool> out;
  for (const auto& i : edit_menu_items(f))
    out.push_back(i.enabled);
  return out;
}

TEST(EditMenu, EntriesAsGiven) {
  const Entries e = entries({.has_selection = true,
                             .can_undo = true,
                             .can_redo = true,
                             .can_paste = true,
                             .has_text = true});
  // Separator rows carry no label, glyph or shortcut, hence the empty strings at rows 2 and 7.
  const char* labels[] = {"Deshacer", "Rehacer",  "", "Cortar",          "Copiar",
                          "Pegar",    "Eliminar", "", "Seleccionar todo"};
  const char* glyphs[] = {"↩", "↪", "", "✂", "⧉", "⎘", "✗", "", "❐"};
  const char* keys[] = {"Ctrl+Z", "Ctrl+Y", "", "Ctrl+X", "Ctrl+C", "Ctrl+V", "Supr", "", "Ctrl+A"};
  ASSERT_EQ(e.items.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    const auto& it = e.items[i];
    const bool sep = i == 2 || i == 7;
    EXPECT_EQ(it.separator, sep) << i;
    EXPECT_EQ(it.label, labels[i]) << i;
    EXPECT_EQ(it.glyph.value_or(""), glyphs[i]) << i;
    EXPECT_EQ(it.shortcut.value_or(""), keys[i]) << i;
    // Only Eliminar, row 6, is marked destructive.
    EXPECT_EQ(it.destructive, i == 6) << i;
    EXPECT_FALSE(it.checked.has_value());
    EXPECT_TRUE(it.submenu.empty());
  }
  EXPECT_EQ(e.actions[3], EditAction::Cut);
  EXPECT_EQ(e.actions[2], EditAction::SelectAll);
}

TEST(EditMenu, FlagsFromTheEditor) {
  ed::EditorState s = field_with("");
  const EditFlags empty = EditFlags::from_editor(s, false);
  // An empty field with no history enables only Pegar, row 5, because from_editor assumes paste is
  // possible.
  EXPECT_EQ(enabled(empty), (std::vector<bool>{0, 0, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(edit_menu_step(empty, -1, 1), 5);
  // Backward from -1 starts past the end and walks through 8, 7 and 6 before reaching 5.
  EXPECT_EQ(edit_menu_step(empty, -1, -1), 5);
  // From the only enabled row, the walk wraps all the way round and returns to it.
  EXPECT_EQ(edit_menu_step(empty, 5, 1), 5);
  EXPECT_EQ(EditFlags::from_editor_with_paste(s, false, false).can_paste, false);
  // Default flags leave every row disabled, so there is nothing to step to.
  EXPECT_EQ(edit_menu_step(EditFlags{}, -1, 1), -1);

  s.set_text("secreto");
  s.select_all();
  const EditFlags masked = EditFlags::from_editor(s, true);
  // Masked with a full selection, cut and copy stay off while paste, delete and select all remain;
  // the test also expects no undo step after set_text.
  EXPECT_EQ(enabled(masked), (std::vector<bool>{0, 0, 0, 0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(edit_menu_action_at(masked, 3), std::nullopt); // disabled
  EXPECT_EQ(edit_menu_action_at(masked, 6), EditAction::Delete);
  // Both separators, and the index one past the end, yield nothing.
  for (std::size_t i : {2u, 7u, 9u})
    EXPECT_EQ(edit_menu_action_at(masked, i), std::nullopt) << i;
}

TEST(EditMenu, KeyboardSteps) {
  const EditFlags all{.has_selection = true,
                      .can_undo = true,
                      .can_redo = true,
                      .can_paste = true,
                      .has_text = true};
  // Backward from the first row wraps to the last.
  EXPECT_EQ(edit_menu_step(all, 0, -1), 8);
  EXPECT_EQ(edit_menu_step(all, 8, 1), 0);
  EXPECT_EQ(edit_menu_step(all, 1, 1), 3); // over the separator
  EditFlags no_select = all;
  no_select.has_text = false;
  EXPECT_EQ(edit_menu_step(no_select, 0, -1), 6);
  const EditFlags only_select{.has_text = true};
  EXPECT_EQ(edit_menu_step(only_select, -1, 1), 8);
  // The sole enabled row is found again after a full lap.
  EXPECT_EQ(edit_menu_step(only_select, 8, 1), 8);
}

TEST(EditMenu, ActionsReplayTheKeys) {
  ed::EditorState s = field_with("");
  MemClipboard clip;
  // The clipboard is still empty, so paste does nothing.
  EXPECT_EQ(apply(s, EditAction::Paste, clip), ed::kNotHandled);
  EXPECT_EQ(apply(s, EditAction::SelectAll, clip), ed::kHandled);
  // Select all on empty text reports handled yet creates no selection.
  EXPECT_FALSE(s.has_selection());
  clip.set("uno\ndos");
  EXPECT_EQ(apply(s, EditAction::Paste, clip), ed::kEdited);
  // The single-line field turns the pasted newline into a space.
  EXPECT_EQ(s.text(), "uno dos");
  EXPECT_EQ(apply(s, EditAction::Undo, clip), ed::kEdited);
  EXPECT_EQ(s.text(), "");
  EXPECT_EQ(apply(s, EditAction::Redo, clip), ed::kEdited);
  apply(s, EditAction::SelectAll, clip);
  // Copy changes no text, so it reports handled rather than edited; the cut that follows both
  // edits the text and leaves the clipboard holding it.
  EXPECT_EQ(apply(s, EditAction::Copy, clip), ed::kHandled);
  EXPECT_EQ(apply(s, EditAction::Cut, clip), ed::kEdited);
  EXPECT_EQ(clip.get(), "uno dos");
  EXPECT_EQ(s.text(), "");
  s.set_text("ab");
  s.set_caret_at(0, 0);
  // With the caret before 'a', the forward Delete key removes it.
  EXPECT_EQ(apply(s, EditAction::Delete, clip), ed::kEdited);
  EXPECT_EQ(s.text(), "b");
  const tavok_entrada::KeyEvent k = ctrl_char(U'z');
  EXPECT_EQ(k.key, tavok_entrada::Key(std::string("z")));
  EXPECT_EQ(k.text, "z");
  EXPECT_EQ(k.modifiers, (tavok_entrada::Modifiers{.ctrl = true}));
  // A built key event is a fresh press, not a repeat.
  EXPECT_FALSE(k.repeat);
}

TEST(EditMenu, ContextMenuSpecAndPicks) {
  const tavok_theme::Theme theme;
  const EditFlags flags{.can_paste = true};
  // The mapper turns each action into its integer value, so picks can be compared as ints.
  const auto spec = edit_context_menu<int>(40, 50, 1120, 720, theme, flags, -1,
                                           [](EditAction a) { return static_cast<int>(a); });
  EXPECT_EQ(spec.title, "Edición");
  EXPECT_EQ(spec.items.size(), 9u);
  EXPECT_EQ(spec.anchor_x, 40);
  EXPECT_EQ(spec.window_h, 720);
  EXPECT_EQ(spec.highlighted, tavok_widget_context_menu::kNone);
  EXPECT_EQ(spec.close_msg, -1);
  // Row 5, Pegar, gives the same value the click on Pegar produces below; an index far past the
  // rows still produces a message.
  EXPECT_EQ((*spec.on_pick)(5), 4);
  EXPECT_EQ((*spec.on_pick)(99), 6);
  EXPECT_EQ(spec.palette.menu_radius, 10);
  EXPECT_EQ(spec.palette.bg, theme.bg_panel);
  // Shown through the context menu, a click on "Pegar" sends the paste action.
  const tavok_widget_testkit::LaidOut lo(tavok_widget_context_menu::context_menu_view_ex(spec, {}),
                                         1120, 720);
  ASSERT_TRUE(lo.ok);
  const auto row = lo.with_text("Pegar");
  ASSERT_TRUE(row);
  const auto r = lo.rect(*row);
  // A click just inside the row's left edge, at mid-height, picks that row.
  EXPECT_EQ(lo.click<int>(r.x + 2, r.y + r.h / 2), 4);
}

} // namespace
} // namespace tavok_widget_edit_menu
