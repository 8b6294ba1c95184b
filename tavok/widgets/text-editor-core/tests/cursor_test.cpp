/*
 * Checks Cursor motions and selections against small buffers built with Buffer::from_str,
 * comparing the caret, anchor and preferred column after each call. Most tests start from a cursor
 * made by the at helper, call one motion with Extend::No or Extend::Yes, and compare the resulting
 * Pos. Word motions are checked as character offsets through offset_to_pos and pos_to_offset. The
 * selection tests call select_word and select_paragraph on a default Cursor and compare the anchor
 * and caret they set.
 */
#include "tavok_widget_text_editor_core/cursor.h"

#include <gtest/gtest.h>

using namespace tavok_widget_text_editor_core;

namespace {
// Builds a cursor with no anchor, its caret at (line, col) and its preferred column equal to col,
// so a vertical motion starts from the caret's own column.
Cursor at(std::size_t line, std::size_t col) {
  return Cursor{std::nullopt, {line, col}, col};
}
} // namespace

TEST(Cursor, CharacterAndLineMotions) {
  const Buffer b = Buffer::from_str("ab\ncd\nef");
  Cursor c = at(0, 0);
  c.move_left(b, Extend::No);
  EXPECT_EQ(c, at(0, 0));
  c = at(2, 0);
  c.move_left(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{1, 2}));
  c = at(2, 2);
  c.move_right(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{2, 2}));
  c = at(0, 2);
  c.move_right(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{1, 0}));

  // Moving up off the first line clamps the caret to column 0, and moving down off the last line
  // clamps it to the line's end, column 2. preferred_col keeps its value through both: 7, then 0.
  c = at(0, 1);
  c.preferred_col = 7;
  c.move_up(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{0, 0}));
  EXPECT_EQ(c.preferred_col, 7u);
  c = at(2, 0);
  c.move_down(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{2, 2}));
  EXPECT_EQ(c.preferred_col, 0u);
}

TEST(Cursor, VerticalMotionsKeepPreferredColumn) {
  const Buffer b = Buffer::from_str("abcdef\nab\nabcdef");
  Cursor c = at(0, 5);
  c.move_down(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{1, 2}));
  c.move_down(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{2, 5}));
  c.move_page_up(b, 10, Extend::No);
  EXPECT_EQ(c.caret, (Pos{0, 5}));
  c.move_page_down(b, 1, Extend::No);
  EXPECT_EQ(c.caret, (Pos{1, 2}));
  c.move_doc_end(b, Extend::No);
  EXPECT_EQ(c.caret, (Pos{2, 6}));
}

TEST(Cursor, SmartHome) {
  const struct {
    const char* line;
    std::size_t from, to;
  } cases[] = {{"    x", 2, 4}, {"    x", 4, 0}, {"    x", 0, 4},
               {"   ", 1, 3},   {"   ", 3, 0},   {"\tx", 2, 1}};
  // Home goes to the first non-blank column unless the caret is already there, in which case it
  // goes to column 0. On "    x", from 2 or 0 that is 4 and from 4 it is 0. On a line of only
  // blanks its end, 3, plays that role. A tab counts as one column, so "\tx" gives 1.
  // preferred_col follows the new column.
  for (const auto& k : cases) {
    const Buffer b = Buffer::from_str(k.line);
    Cursor c = at(0, k.from);
    c.move_home(b, Extend::No);
    EXPECT_EQ(c.caret.col, k.to) << k.line << " from " << k.from;
    EXPECT_EQ(c.preferred_col, k.to);
  }
}

TEST(Cursor, WordMotions) {
  const struct {
    const char* text;
    std::size_t from;
    bool right;
    std::size_t to; // offset
  } cases[] = {{"foo bar", 0, true, 4},  {"foo bar", 4, true, 7},  {"foo bar", 7, false, 4},
               {"foo bar", 4, false, 0}, {"foo, bar", 0, true, 5}, {"ab\ncd", 3, false, 3},
               {"ab\ncd", 2, true, 2},   {"año x", 0, true, 4}};
  // Word-right from 0 skips "foo" and the following blank to 4, and from 0 in "foo, bar" it passes
  // the comma as well and reaches 5. Word motions stop at a line break: in "ab\ncd" left from 3
  // and right from 2 stay put. Offsets count characters, so "año x" reaches 4, not its byte
  // position.
  for (const auto& k : cases) {
    const Buffer b = Buffer::from_str(k.text);
    Cursor c;
    c.caret = b.offset_to_pos(k.from);
    if (k.right)
      c.move_word_right(b, Extend::No);
    else
      c.move_word_left(b, Extend::No);
    EXPECT_EQ(b.pos_to_offset(c.caret), k.to) << k.text << " from " << k.from;
  }
}

TEST(Cursor, ExtendSettlesTheAnchor) {
  const Buffer b = Buffer::from_str("abc");
  Cursor c = at(0, 1);
  // The first motion with Extend::Yes drops the anchor at the caret's old position (0, 1). Later
  // extended motions keep it there, so selection_range gives the offsets [1, 3).
  c.move_right(b, Extend::Yes);
  EXPECT_EQ(c.anchor, (Pos{0, 1}));
  c.move_right(b, Extend::Yes);
  EXPECT_EQ(c.anchor, (Pos{0, 1}));
  EXPECT_EQ(c.selection_range(b), (std::pair<std::size_t, std::size_t>{1, 3}));
  // A motion with Extend::No clears the anchor. An anchor equal to the caret counts as no
  // selection. selection_range orders the two ends, so anchor 3 with caret 1 also gives (1, 3).
  c.move_left(b, Extend::No);
  EXPECT_FALSE(c.anchor);
  c.anchor = c.caret;
  EXPECT_FALSE(c.has_selection());
  c.anchor = Pos{0, 3};
  c.caret = {0, 1};
  EXPECT_EQ(c.selection_range(b), (std::pair<std::size_t, std::size_t>{1, 3}));
}

TEST(Cursor, SelectWord) {
  const struct {
    const char* text;
    std::size_t col;
    std::optional<Pos> anchor;
    Pos caret;
  } cases[] = {
      {"foo bar", 1, Pos{0, 0}, {0, 3}}, {"foo bar", 3, Pos{0, 0}, {0, 3}},
      {"foo bar", 4, Pos{0, 4}, {0, 7}}, {"a  b", 2, Pos{0, 1}, {0, 3}},
      {"x == y", 2, Pos{0, 2}, {0, 4}},  {"foo \n", 4, std::nullopt, {0, 4}},
      {"", 0, std::nullopt, {0, 0}},
  };
  // select_word takes a line and a column. A column inside "foo", or right after it at 3, selects
  // [0, 3), and column 4 selects "bar". Between "a" and "b" the run of blanks [1, 3) is selected,
  // and in "x == y" the operator run [2, 4). After the trailing blank of "foo " and in an empty
  // buffer, no anchor is set and the caret sits at the column.
  for (const auto& k : cases) {
    const Buffer b = Buffer::from_str(k.text);
    Cursor c;
    c.select_word(b, 0, k.col);
    EXPECT_EQ(c.anchor, k.anchor) << k.text << " at " << k.col;
    EXPECT_EQ(c.caret, k.caret) << k.text << " at " << k.col;
  }
}

TEST(Cursor, SelectParagraph) {
  const Buffer b = Buffer::from_str("a\nb\n\nc");
  Cursor c;
  c.select_paragraph(b, 1);
  EXPECT_EQ(c.anchor, (Pos{0, 0}));
  EXPECT_EQ(c.caret, (Pos{1, 1}));
  c.select_paragraph(b, 2);
  EXPECT_EQ(c.anchor, (Pos{2, 0}));
  EXPECT_EQ(c.caret, (Pos{2, 0}));
  c.select_paragraph(b, 9);
  EXPECT_EQ(c.anchor, (Pos{3, 0}));
  EXPECT_EQ(c.caret, (Pos{3, 1}));
}
