/*
 * Tests EditorState's key handling on marker texts, in which | marks a caret and ^ an anchor, as
 * the copy of "ab" from "^ab|c" shows. A parameter table checks one key per case for its result,
 * final text and revision bump. Sessions run keys, clicks and added cursors, checking after each
 * step that cursors stay inside the text and never share a place. Further tests cover single-line
 * paste, undo coalescing, the clipboard, guard lines, replace, and seeded random sessions that
 * undo and redo back to both ends.
 */
#include "markers.h"

#include "tavok_widget_text_editor/state.h"

#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <variant>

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

// A named key carries no text except Space, which carries " " so that it types (space_types) while
// Ctrl+Space still types nothing.
KeyEvent named(NamedKey k, Modifiers m = kNone) {
  KeyEvent e;
  e.key = k;
  e.modifiers = m;
  if (k == NamedKey::Space)
    e.text = " ";
  return e;
}
// Key and text hold the same string, so a Ctrl chord still carries its letter as text; the random
// test looks for "z" there to count undos.
KeyEvent chr(std::string key, Modifiers m = kNone) {
  KeyEvent e;
  e.key = key;
  e.text = std::move(key);
  e.modifiers = m;
  return e;
}

// expected_result is compared with the value apply_key_with_clipboard returns; single_line
// switches the editor to its one-line option.
struct Case {
  const char* case_name;
  const char* before;
  KeyEvent key_event;
  std::uint8_t expected_result;
  const char* expected_text;
  bool single_line = false;
};

class KeyMap : public testing::TestWithParam<Case> {};

TEST_P(KeyMap, AppliesTheKey) {
  const Case& c = GetParam();
  EditorOptions options;
  options.single_line = c.single_line;
  EditorState s = markers::state_from(c.before, options);
  const std::uint64_t rev = s.revision();
  MemClipboard clip;
  // Every case can paste "pegado", which the ctrl_v row expects to see typed.
  clip.set("pegado");
  EXPECT_EQ(s.apply_key_with_clipboard(c.key_event, clip), c.expected_result) << c.case_name;
  EXPECT_EQ(markers::text_of(s), c.expected_text) << c.case_name;
  // The revision rises by exactly one when the key reports kEdited and stays put for any other
  // result.
  EXPECT_EQ(s.revision(), rev + (c.expected_result == kEdited ? 1 : 0)) << c.case_name;
}

// A released key that would otherwise type leaves the text unchanged, as the released row checks.
KeyEvent released(KeyEvent e) {
  e.state = KeyState::Released;
  return e;
}

// Each row holds name, text before, key, expected result, expected text and optionally the
// single-line flag. The rows cover refused control and C1 text, auto-pairing of brackets and
// quotes, closers that step over an existing one, and several cursors editing at once.
const Case kCases[] = {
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
    {"ctrl_d_single_line", "igle|sia", chr("d", kCtrl), 2, "igle|sia", true},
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

// Case names become test names, so each must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, KeyMap, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.case_name); });

// In a single-line editor a pasted \r\n becomes two spaces, and NEL, LS and PS each become one;
// the text keeps a single line.
TEST(KeyMapPaste, SingleLineTurnsEveryBreakIntoASpace) {
  struct Paste {
    const char* clip;
    const char* result;
  };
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
    EditorState s = markers::state_from("|", options);
    MemClipboard clip;
    clip.set(p.clip);
    EXPECT_EQ(s.apply_key_with_clipboard(chr("v", kCtrl), clip), kEdited);
    EXPECT_EQ(markers::text_of(s), p.result);
    EXPECT_EQ(s.line_count(), 1u);
  }
  // An empty clipboard, or apply_key with no clipboard argument, leaves paste unhandled.
  EditorState s = markers::state_from("|");
  MemClipboard empty;
  EXPECT_EQ(s.apply_key_with_clipboard(chr("v", kCtrl), empty), kNotHandled);
  EXPECT_EQ(s.apply_key(chr("v", kCtrl)), kNotHandled);
}

// Three typed characters coalesce into one undo step, so one Ctrl+Z empties the text and
// Ctrl+Shift+Z restores it. Ctrl+Y then finds nothing to redo and leaves the revision alone.
TEST(KeyMapUndo, UndoRedoAndCoalescing) {
  EditorState s = markers::state_from("|");
  for (const char* c : {"a", "b", "c"})
    s.apply_key(chr(c));
  EXPECT_EQ(s.undo().undo_steps().size(), 1u); // typing coalesces
  const std::uint64_t rev = s.revision();
  EXPECT_EQ(s.apply_key(chr("z", kCtrl)), kEdited);
  EXPECT_EQ(markers::text_of(s), "|");
  EXPECT_EQ(s.apply_key(chr("z", kCtrlShift)), kEdited);
  EXPECT_EQ(markers::text_of(s), "abc|");
  EXPECT_EQ(s.revision(), rev + 2);
  EXPECT_EQ(s.apply_key(chr("y", kCtrl)), kNotHandled);
  EXPECT_EQ(s.revision(), rev + 2);
}

// Copy fills the clipboard it is given; the cut that follows goes through apply_key, still removes
// the selection, and undo brings it back.
TEST(KeyMapCopy, CutAndCopyReachTheClipboard) {
  EditorState s = markers::state_from("^ab|c");
  MemClipboard clip;
  EXPECT_EQ(s.apply_key_with_clipboard(chr("c", kCtrl), clip), kHandled);
  EXPECT_EQ(clip.get(), "ab");
  EXPECT_EQ(s.apply_key(chr("x", kCtrl)), kEdited); // the null clipboard still cuts
  EXPECT_EQ(markers::text_of(s), "|c");
  EXPECT_EQ(s.apply_key(chr("z", kCtrl)), kEdited);
  EXPECT_EQ(s.text(), "abc");
}

TEST(KeyMapGuards, MotionsLeaveGuardLines) {
  EditorState s = markers::state_from("a|\nb\nc\nd");
  s.set_guard_lines({2, 1, 1});
  // Guard lines are stored sorted and without duplicates.
  EXPECT_EQ(s.guard_lines(), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(s.apply_key(named(NamedKey::Down)), kHandled);
  EXPECT_EQ(markers::text_of(s), "a\nb\nc\nd|");
  EXPECT_EQ(s.apply_key(named(NamedKey::Up)), kHandled);
  EXPECT_EQ(markers::text_of(s), "a|\nb\nc\nd");
  // No free line below the last guard: back the other way.
  EditorState t = markers::state_from("a\nb|\nc");
  t.set_guard_lines({1, 2});
  t.snap_off_guards(1);
  EXPECT_EQ(markers::text_of(t), "a|\nb\nc");
}

TEST(KeyMapCursors, EarlierEditsCarryLaterCarets) {
  // The lower cursor's newline pushes the upper-offset cursor to the next line, and a
  // deletion before a cursor on the same line pulls it back.
  EditorState s = markers::state_from("ab|cd|ef");
  EXPECT_EQ(s.apply_key(named(NamedKey::Enter)), kEdited);
  EXPECT_EQ(markers::text_of(s), "ab\n|cd\n|ef");
  EditorState t = markers::state_from("x|yz|w");
  t.apply_key(named(NamedKey::Delete, kCtrl));
  EXPECT_EQ(markers::text_of(t), "x|");
  EXPECT_EQ(t.extra_cursors().size(), 0u); // two cursors on one caret collapse
  // A paste of two lines by the primary cursor moves the extra cursor below it.
  EditorState u = markers::state_from("|a\nb|");
  MemClipboard clip;
  clip.set("1\n2\n");
  u.apply_key_with_clipboard(chr("v", kCtrl), clip);
  EXPECT_EQ(markers::text_of(u), "1\n2\n|a\nb|");
}

// set_text drops the selection and the undo history and leaves the primary caret at the end of the
// new text, (1, 1).
TEST(KeyMapState, SetTextAndSelection) {
  EditorState s = markers::state_from("^ab|c");
  s.add_cursor_at(0, 0);
  s.set_text("xy\nz");
  EXPECT_FALSE(s.has_selection());
  EXPECT_EQ(s.cursor().caret, (Pos{1, 1}));
  EXPECT_TRUE(s.undo().undo_steps().empty());
  EXPECT_EQ(s.selected_text(), std::nullopt);
  EXPECT_EQ(s.line(1), "z");
  EXPECT_EQ(s.line(2), std::nullopt);
  s.add_cursor_at(9, 9); // clamped to (1, 1): already the primary caret
  EXPECT_EQ(s.all_cursors().size(), 2u);
}

TEST(KeyMapFind, ReplaceNextAndAll) {
  EditorState s = markers::state_from("|a b a b a");
  const std::uint64_t rev = s.revision();
  // An empty pattern replaces nothing.
  EXPECT_FALSE(s.reemplazar_siguiente({""}, "x"));
  EXPECT_TRUE(s.reemplazar_siguiente({"a"}, "x"));
  EXPECT_EQ(s.text(), "x b a b a");
  // Replace-all returns how many matches it replaced; after replace-next, two "a" remain.
  EXPECT_EQ(s.reemplazar_todo({"a"}, "yy"), 2u);
  EXPECT_EQ(s.text(), "x b yy b yy");
  EXPECT_EQ(s.reemplazar_todo({"q"}, "z"), 0u);
  // The two calls that changed text give two revisions and two queued edits; the call with no
  // match adds neither.
  EXPECT_EQ(s.revision(), rev + 2);
  EXPECT_EQ(s.pending_edits().size(), 2u);
}

// Every caret and anchor lies inside the text, and no two carets share a place.
void expect_sound_cursors(const EditorState& s) {
  const Buffer& b = s.buffer();
  std::vector<std::size_t> offsets;
  for (const Cursor& c : s.all_cursors()) {
    // Both the caret and, when present, the anchor must lie within the text, but only carets enter
    // the duplicate check.
    for (const std::optional<Pos>& p : {std::optional<Pos>(c.caret), c.anchor}) {
      if (!p)
        continue;
      ASSERT_LT(p->line, b.len_lines()) << markers::text_of(s);
      ASSERT_LE(p->col, b.line_len_chars(p->line)) << markers::text_of(s);
    }
    offsets.push_back(b.pos_to_offset(c.caret));
  }
  std::sort(offsets.begin(), offsets.end());
  // Sorting puts equal offsets side by side, so adjacent_find finds any place two carets share.
  ASSERT_EQ(std::adjacent_find(offsets.begin(), offsets.end()), offsets.end())
      << markers::text_of(s);
}

// A click at a position, far enough from the one before to start a new series.
struct Click {
  std::size_t line, col;
};
// Adds a cursor through add_cursor_at, with no click involved.
struct AddCursor {
  std::size_t line, col;
};
using Step = std::variant<KeyEvent, Click, AddCursor>;

// A named run of steps from one marker text, checked against the marker text it must end as.
struct Session {
  const char* name;
  const char* before;
  std::vector<Step> steps;
  const char* after;
};

// Sessions cover undo and redo across cursors, Alt moves of lines ending in every kind of break,
// and carets merging into selections.
const Session kSessions[] = {
    // Undo restores the primary caret from the other caret's step: the two meet and merge.
    {"undo_twice_merges",
     "a|b\nc|d",
     {chr("x"), chr("z", kCtrl), chr("z", kCtrl), chr("q")},
     "ab\ncq|d"},
    {"redo_after_undo",
     "a|b\nc|d",
     {chr("x"), chr("z", kCtrl), chr("z", kCtrl), chr("y", kCtrl), chr("y", kCtrl), chr("q")},
     "axq|b\ncxd"},
    {"click_onto_extra", "a|b\nc|d", {Click{1, 1}, chr("x")}, "ab\ncx|d"},
    {"alt_up_two_lines", "a\nb|\nc|\nd", {named(NamedKey::Up, kAlt)}, "b|\nc|\na\nd"},
    {"alt_down_two_lines", "a\nb|\nc|\nd", {named(NamedKey::Down, kAlt)}, "a\nd\nb|\nc|"},
    {"alt_down_apart", "a|\nb\nc|\nd\ne", {named(NamedKey::Down, kAlt)}, "b\na|\nd\nc|\ne"},
    {"alt_up_blocked_at_top", "a|\nb|\nc", {named(NamedKey::Up, kAlt)}, "a|\nb|\nc"},
    {"alt_up_selection_block", "a\n^b\nc|\nd", {named(NamedKey::Up, kAlt)}, "^b\nc|\na\nd"},
    {"alt_down_then_undo",
     "a\nb|\nc|\nd",
     {named(NamedKey::Down, kAlt), chr("z", kCtrl)},
     "a\nb|\nc\nd|"},
    {"alt_down_lone_cr", "a|\nb\rc", {named(NamedKey::Down, kAlt)}, "b\ra|\nc"},
    {"alt_up_ls_last", "a\nb\u2028c|", {named(NamedKey::Up, kAlt)}, "a\nc|\u2028b"},
    {"alt_down_crlf", "a|\r\nb", {named(NamedKey::Down, kAlt)}, "b\r\na|"},
    {"ctrl_d_after_cr", "a\r|", {chr("d", kCtrl)}, "a\r\r|"},
    // A caret inside or at the edge of another cursor's selection joins it: one edit.
    {"caret_inside_selection", "|ab|c^d", {chr("x")}, "x|d"},
    {"caret_at_selection_end", "|abc^|d", {chr("x")}, "x|d"},
    {"caret_after_selection", "^abc|d|", {chr("x")}, "x|dx|"},
    {"word_delete_swallows", "foo b|a|r", {named(NamedKey::Backspace, kCtrl)}, "foo |r"},
    // Line operations run once for each line.
    {"comment_two_carets_one_line", "|a|b\nc", {chr("/", kCtrl)}, "|/|/ ab\nc"},
    {"duplicate_two_carets_one_line", "|a|b", {chr("d", kCtrl)}, "|ab\na|b"},
    {"dedent_two_carets_one_line", "    |a|b", {named(NamedKey::Tab, kShift)}, "  |a|b"},
    // The end of a line broken by a lone CR and the start of the next are one place.
    {"lone_cr_same_place", "a|\rb", {named(NamedKey::End), AddCursor{1, 0}, chr("x")}, "a\rx|b"},
};

class KeySession : public testing::TestWithParam<Session> {};

TEST_P(KeySession, EndsAsExpected) {
  const Session& k = GetParam();
  EditorState s = markers::state_from(k.before);
  MemClipboard clip;
  // A made-up clock: each Click moves it 5 seconds on, and register_click_at takes that time
  // instead of the real one.
  auto when = std::chrono::steady_clock::now();
  for (const Step& step : k.steps) {
    if (const auto* key = std::get_if<KeyEvent>(&step)) {
      s.apply_key_with_clipboard(*key, clip);
    } else if (const auto* add = std::get_if<AddCursor>(&step)) {
      s.add_cursor_at(add->line, add->col);
    } else {
      when += std::chrono::seconds(5);
      s.register_click_at(std::get<Click>(step).line, std::get<Click>(step).col, when);
    }
    // Soundness is checked after every step, not only at the end.
    expect_sound_cursors(s);
  }
  EXPECT_EQ(markers::text_of(s), k.after);
}

INSTANTIATE_TEST_SUITE_P(Table, KeySession, testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyMapFind, ReplaceCarriesExtraCarets) {
  // The extra caret stood at the end of a 9-character line that becomes 1 character long.
  EditorState s = markers::state_from("|abcdefghi|\nz|");
  EXPECT_EQ(s.reemplazar_todo({"abcdefghi"}, "x"), 1u);
  expect_sound_cursors(s);
  EXPECT_EQ(markers::text_of(s), "x|\nz|");
  EditorState t = markers::state_from("|ab ab|\nab|");
  // Replace-next changes only the first "ab"; the caret after the second one shifts with it from
  // column 5 to column 4.
  EXPECT_TRUE(t.reemplazar_siguiente({"ab"}, "q"));
  expect_sound_cursors(t);
  EXPECT_EQ(markers::text_of(t), "q| ab|\nab|");
  // A single-line editor takes a replacement's line breaks as spaces.
  EditorOptions one;
  one.single_line = true;
  EditorState u = markers::state_from("|a-a", one);
  // The "\r\n" becomes two spaces, as in a single-line paste.
  EXPECT_EQ(u.reemplazar_todo({"-"}, "\r\n"), 1u);
  EXPECT_EQ(u.text(), "a  a");
}

// Random sessions of keys, clicks, undo and redo with several cursors, over texts holding
// every kind of line break: carets stay inside the text and never coincide, typing adds one
// character at each caret, and the history undoes to the first text and redoes to the last.
TEST(KeyMapCursors, RandomSessionsKeepCursorsSound) {
  // A fixed seed makes every run draw the same sessions.
  std::mt19937 rng(42);
  // The texts hold LF, CRLF, CR, VT, FF, NEL, LS and PS breaks, plus tabs and indentation.
  const char* texts[] = {"fn f() {\n  let a = 1;\r\n}\n", "a\rb\vc\fd\u0085e\u2028f\u2029g\r",
                         "  x\r\n\r\n\ty\n// z"};
  // Ctrl+Z is listed twice, so undo is drawn twice as often as any other key.
  const std::vector<KeyEvent> keys = {
      chr("x"),
      chr("ñ"),
      chr("("),
      named(NamedKey::Enter),
      named(NamedKey::Backspace),
      named(NamedKey::Delete),
      named(NamedKey::Backspace, kCtrl),
      named(NamedKey::Delete, kCtrl),
      named(NamedKey::Tab),
      named(NamedKey::Tab, kShift),
      chr("d", kCtrl),
      chr("/", kCtrl),
      named(NamedKey::Up, kAlt),
      named(NamedKey::Down, kAlt),
      chr("z", kCtrl),
      chr("z", kCtrl),
      chr("y", kCtrl),
      chr("v", kCtrl),
      chr("x", kCtrl),
      named(NamedKey::Up, kCtrlAlt),
      named(NamedKey::Down, kCtrlAlt),
      named(NamedKey::Left),
      named(NamedKey::Right, kShift),
      named(NamedKey::Down),
      named(NamedKey::Up, kShift),
      named(NamedKey::End),
      named(NamedKey::Home, kShift),
      named(NamedKey::Escape),
  };
  // Forty rounds cycle through the three texts.
  for (int round = 0; round < 40; ++round) {
    EditorState s = markers::state_from(texts[round % std::size(texts)]);
    const std::string initial = s.text();
    MemClipboard clip;
    // Even rounds paste text holding a lone CR; odd rounds paste a single letter.
    clip.set(round % 2 == 0 ? "p\rq" : "r");
    auto when = std::chrono::steady_clock::now();
    int undos = 0;
    for (int step = 0; step < 50; ++step) {
      const std::string before = s.text();
      // Typing x adds exactly one character per caret only when no cursor has a selection, since a
      // selection would be replaced.
      bool plain = !s.cursor().has_selection();
      for (const Cursor& c : s.extra_cursors())
        plain = plain && !c.has_selection();
      const std::size_t carets = s.all_cursors().size();
      // One step in five is a click at a random place. Its column may lie up to 2 past the real
      // one, beyond the line end. Clicks 0 or 5 seconds apart let some land at the same instant as
      // the one before.
      if (rng() % 5 == 0) {
        const std::size_t n = s.buffer().len_chars();
        const Pos p = s.buffer().offset_to_pos(rng() % (n + 1));
        when += std::chrono::seconds(rng() % 2 == 0 ? 5 : 0);
        s.register_click_at(p.line, p.col + rng() % 3, when);
      } else {
        const KeyEvent& key = keys[rng() % keys.size()];
        if (key.modifiers.ctrl && key.text == std::optional<std::string>("z"))
          ++undos;
        s.apply_key_with_clipboard(key, clip);
        if (key.text == std::optional<std::string>("x") && !key.modifiers.ctrl && plain) {
          // Counts code points through to_utf32, so ñ counts once rather than as its two bytes.
          ASSERT_EQ(platform::unicode::to_utf32(s.text()).size(),
                    platform::unicode::to_utf32(before).size() + carets)
              << before;
        }
      }
      expect_sound_cursors(s);
      // An ASSERT inside expect_sound_cursors returns only from that helper, so the round stops
      // here once it has failed.
      if (HasFatalFailure())
        return;
    }
    const std::string final_text = s.text();
    if (undos > 0)
      continue; // the history holds only what is left after the undos
    // Undoing until nothing more is edited must reach the first text, and redoing all the way must
    // reach the last.
    while (s.apply_key(chr("z", kCtrl)) == kEdited) {
      expect_sound_cursors(s);
    }
    EXPECT_EQ(s.text(), initial);
    while (s.apply_key(chr("y", kCtrl)) == kEdited) {
    }
    EXPECT_EQ(s.text(), final_text);
  }
}

} // namespace

namespace {

// Start byte 10 plus the 6 bytes of "ab\ncñ" (ñ takes two) gives 16, and plus the 1 byte of "x"
// gives 11. The removed text holds one line feed, so its end point is row 2 + 1 = 3 at column 3,
// the bytes of "cñ". The inserted text has none, so it ends on row 2 at column 3 + 1 = 4.
TEST(ParserEdits, EndPointsCountLineFeedsAndBytes) {
  using namespace tavok_widget_text_editor;
  EditDelta d;
  d.removed = "ab\ncñ";
  d.inserted = "x";
  const InputEdit e = compute_input_edit(10, 2, 3, d);
  EXPECT_EQ(e.old_end_byte, 16u);
  EXPECT_EQ(e.new_end_byte, 11u);
  EXPECT_EQ(e.old_end_point, (tavok_widget_text_editor_core::TextPoint{3, 3}));
  EXPECT_EQ(e.new_end_point, (tavok_widget_text_editor_core::TextPoint{2, 4}));
}

} // namespace
