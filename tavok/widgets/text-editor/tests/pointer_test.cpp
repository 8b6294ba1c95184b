/*
 * Drives EditorState through pointer and input-method input. It covers click series that grow from
 * a caret to a word to a larger selection, drags measured in pixels through EditorMetrics, preedit
 * and commit events, and the highlight cache that each text change feeds. States are built from
 * marker text with markers::state_from and read back with markers::text_of. Click times are
 * offsets from a fixed t0.
 */
#include "markers.h"

#include "tavok_widget_text_editor/state.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace tavok_widget_text_editor;
using namespace std::chrono_literals;
using tavok_entrada::ImeCommit;
using tavok_entrada::ImeDisabled;
using tavok_entrada::ImeEnabled;
using tavok_entrada::ImePreedit;

const TimePoint t0{};

TEST(Clicks, OneTwoThreeCycle) {
  EditorState s = markers::state_from("|foo bar\nbaz\n\nqux");
  s.register_click_at(0, 5, t0);
  EXPECT_EQ(markers::text_of(s), "foo b|ar\nbaz\n\nqux");
  s.register_click_at(0, 5, t0 + 100ms);
  EXPECT_EQ(markers::text_of(s), "foo ^bar|\nbaz\n\nqux");
  s.register_click_at(0, 5, t0 + 200ms);
  EXPECT_EQ(s.click_count(), 3u);
  EXPECT_EQ(s.selected_text(), "foo bar\nbaz");
  s.register_click_at(0, 5, t0 + 300ms);
  EXPECT_EQ(s.click_count(), 1u);
  EXPECT_FALSE(s.has_selection());
}

TEST(Clicks, SeriesBreaks) {
  struct Case {
    const char* case_name;
    std::chrono::nanoseconds later;
    std::size_t line, col;
    std::uint32_t count;
  };
  // The cases bound a series. 450 ms still counts and 451 ms does not, and a time before the first
  // click counts as no delay. One column away stays in the series but two columns do not, and
  // another line breaks it.
  const Case all_cases[] = {
      {"within_450", 450ms, 0, 2, 2},
      {"after_451", 451ms, 0, 2, 1},
      {"earlier_time_counts_zero", -5ms, 0, 2, 2},
      {"one_column_right", 10ms, 0, 3, 2},
      {"two_columns_away", 10ms, 0, 4, 1},
      {"other_line", 10ms, 1, 2, 1},
  };
  for (const Case& c : all_cases) {
    EditorState s = markers::state_from("|foo bar\nbaz");
    s.register_click_at(0, 2, t0 + 1s);
    s.register_click_at(c.line, c.col, t0 + 1s + c.later);
    EXPECT_EQ(s.click_count(), c.count) << c.case_name;
  }
  // The second click of a series selects the word under the second click.
  EditorState s = markers::state_from("|foo bar");
  s.register_click_at(0, 3, t0);
  s.register_click_at(0, 4, t0 + 10ms);
  EXPECT_EQ(s.selected_text(), "bar");
}

TEST(Clicks, ExtendSelectionKeepsFirstAnchor) {
  EditorState s = markers::state_from("ab|c\nde");
  s.extend_selection_to(0, 99);
  EXPECT_EQ(markers::text_of(s), "ab^c|\nde");
  s.extend_selection_to(5, 0);
  EXPECT_EQ(markers::text_of(s), "ab^c\n|de");
  s.set_guard_lines({1});
  s.set_caret_at(1, 1);
  EXPECT_EQ(s.cursor().caret.line, 0u);
}

TEST(Ime, PreeditAndCommit) {
  EditorState s = markers::state_from("a|b");
  // Enabling and disabling the input method are not handled. A preedit is stored without touching
  // the text, and the commit then inserts it at the caret, clears the preedit, raises the revision
  // once and queues one parser edit.
  EXPECT_EQ(s.apply_ime_event(ImeEnabled{}), kNotHandled);
  EXPECT_EQ(s.apply_ime_event(ImeDisabled{}), kNotHandled);
  EXPECT_EQ(s.apply_ime_event(ImePreedit{"に", std::pair<std::size_t, std::size_t>{0, 3}}),
            kHandled);
  ASSERT_TRUE(s.preedit());
  EXPECT_EQ(s.preedit()->text, "に");
  const std::uint64_t rev = s.revision();
  EXPECT_EQ(s.apply_ime_event(ImeCommit{"に"}), kEdited);
  EXPECT_FALSE(s.preedit());
  EXPECT_EQ(markers::text_of(s), "aに|b");
  EXPECT_EQ(s.revision(), rev + 1);
  EXPECT_EQ(s.pending_edits().size(), 1u);

  s.apply_ime_event(ImePreedit{"x", std::nullopt});
  // An empty commit is handled only while a preedit is open, and it closes that preedit. With none
  // left, an empty commit or an empty preedit is not handled and the text stays as it was.
  EXPECT_EQ(s.apply_ime_event(ImeCommit{""}), kHandled);
  EXPECT_EQ(s.apply_ime_event(ImeCommit{""}), kNotHandled);
  EXPECT_EQ(s.apply_ime_event(ImePreedit{"", std::nullopt}), kNotHandled);
  EXPECT_EQ(markers::text_of(s), "aに|b");
}

TEST(Ime, CommitAtEveryCursorAndSingleLineBreaks) {
  EditorState s = markers::state_from("a|b\nc|d");
  EXPECT_EQ(s.apply_ime_event(ImeCommit{"\t"}), kEdited); // no control filter
  EXPECT_EQ(markers::text_of(s), "a\t|b\nc\t|d");
  EditorOptions single;
  single.single_line = true;
  EditorState t = markers::state_from("|", single);
  // In single-line mode every break in the commit becomes a space, and the two-character break
  // becomes two spaces.
  EXPECT_EQ(t.apply_ime_event(ImeCommit{"x\r\ny\xe2\x80\xa9"}), kEdited);
  EXPECT_EQ(markers::text_of(t), "x  y |");
}

TEST(Drag, PointerDragAnchorsAtThePress) {
  EditorState s = markers::state_from("|abcdef\nghijkl\nmnop");
  EditorMetrics m; // rows 16.8 px, characters 7.2 px
  s.pointer_drag(m, 10 + 7.2f * 2, 7 + 1, 0, 0);
  EXPECT_EQ(markers::text_of(s), "ab|cdef\nghijkl\nmnop");
  s.pointer_drag(m, 10 + 7.2f * 2, 7 + 1, 7.2f * 2, 16.8f);
  EXPECT_EQ(markers::text_of(s), "ab^cdef\nghij|kl\nmnop");
  s.pointer_drag(m, 10 + 7.2f * 2, 7 + 1, 99, 0);
  EXPECT_EQ(markers::text_of(s), "ab^cdef\nghijkl|\nmnop");
  s.register_click_at(2, 0, t0);
  s.pointer_drag(m, 10 + 7.2f * 2, 7 + 1, 0, 0); // after a click: a new drag
  EXPECT_EQ(markers::text_of(s), "ab|cdef\nghijkl\nmnop");
}

TEST(Drag, MetricsThatAreNoNumbersOrZeroStayInsideTheText) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float line_height, char_width, x, y, dx, dy;
  } cases[] = {
      {0, 0, 20, 20, 5, 5},
      {nan, nan, 20, 20, 1, 1},
      {16.8f, 7.2f, nan, nan, nan, nan},
      {16.8f, 7.2f, inf, inf, inf, inf},
      {-1, -1, 20, 20, 0, 0},
      {1e-30f, 1e-30f, 1e30f, 1e30f, 0, 0},
  };
  for (const auto& c : cases) {
    EditorState s = markers::state_from("|abc\nde");
    EditorMetrics m;
    m.line_height = c.line_height;
    m.char_width = c.char_width;
    s.pointer_drag(m, c.x, c.y, c.dx, c.dy);
    const Buffer& b = s.buffer();
    for (const Pos p : {s.cursor().caret, s.cursor().anchor.value_or(Pos{})}) {
      EXPECT_LT(p.line, b.len_lines());
      EXPECT_LE(p.col, b.line_len_chars(p.line));
    }
    // The viewport and layout calls receive the same extreme values; their results are discarded,
    // so only their completing is checked.
    Viewport v;
    v.alto_vista = c.y;
    (void)v.filas_completas(Disposicion::create(2, c.line_height));
    (void)Desplazamiento::desde_y(c.y, 0, Disposicion::create(2, c.line_height));
  }
}

TEST(Highlight, CachedPerRevisionAndFedEveryEdit) {
  EditorState s = markers::state_from("fn main() {}|");
  EXPECT_TRUE(s.highlighted_spans(Language::Text).empty());
  const SpanLines first = s.highlighted_spans(Language::Rust);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(s.highlighted_spans(Language::Rust), first);
  // Every path that changes the text queues the parser's edit: typing, pairs, paste,
  // cut, undo and redo.
  tavok_widget_text_editor_core::MemClipboard clip;
  clip.set("x");
  tavok_entrada::KeyEvent key;
  key.key = std::string("(");
  key.text = "(";
  s.apply_key(key);
  key.key = std::string("v");
  key.text = "v";
  key.modifiers.ctrl = true;
  s.apply_key_with_clipboard(key, clip);
  // The ctrl modifier set for the paste stays on, so these two keys are undo and redo.
  key.key = std::string("z");
  key.text = "z";
  s.apply_key(key);
  key.key = std::string("y");
  key.text = "y";
  s.apply_key(key);
  EXPECT_EQ(s.pending_edits().size(), 4u);
  // Reading the spans consumes the queued edits, and the result fed edit by edit must equal
  // highlighting the whole text afresh.
  const SpanLines after = s.highlighted_spans(Language::Rust);
  EXPECT_TRUE(s.pending_edits().empty());
  EXPECT_EQ(after, tavok_widget_text_editor_core::Highlighter(Language::Rust).highlight(s.text()));
}

} // namespace
