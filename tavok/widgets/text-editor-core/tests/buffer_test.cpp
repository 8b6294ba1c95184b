/*
 * Checks Buffer's line and offset bookkeeping. It covers how each kind of line break (LF, CRLF, a
 * lone CR and U+2028) splits and sizes lines, and how every query and edit clamps indexes that are
 * out of range. It also checks multi-byte characters in byte and word lookups, and that set_text
 * and replace_all leave the same state.
 */
#include "tavok_widget_text_editor_core/buffer.h"

#include <gtest/gtest.h>

using namespace tavok_widget_text_editor_core;

// An empty buffer still reports one empty line. Every position and offset clamps to 0, and char_at
// finds nothing.
TEST(Buffer, EmptyText) {
  const Buffer b;
  EXPECT_EQ(b.len_chars(), 0u);
  EXPECT_EQ(b.len_lines(), 1u);
  EXPECT_EQ(b.line(0), "");
  EXPECT_EQ(b.line_len_chars(0), 0u);
  EXPECT_EQ(b.pos_to_offset(3, 4), 0u);
  EXPECT_EQ(b.offset_to_pos(9), (Pos{0, 0}));
  EXPECT_FALSE(b.char_at(0));
  EXPECT_EQ(b.slice(0, 5), "");
}

// Line lengths include the break characters, so "a\r\nb" gives {2, 1}. A lone CR and U+2028 each
// end a line, just as LF does.
TEST(Buffer, LineLengthsAndPositionsByBreakKind) {
  const struct {
    const char* text;
    std::vector<std::size_t> lens;
    std::size_t offset;
    Pos pos;
  } cases[] = {
      {"a\n", {1, 0}, 1, {0, 1}},
      {"a\r\nb", {2, 1}, 2, {0, 2}}, // between CR and LF: still line
                                     // 0
      {"a\r\nb", {2, 1}, 3, {1, 0}},
      {"a\rb", {2, 1}, 2, {1, 0}},
      {"a\u2028b", {2, 1}, 2, {1, 0}},
      {"ab\ncd", {2, 2}, 3, {1, 0}},
      {"ab\ncd", {2, 2}, 2, {0, 2}},
  };
  for (const auto& c : cases) {
    const Buffer b = Buffer::from_str(c.text);
    EXPECT_EQ(b.line_lens(), c.lens) << c.text;
    for (std::size_t l = 0; l < c.lens.size(); ++l)
      EXPECT_EQ(b.line_len_chars(l), c.lens[l]) << c.text;
    EXPECT_EQ(b.offset_to_pos(c.offset), c.pos) << c.text;
  }
  // With a lone CR the end of a line and the start of the next name one offset.
  const Buffer cr = Buffer::from_str("a\rb");
  EXPECT_EQ(cr.pos_to_offset(0, 2), 2u);
  EXPECT_EQ(cr.pos_to_offset(1, 0), 2u);
}

TEST(Buffer, ClampsEveryIndex) {
  Buffer b = Buffer::from_str("ab\ncd");
  EXPECT_EQ(b.pos_to_offset(99, 99), 5u);
  EXPECT_EQ(b.line(7), "");
  // A reversed range slices to nothing.
  EXPECT_EQ(b.slice(4, 2), "");
  b.remove(3, 1);
  EXPECT_EQ(b.text(), "ab\ncd");
  // An insert past the end appends the text.
  b.insert(1000, "x");
  EXPECT_EQ(b.text(), "ab\ncdx");
  EXPECT_EQ(b.line_to_byte(2), b.len_bytes());
  EXPECT_EQ(b.line_to_byte(50), b.len_bytes());
  // 'ñ' takes two bytes in UTF-8, so character index 2 in "añb" is byte 3.
  EXPECT_EQ(Buffer::from_str("añb").char_to_byte(2), 3u);
}

TEST(Buffer, CurrentWordPrefix) {
  const Buffer b = Buffer::from_str("let foo_bar\n");
  // The result is the start column and the word before the caret. Column 11 gives (4, "foo_bar"),
  // column 4 gives an empty word at 4, and column 99 clamps to 11.
  EXPECT_EQ(b.current_word_prefix(0, 11), (std::pair<std::size_t, std::string>{4, "foo_bar"}));
  EXPECT_EQ(b.current_word_prefix(0, 4), (std::pair<std::size_t, std::string>{4, ""}));
  EXPECT_EQ(b.current_word_prefix(0, 99), b.current_word_prefix(0, 11));
  // Non-ASCII letters count as word characters.
  EXPECT_EQ(Buffer::from_str("año").current_word_prefix(0, 3).second, "año");
}

// Both ways of replacing the text must leave the same text and the same line lengths.
TEST(Buffer, SetTextAndReplaceAllAgree) {
  Buffer a = Buffer::from_str("x");
  Buffer b = a;
  a.set_text("p\r\nq");
  b.replace_all("p\r\nq");
  EXPECT_EQ(a.text(), b.text());
  EXPECT_EQ(a.line_lens(), b.line_lens());
}
