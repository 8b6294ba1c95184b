/*
 * Runs each editing operation on a small buffer and cursor, checks the resulting text, caret and
 * returned delta, and then checks that the delta undoes to the starting state and reapplies to the
 * ending one. A table of cases drives the main test, and every operation is wrapped to one
 * signature so the table can hold it. The remaining tests cover what the table cannot express: the
 * selection's shape after indenting, an anchor equal to the caret, swapping and moving blocks of
 * lines, and invalid UTF-8 input.
 */
#include "tavok_widget_text_editor_core/ops.h"

#include "tavok_widget_text_editor_core/chars.h"

#include <gtest/gtest.h>

using namespace tavok_widget_text_editor_core;

namespace {

// A caret with no anchor, whose preferred column is its own column.
Cursor caret_at(std::size_t line, std::size_t col) {
  return Cursor{std::nullopt, {line, col}, col};
}
// A selection from anchor to caret, with the preferred column taken from the caret.
Cursor selection(Pos anchor, Pos caret) {
  return Cursor{anchor, caret, caret.col};
}

// Undoing a delta restores text and cursor; applying it again gives the state after it.
void expect_reversible(const std::string& before_text, const Cursor& before, const Buffer& after_b,
                       const Cursor& after, const EditDelta& d) {
  // The delta is run on a copy, so the caller's buffer and cursor stay as the operation left them.
  Buffer b = after_b;
  Cursor c = after;
  // Undo must restore both the text and the whole cursor, including the anchor and the preferred
  // column.
  d.undo(b, c);
  EXPECT_EQ(b.text(), before_text);
  EXPECT_EQ(c, before);
  // Applying after undoing must land on the same text and cursor again, so the delta holds both
  // directions.
  d.apply(b, c);
  EXPECT_EQ(b.text(), after_b.text());
  EXPECT_EQ(c, after);
}

using Op = std::optional<EditDelta> (*)(Buffer&, Cursor&);

// One row of the table: the starting text and cursor, the operation, and the expected text and
// caret.
struct Case {
  const char* name;
  const char* text;
  Cursor cursor;
  Op op;
  // When this is empty, the operation must return no delta and leave the buffer and the cursor
  // untouched; the caret field is then ignored.
  std::optional<std::string> result; // none: the operation has nothing to do
  Pos caret;
};

// These wrappers fix the extra arguments (the typed text, the space mode, a width of 4, the
// comment marker) so every operation fits Op.
std::optional<EditDelta> type_x(Buffer& b, Cursor& c) {
  return replace_selection(b, c, "x");
}
std::optional<EditDelta> tab4(Buffer& b, Cursor& c) {
  return indent_or_insert_tab(b, c, UseSpaces::Yes, 4);
}
std::optional<EditDelta> dedent4(Buffer& b, Cursor& c) {
  return dedent(b, c, UseSpaces::Yes, 4);
}
std::optional<EditDelta> dedent_tab(Buffer& b, Cursor& c) {
  return dedent(b, c, UseSpaces::No, 4);
}
std::optional<EditDelta> newline(Buffer& b, Cursor& c) {
  return insert_newline_auto_indent(b, c);
}
std::optional<EditDelta> comment(Buffer& b, Cursor& c) {
  return toggle_line_comment(b, c, "//");
}
std::optional<EditDelta> duplicate(Buffer& b, Cursor& c) {
  return duplicate_line(b, c);
}

// Example row "replace": the selection over columns 1 to 3 of "abcd" becomes "x", giving "axd",
// and the caret lands at 1 + 1 = 2. Example row "tab": four spaces go in at column 1 of "ab", so
// the caret moves from column 1 to 5.
const Case kCases[] = {
    {"replace", "abcd", selection({0, 1}, {0, 3}), type_x, "axd", {0, 2}},
    {"backspace joins", "ab\ncd", caret_at(1, 0), delete_backward, "abcd", {0, 2}},
    {"backspace at start", "ab", caret_at(0, 0), delete_backward, std::nullopt, {}},
    {"backspace crlf takes lf", "a\r\nb", caret_at(1, 0), delete_backward, "a\rb", {1, 0}},
    {"delete joins", "ab\ncd", caret_at(0, 2), delete_forward, "abcd", {0, 2}},
    {"delete at end", "ab", caret_at(0, 2), delete_forward, std::nullopt, {}},
    {"word back", "foo bar", caret_at(0, 7), delete_word_backward, "foo ", {0, 4}},
    {"word back at line start", "ab\ncd", caret_at(1, 0), delete_word_backward, std::nullopt, {}},
    {"word forward", "foo bar", caret_at(0, 0), delete_word_forward, "bar", {0, 0}},
    {"word forward at line end", "ab\ncd", caret_at(0, 2), delete_word_forward, std::nullopt, {}},
    {"tab", "ab", caret_at(0, 1), tab4, "a    b", {0, 5}},
    {"indent lines", "a\nb\nc", selection({0, 2}, {2, 0}), tab4, "    a\n    b\n    c", {2, 4}},
    {"dedent six", "      x", caret_at(0, 6), dedent4, "  x", {0, 2}},
    {"dedent two", "  x", caret_at(0, 2), dedent4, "x", {0, 0}},
    {"dedent nothing", "x", caret_at(0, 0), dedent4, std::nullopt, {}},
    {"dedent tab", "\tx", caret_at(0, 2), dedent_tab, "x", {0, 1}},
    {"dedent spaces in tab mode", "    x", caret_at(0, 0), dedent_tab, std::nullopt, {}},
    {"dedent lines", "    a\n  b\nc", selection({0, 5}, {2, 1}), dedent4, "a\nb\nc", {2, 1}},
    {"newline indent", "    foo", caret_at(0, 7), newline, "    foo\n    ", {1, 4}},
    {"comment add", "a\n// b", selection({0, 0}, {1, 1}), comment, "// a\n// // b", {1, 1}},
    {"comment remove", "// a\n  //b", selection({0, 0}, {1, 1}), comment, "a\n  b", {1, 1}},
    {"comment one space", "//  a", caret_at(0, 0), comment, " a", {0, 0}},
    {"comment skips blank", "a\n\nb", selection({0, 0}, {2, 1}), comment, "// a\n\n// b", {2, 1}},
    {"comment col 0 end", "a\nb\nc", selection({0, 0}, {2, 0}), comment, "// a\n// b\nc", {2, 0}},
    {"duplicate last", "x", caret_at(0, 1), duplicate, "x\nx", {1, 1}},
    {"duplicate first", "a\nb", caret_at(0, 0), duplicate, "a\na\nb", {1, 0}},
    {"line down", "a\nb", caret_at(0, 1), move_line_down, "b\na", {1, 1}},
    {"line up", "a\nb\n", caret_at(1, 0), move_line_up, "b\na\n", {0, 0}},
    {"line up at top", "a\nb", caret_at(0, 0), move_line_up, std::nullopt, {}},
    // Every line keeps its own break; no move or duplicate joins two lines.
    {"line down past cr", "a\nb\rc", caret_at(0, 1), move_line_down, "b\ra\nc", {1, 1}},
    {"line down crlf to last", "a\r\nb", caret_at(0, 0), move_line_down, "b\r\na", {1, 0}},
    {"line up last past ls", "a\nb\u2028c", caret_at(2, 1), move_line_up, "a\nc\u2028b", {1, 1}},
    {"line up nel", "a\u0085b\fc", caret_at(1, 0), move_line_up, "b\fa\u0085c", {0, 0}},
    {"line down ps", "a\u2029b\vc", caret_at(1, 0), move_line_down, "a\u2029c\vb", {2, 0}},
    {"dedent joins cr and lf", "a\r\t\nb", selection({0, 0}, {2, 1}), dedent_tab, "a\r\nb", {1, 0}},
    {"duplicate empty last after cr", "a\r", caret_at(1, 0), duplicate, "a\r\r", {2, 0}},
    {"duplicate last after crlf", "a\r\nb", caret_at(1, 1), duplicate, "a\r\nb\r\nb", {2, 1}},
    {"duplicate line with cr", "a\rb", caret_at(0, 1), duplicate, "a\ra\rb", {1, 1}},
    {"line down at bottom", "a\nb", caret_at(1, 0), move_line_down, std::nullopt, {}},
};

} // namespace

// Each case starts from a fresh buffer, so no case sees another case's edits.
TEST(EditOps, TableOfCases) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.name);
    Buffer b = Buffer::from_str(k.text);
    Cursor c = k.cursor;
    const std::optional<EditDelta> d = k.op(b, c);
    // A case with nothing to do must report that and also change nothing.
    if (!k.result) {
      EXPECT_FALSE(d);
      EXPECT_EQ(b.text(), k.text);
      EXPECT_EQ(c, k.cursor);
      continue;
    }
    ASSERT_TRUE(d);
    EXPECT_EQ(b.text(), *k.result);
    EXPECT_EQ(c.caret, k.caret);
    // The delta records the cursor as it was before the operation and as the operation left it.
    EXPECT_EQ(d->cursor_before, k.cursor);
    EXPECT_EQ(d->cursor_after, c);
    expect_reversible(k.text, k.cursor, b, c, *d);
  }
}

TEST(EditOps, IndentKeepsSelectionShape) {
  Buffer b = Buffer::from_str("a\nb\nc");
  Cursor c = selection({0, 2}, {2, 0});
  const EditDelta d = indent_or_insert_tab(b, c, UseSpaces::Yes, 4);
  EXPECT_EQ(c.anchor, (Pos{0, 6}));
  EXPECT_EQ(c.caret, (Pos{2, 4}));
  // The delta replaces the whole line range starting at offset 0, rather than making one insertion
  // per line.
  EXPECT_EQ(d.at, 0u);
  EXPECT_EQ(d.removed, "a\nb\nc");
}

// An anchor equal to the caret counts as no selection: backspace removes the single 'b' before the
// caret and drops the anchor.
TEST(EditOps, SelectionWithEqualAnchorDeletesOneCharacter) {
  Buffer b = Buffer::from_str("abc");
  Cursor c = selection({0, 2}, {0, 2});
  ASSERT_TRUE(delete_backward(b, c));
  EXPECT_EQ(b.text(), "ac");
  EXPECT_FALSE(c.anchor);
}

TEST(EditOps, SwapLinesText) {
  const Buffer b = Buffer::from_str("a\nb");
  const auto swap = swap_lines_text(b, 0);
  ASSERT_TRUE(swap);
  EXPECT_EQ(swap->removed, "a\nb");
  EXPECT_EQ(swap->inserted, "b\na");
  EXPECT_FALSE(swap_lines_text(b, 1));
  // A width of 0 in space mode gives an empty indent, and tab mode gives a single tab for width 8.
  EXPECT_EQ(indent_str(UseSpaces::Yes, 0), "");
  EXPECT_EQ(indent_str(UseSpaces::No, 8), "\t");
}

// Each block is a {first, last} line range, and every block moves one line in the given direction.
// For example, moving blocks {1,1} and {2,2} of "a\nb\nc\nd" up gives "b\nc\na\nd". No swap is
// produced when a block would pass the first or last line, lies beyond the text, or would leave a
// lone CR directly before an LF.
TEST(EditOps, MoveBlocksMovesEachBlockOnce) {
  const struct {
    const char* text;
    std::vector<LineBlock> blocks;
    bool up;
    std::optional<std::string> result;
  } cases[] = {
      {"a\nb\nc\nd", {{1, 1}, {2, 2}}, true, "b\nc\na\nd"},
      {"a\nb\nc\nd", {{1, 1}, {2, 2}}, false, "a\nd\nb\nc"},
      {"a\nb\nc\nd\ne", {{1, 1}, {3, 3}}, true, "b\na\nd\nc\ne"},
      {"a\nb\nc\nd\ne", {{0, 0}, {2, 3}}, false, "b\na\ne\nc\nd"},
      {"a\nb\rc", {{1, 2}}, true, "b\rc\na"},
      {"a\nb", {{0, 0}, {1, 1}}, true, std::nullopt},
      {"a\nb\nc", {{2, 2}}, false, std::nullopt},
      {"a\nb", {{3, 3}}, true, std::nullopt},
      // A lone CR may not come to stand before an LF: "f\r\n" would be one line.
      {"\nf\r", {{1, 1}}, true, std::nullopt},
      {"x\ra\n\nb", {{2, 2}}, true, std::nullopt},
      {"c\ra\n\nz", {{0, 0}}, false, std::nullopt},
      {"x\ra\nb", {{2, 2}}, true, "x\rb\na"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    const Buffer b = Buffer::from_str(k.text);
    const std::optional<LineSwap> swap = move_blocks_text(b, k.blocks, k.up);
    ASSERT_EQ(swap.has_value(), k.result.has_value());
    if (!swap)
      continue;
    // The swap is applied as a removal followed by an insertion at a character offset, so the
    // removed text is measured in characters, not bytes.
    Buffer after = b;
    after.remove(swap->at, swap->at + count_chars(swap->removed));
    after.insert(swap->at, swap->inserted);
    EXPECT_EQ(after.text(), *k.result);
    // Moving blocks never joins or splits lines, so the line count is unchanged.
    EXPECT_EQ(after.len_lines(), b.len_lines());
  }
}

// Each invalid byte is stored as one U+FFFD, so two bytes inserted at column 1 leave the caret at
// column 1 + 2 = 3.
TEST(EditOps, InvalidUtf8IsStoredAndCountedAsReplacementCharacters) {
  Buffer b = Buffer::from_str("ab");
  Cursor c = caret_at(0, 1);
  const EditDelta d = replace_selection(b, c, std::string_view("\x80\xff", 2));
  EXPECT_EQ(b.text(), "a\uFFFD\uFFFDb");
  EXPECT_EQ(c.caret, (Pos{0, 3}));
  expect_reversible("ab", caret_at(0, 1), b, c, d);
}
