/*
 * Tests the Selections type directly. Each case fills the primary cursor and the extras by hand,
 * runs one operation against a small buffer, and compares the resulting cursors. The operations
 * are merging, snapping off guard lines, adding and settling.
 */
#include "tavok_widget_text_editor/selections.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tavok_widget_text_editor;
using tavok_widget_text_editor_core::Buffer;
using tavok_widget_text_editor_core::Cursor;
using tavok_widget_text_editor_core::Pos;

// A cursor on the single line "abcdefghij" as (anchor column or -1, caret column).
Cursor on_line(int anchor, std::size_t caret) {
  Cursor c;
  if (anchor >= 0)
    c.anchor = Pos{0, static_cast<std::size_t>(anchor)};
  c.caret = Pos{0, caret};
  // The preferred column follows the caret, so expected cursors compare equal field by field.
  c.preferred_col = caret;
  return c;
}

struct MergeCase {
  const char* name;
  std::vector<Cursor> cursors; // primary first
  std::vector<Cursor> merged;
};

TEST(Selections, MergesCursorsWhoseSelectionsSharePlace) {
  // A caret on a selection's edge or inside it merges into that selection, but touching selections
  // do not merge. A merged run keeps its direction: anchor 3 caret 0 with anchor 5 caret 2 gives
  // anchor 5 caret 0.
  const MergeCase cases[] = {
      {"overlapping_union_forward", {on_line(0, 3), on_line(2, 5)}, {on_line(0, 5)}},
      {"union_keeps_backward_run", {on_line(3, 0), on_line(5, 2)}, {on_line(5, 0)}},
      {"caret_at_edge", {on_line(2, 4), on_line(-1, 4)}, {on_line(2, 4)}},
      {"caret_inside", {on_line(-1, 3), on_line(1, 6)}, {on_line(1, 6)}},
      {"touching_selections_stay", {on_line(0, 2), on_line(2, 4)}, {on_line(0, 2), on_line(2, 4)}},
      {"earliest_cursor_stays",
       {on_line(-1, 8), on_line(-1, 1), on_line(0, 2)},
       {on_line(-1, 8), on_line(0, 2)}},
  };
  const Buffer buffer = Buffer::from_str("abcdefghij");
  for (const MergeCase& c : cases) {
    Selections s;
    s.primary() = c.cursors.front();
    s.extras().assign(c.cursors.begin() + 1, c.cursors.end());
    s.merge(buffer);
    EXPECT_EQ(s.all(), c.merged) << c.name;
  }
}

struct SnapCase {
  const char* name;
  std::vector<std::size_t> guards;
  std::size_t line;
  int direction;
  Pos expected;
};

TEST(Selections, SnapsOffGuardLinesInDirectionThenBack) {
  const SnapCase cases[] = {
      {"down_past_two", {1, 2}, 1, 1, {3, 2}},    {"up_past_two", {1, 2}, 2, -1, {0, 3}},
      {"zero_counts_as_down", {1}, 1, 0, {2, 1}}, {"none_below_goes_up", {2, 3}, 3, 1, {1, 4}},
      {"not_a_guard_stays", {1}, 2, 1, {2, 1}},
  };
  const Buffer buffer = Buffer::from_str("abc\nabcdef\nx\nab");
  for (const SnapCase& c : cases) {
    Selections s;
    s.set_guard_lines(c.guards);
    s.primary() = Cursor{Pos{c.line, 0}, Pos{c.line, 1}, 4};
    s.snap_all(buffer, c.direction);
    EXPECT_EQ(s.primary().caret, c.expected) << c.name;
    EXPECT_EQ(s.primary().anchor.has_value(), c.expected.line == c.line) << c.name;
    EXPECT_EQ(s.primary().preferred_col, 4U) << c.name;
  }
}

TEST(Selections, GuardLinesSortedWithoutDuplicatesAndCursorsUniqueAfterSettling) {
  const Buffer buffer = Buffer::from_str("ab\ncd");
  Selections s;
  s.set_guard_lines({4, 1, 4, 0});
  EXPECT_EQ(s.guard_lines(), (std::vector<std::size_t>{0, 1, 4}));
  s.add_at(buffer, 9, 9); // clamped to the end
  s.add_at(buffer, 1, 2); // already there
  s.add_at(buffer, 0, 0); // the primary caret's place
  EXPECT_EQ(s.extras().size(), 1U);
  s.extras().push_back(Cursor{std::nullopt, Pos{7, 7}, 7});
  s.settle(buffer);
  EXPECT_EQ(s.all().size(), 2U);
  EXPECT_EQ(s.extras().front().caret, (Pos{1, 2}));
}

} // namespace
