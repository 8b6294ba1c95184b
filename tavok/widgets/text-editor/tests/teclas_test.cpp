/*
 * Checks how EditorState turns key events into edits, motions and clipboard actions. A
 * parameterised table gives, per case, the marked text before, one key event, the expected result
 * and the marked text after, with a clipboard holding "pegado". Further tests cover single-line
 * paste, undo coalescing, copy and cut, guard lines, several cursors and set_text. Others cover
 * replacement and the edit handed to the parser. States are written and read with marcas::estado
 * and marcas::texto.
 */
#include "marcas.h"

#include "tavok_widget_text_editor/state.h"

#include <gtest/gtest.h>

namespace {

using namespace tavok_widget_text_editor;
using tavok_entrada::KeyEvent;
using tavok_entrada::KeyState;
using tavok_entrada::Modifiers;
using tavok_entrada::NamedKey;
using tavok_widget_text_editor_core::MemClipboard;

constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kMeta{.meta = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};

// Only Space carries text, so it types a space while every other named key carries none.
KeyEvent named(NamedKey k, Modifiers m = kNone) {
  KeyEvent e;
  e.key = k;
  e.modifiers = m;
  if (k == NamedKey::Space)
    e.text = " ";
  return e;
}
// The key name and the text are the same string.
KeyEvent chr(std::string key, Modifiers m = kNone) {
  KeyEvent e;
  e.key = key;
  e.text = std::move(key);
  e.modifiers = m;
  return e;
}

struct Caso {
  const char* nombre;
  const char* antes;
  KeyEvent tecla;
  std::uint8_t resultado;
  const char* despues;
  bool single_line = false;
};

class KeyMap : public testing::TestWithParam<Caso> {};

TEST_P(KeyMap, AppliesTheKey) {
  const Caso& c = GetParam();
  EditorOptions options;
  options.single_line = c.single_line;
  EditorState s = marcas::estado(c.antes, options);
  const std::uint64_t rev = s.revision();
  MemClipboard clip;
  clip.set("pegado");
  EXPECT_EQ(s.apply_key_with_clipboard(c.tecla, clip), c.resultado) << c.nombre;
  EXPECT_EQ(marcas::texto(s), c.despues) << c.nombre;
  // The revision rises by one exactly when the key reports an edit.
  EXPECT_EQ(s.revision(), rev + (c.resultado == kEditado ? 1 : 0)) << c.nombre;
}

KeyEvent released(KeyEvent e) {
  e.state = KeyState::Released;
  return e;
}

// Some cases show rules their names do not. Smart Home stops at the first non-blank column, and a
// Tab key event indents while a tab typed as text is refused like other control text. An opening
// bracket pairs at the end of a line but not before a letter or underscore, and a quote pairs only
// when it does not follow a letter. Typing a closer over the same closer moves past it without an
// edit, and single-line mode inserts no pair. With two cursors on one line, the later one shifts
// by the text typed before it.
const Caso kCasos[] = {
    {"released", "a|b", released(chr("x")), 2, "a|b"},
    {"escape_alone", "a|b", named(NamedKey::Escape), 2, "a|b"},
    {"escape_drops_extras", "a|b\nc|d", named(NamedKey::Escape, kShift), 1, "a|b\ncd"},
    {"enter_indents", "  ab|c", named(NamedKey::Enter), 0, "  ab\n  |c"},
    {"enter_single_line", "ab|c", named(NamedKey::Enter), 2, "ab|c", true},
    {"tab_single_line", "|ab", named(NamedKey::Tab), 0, "  |ab", true},
    {"shift_tab_dedent", "    |ab", named(NamedKey::Tab, kShift), 0, "  |ab"},
    {"shift_tab_nothing", "|ab", named(NamedKey::Tab, kShift), 2, "|ab"},
    {"backspace", "ab|c", named(NamedKey::Backspace), 0, "a|c"},
    {"backspace_at_start", "|abc", named(NamedKey::Backspace), 2, "|abc"},
    {"ctrl_backspace_word", "foo bar|", named(NamedKey::Backspace, kCtrl), 0, "foo |"},
    {"delete", "a|bc", named(NamedKey::Delete), 0, "a|c"},
    {"ctrl_delete_word", "|foo bar", named(NamedKey::Delete, kCtrl), 0, "|bar"},
    {"space_types", "a|b", named(NamedKey::Space), 0, "a |b"},
    {"ctrl_space", "a|b", named(NamedKey::Space, kCtrl), 2, "a|b"},
    {"insert_no_text", "a|b", named(NamedKey::Insert), 2, "a|b"},
    {"f5", "a|b", named(NamedKey::F5), 2, "a|b"},
    {"home_smart", "  ab|c", named(NamedKey::Home), 1, "  |abc"},
    {"shift_end", "a|bc\nd", named(NamedKey::End, kShift), 1, "a^bc|\nd"},
    {"ctrl_home", "ab\nc|d", named(NamedKey::Home, kCtrl), 1, "|ab\ncd"},
    {"ctrl_shift_home", "ab\nc|d", named(NamedKey::Home, kCtrlShift), 1, "|ab\nc^d"},
    {"meta_end", "a|b\ncd", named(NamedKey::End, kMeta), 1, "ab\ncd|"},
    {"up", "abc\nab|", named(NamedKey::Up), 1, "ab|c\nab"},
    {"down_last_line", "ab|", named(NamedKey::Down), 1, "ab|"},
    {"alt_up_moves_line", "a\nb|", named(NamedKey::Up, kAlt), 0, "b|\na"},
    {"alt_down_last_line", "a\nb|", named(NamedKey::Down, kAlt), 2, "a\nb|"},
    {"ctrl_alt_up_top", "a|b\nc", named(NamedKey::Up, kCtrlAlt), 2, "a|b\nc"},
    {"ctrl_alt_down_last", "a\nb|", named(NamedKey::Down, kCtrlAlt), 2, "a\nb|"},
    {"ctrl_alt_down_adds", "a|b\ncd", named(NamedKey::Down, kCtrlAlt), 1, "a|b\nc|d"},
    {"left_collapses_extras", "|a|b", named(NamedKey::Left), 1, "|ab"},
    {"ctrl_right_word", "|foo bar", named(NamedKey::Right, kCtrl), 1, "foo |bar"},
    {"ctrl_a", "a|b\ncd", chr("a", kCtrl), 1, "^ab\ncd|"},
    {"ctrl_alt_a", "a|b", chr("a", kCtrlAlt), 2, "a|b"},
    {"ctrl_upper_a", "a|b", chr("A", kCtrl), 1, "^ab|"},
    {"ctrl_c_no_selection", "a|b", chr("c", kCtrl), 2, "a|b"},
    {"ctrl_c_selection", "^ab|c", chr("c", kCtrl), 1, "^ab|c"},
    {"ctrl_x_selection", "^ab|c", chr("x", kCtrl), 0, "|c"},
    {"ctrl_x_no_selection", "ab|c", chr("x", kCtrl), 2, "ab|c"},
    {"ctrl_v", "a|b", chr("v", kCtrl), 0, "apegado|b"},
    {"ctrl_d", "a|b", chr("d", kCtrl), 0, "ab\na|b"},
    {"ctrl_slash", "a|b", chr("/", kCtrl), 0, "/|/ ab"},
    {"ctrl_z_nothing", "a|b", chr("z", kCtrl), 2, "a|b"},
    {"ctrl_y_nothing", "a|b", chr("y", kCtrl), 2, "a|b"},
    {"ctrl_unknown", "a|b", chr("q", kCtrl), 2, "a|b"},
    {"ctrl_long_key", "a|b", chr("ab", kCtrl), 2, "a|b"},
    {"typing", "a|b", chr("x"), 0, "ax|b"},
    {"typing_replaces_selection", "^ab|c", chr("x"), 0, "x|c"},
    {"tab_text_refused", "a|b", chr("\t"), 2, "a|b"},
    {"control_text_refused", "a|b", chr("x\x01"), 2, "a|b"},
    {"c1_text_refused", "a|b", chr("\xc2\x85"), 2, "a|b"},
    {"pair_at_end", "a |", chr("("), 0, "a (|)"},
    {"pair_before_letter", "|x", chr("("), 0, "(|x"},
    {"pair_before_underscore", "|_", chr("["), 0, "[|_"},
    {"closer_skips", "(|)", chr(")"), 1, "()|"},
    {"closer_plain", "a|", chr(")"), 0, "a)|"},
    {"quote_after_letter", "a|", chr("\""), 0, "a\"|"},
    {"quote_pair", "a |", chr("'"), 0, "a '|'"},
    {"quote_skips", "'|'", chr("'"), 1, "''|"},
    {"no_pair_single_line", "|", chr("("), 0, "(|", true},
    {"separator_typed_single_line", "a|", chr("\xe2\x80\xa8"), 0, "a |", true},
    {"no_pair_with_selection", "^a|", chr("("), 0, "(|"},
    {"multi_cursor_typing", "a|b\nc|d", chr("x"), 0, "ax|b\ncx|d"},
    {"multi_cursor_enter", "a|b\nc|d", named(NamedKey::Enter), 0, "a\n|b\nc\n|d"},
    {"multi_cursor_same_line", "|ab|cd", chr("xy"), 0, "xy|abxy|cd"},
    {"multi_cursor_backspace", "ab|cd|", named(NamedKey::Backspace), 0, "a|c|"},
};

// Each case's nombre becomes its test name, so names must stay unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, KeyMap, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(KeyMapPaste, SingleLineTurnsEveryBreakIntoASpace) {
  struct Paste {
    const char* clip;
    const char* result;
  };
  // The two-character break becomes two spaces and each other break becomes one, which leaves a
  // single line.
  const Paste cases[] = {
      {"a\r\nb", "a  b|"},
      {"a\nb\rc", "a b c|"},
      {"a\vb\fc", "a b c|"},
      {"a\xc2\x85"
       "b\xe2\x80\xa8"
       "c\xe2\x80\xa9",
       "a b c |"},
  };
  for (const Paste& p : cases) {
    EditorOptions options;
    options.single_line = true;
    EditorState s = marcas::estado("|", options);
    MemClipboard clip;
    clip.set(p.clip);
    EXPECT_EQ(s.apply_key_with_clipboard(chr("v", kCtrl), clip), kEditado);
    EXPECT_EQ(marcas::texto(s), p.result);
    EXPECT_EQ(s.line_count(), 1u);
  }
  EditorState s = marcas::estado("|");
  MemClipboard empty;
  // An empty clipboard gives nothing to paste, and apply_key without a clipboard does not handle a
  // paste either.
  EXPECT_EQ(s.apply_key_with_clipboard(chr("v", kCtrl), empty), kNoManejado);
  EXPECT_EQ(s.apply_key(chr("v", kCtrl)), kNoManejado);
}

TEST(KeyMapUndo, UndoRedoAndCoalescing) {
  EditorState s = marcas::estado("|");
  for (const char* c : {"a", "b", "c"})
    s.apply_key(chr(c));
  EXPECT_EQ(s.undo().undo_steps().size(), 1u); // typing coalesces
  const std::uint64_t rev = s.revision();
  EXPECT_EQ(s.apply_key(chr("z", kCtrl)), kEditado);
  EXPECT_EQ(marcas::texto(s), "|");
  // Ctrl+Shift+Z redoes. With nothing left to redo, Ctrl+Y is not handled and leaves the revision
  // alone.
  EXPECT_EQ(s.apply_key(chr("z", kCtrlShift)), kEditado);
  EXPECT_EQ(marcas::texto(s), "abc|");
  EXPECT_EQ(s.revision(), rev + 2);
  EXPECT_EQ(s.apply_key(chr("y", kCtrl)), kNoManejado);
  EXPECT_EQ(s.revision(), rev + 2);
}

TEST(KeyMapCopy, CutAndCopyReachTheClipboard) {
  EditorState s = marcas::estado("^ab|c");
  MemClipboard clip;
  // Copy is handled without an edit and puts the selection on the clipboard.
  EXPECT_EQ(s.apply_key_with_clipboard(chr("c", kCtrl), clip), kManejado);
  EXPECT_EQ(clip.get(), "ab");
  EXPECT_EQ(s.apply_key(chr("x", kCtrl)), kEditado); // the null clipboard still cuts
  EXPECT_EQ(marcas::texto(s), "|c");
  EXPECT_EQ(s.apply_key(chr("z", kCtrl)), kEditado);
  EXPECT_EQ(s.text(), "abc");
}

TEST(KeyMapGuards, MotionsLeaveGuardLines) {
  EditorState s = marcas::estado("a|\nb\nc\nd");
  // Guard lines come back sorted and without duplicates.
  s.set_guard_lines({2, 1, 1});
  EXPECT_EQ(s.guard_lines(), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(s.apply_key(named(NamedKey::Down)), kManejado);
  EXPECT_EQ(marcas::texto(s), "a\nb\nc\nd|");
  EXPECT_EQ(s.apply_key(named(NamedKey::Up)), kManejado);
  EXPECT_EQ(marcas::texto(s), "a|\nb\nc\nd");
  // No free line below the last guard: back the other way.
  EditorState t = marcas::estado("a\nb|\nc");
  t.set_guard_lines({1, 2});
  t.snap_off_guards(1);
  EXPECT_EQ(marcas::texto(t), "a|\nb\nc");
}

TEST(KeyMapCursors, EarlierEditsCarryLaterCarets) {
  // The lower cursor's newline pushes the upper-offset cursor to the next line, and a
  // deletion before a cursor on the same line pulls it back.
  EditorState s = marcas::estado("ab|cd|ef");
  EXPECT_EQ(s.apply_key(named(NamedKey::Enter)), kEditado);
  EXPECT_EQ(marcas::texto(s), "ab\n|cd\n|ef");
  EditorState t = marcas::estado("x|yz|w");
  // Both cursors delete a word forward: the primary deletes "yz" and the extra deletes "w". The
  // extra then sits on the primary's caret and is merged.
  t.apply_key(named(NamedKey::Delete, kCtrl));
  EXPECT_EQ(marcas::texto(t), "x|");
  EXPECT_EQ(t.extra_cursors().size(), 0u); // two cursors on one caret collapse
  // A paste of two lines by the primary cursor moves the extra cursor below it.
  EditorState u = marcas::estado("|a\nb|");
  MemClipboard clip;
  clip.set("1\n2\n");
  u.apply_key_with_clipboard(chr("v", kCtrl), clip);
  EXPECT_EQ(marcas::texto(u), "1\n2\n|a\nb|");
}

TEST(KeyMapState, SetTextAndSelection) {
  EditorState s = marcas::estado("^ab|c");
  s.add_cursor_at(0, 0);
  // set_text drops the selection and the undo history and puts the caret at the end of the new
  // text, (1, 1).
  s.set_text("xy\nz");
  EXPECT_FALSE(s.has_selection());
  EXPECT_EQ(s.cursor().caret, (Pos{1, 1}));
  EXPECT_TRUE(s.undo().undo_steps().empty());
  EXPECT_EQ(s.selected_text(), std::nullopt);
  EXPECT_EQ(s.line(1), "z");
  // line() answers nothing past the last line.
  EXPECT_EQ(s.line(2), std::nullopt);
  s.add_cursor_at(9, 9); // clamped to (1, 1): already the primary caret
  EXPECT_EQ(s.all_cursors().size(), 2u);
}

TEST(KeyMapFind, ReplaceNextAndAll) {
  EditorState s = marcas::estado("|a b a b a");
  const std::uint64_t rev = s.revision();
  // An empty pattern replaces nothing. Replacing the next match changes the first "a", and
  // replacing all changes the other two and returns their count. Each call that changed text adds
  // one revision and one parser edit, and the call with no match adds neither.
  EXPECT_FALSE(s.reemplazar_siguiente({""}, "x"));
  EXPECT_TRUE(s.reemplazar_siguiente({"a"}, "x"));
  EXPECT_EQ(s.text(), "x b a b a");
  EXPECT_EQ(s.reemplazar_todo({"a"}, "yy"), 2u);
  EXPECT_EQ(s.text(), "x b yy b yy");
  EXPECT_EQ(s.reemplazar_todo({"q"}, "z"), 0u);
  EXPECT_EQ(s.revision(), rev + 2);
  EXPECT_EQ(s.pending_edits().size(), 2u);
}

} // namespace

namespace {

TEST(ParserEdits, EndPointsCountLineFeedsAndBytes) {
  using namespace tavok_widget_text_editor;
  EditDelta d;
  d.removed = "ab\ncñ";
  d.inserted = "x";
  // The edit starts at byte 10, row 2, column 3. The removed text is 6 bytes because ñ takes two,
  // so the old end is byte 16; its one line feed puts the old end on row 3, at the 3 bytes after
  // that feed. The one inserted byte ends at byte 11, row 2, column 4.
  const InputEdit e = compute_input_edit(10, 2, 3, d);
  EXPECT_EQ(e.old_end_byte, 16u);
  EXPECT_EQ(e.new_end_byte, 11u);
  EXPECT_EQ(e.old_end_point, (tavok_widget_text_editor_core::TextPoint{3, 3}));
  EXPECT_EQ(e.new_end_point, (tavok_widget_text_editor_core::TextPoint{2, 4}));
}

} // namespace
