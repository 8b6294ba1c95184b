/*
 * Tests the undo stack and the clipboards. They cover how typed deltas merge into one step, the
 * step limit, how a new edit clears the redo history, and how memory and null clipboards store
 * text. A randomized test runs every editing operation against a plain UTF-32 model of the text.
 * It checks that each delta describes exactly the change made, that undo restores text and cursor,
 * and that the whole history undoes back to the start and redoes back to the end.
 */
#include "tavok_widget_text_editor_core/clipboard.h"
#include "tavok_widget_text_editor_core/undo.h"

#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavok_widget_text_editor_core;

namespace {

// Types the text over the cursor's selection and returns the delta, which the tests then push onto
// the stack.
EditDelta typed(Buffer& b, Cursor& c, const char* text) {
  return replace_selection(b, c, text);
}

} // namespace

TEST(UndoStack, TypingCoalescesIntoOneStep) {
  Buffer b;
  Cursor c;
  UndoStack stack;
  for (const char* ch : {"a", "b", "c"})
    stack.push_coalesce(typed(b, c, ch), Coalesce::Yes);
  // All three pushes merged, so a single undo removes "abc" and returns the cursor to its default.
  EXPECT_EQ(stack.undo_steps().size(), 1u);
  EXPECT_TRUE(stack.undo(b, c));
  EXPECT_EQ(b.text(), "");
  EXPECT_EQ(c, Cursor{});
}

// Each row types two pieces with coalescing requested and gives how many undo steps result: a
// newline, or a paste containing one, keeps the pieces apart, while "\n  " followed by "a" merges
// into one step.
TEST(UndoStack, MergeRule) {
  const struct {
    const char* name;
    const char* first;
    const char* second;
    bool moved; // caret moved between the two
    std::size_t steps;
  } cases[] = {
      {"newline starts a step", "a", "\n", false, 2},
      {"after a newline step", "\n", "a", false, 2},
      {"after newline and indent", "\n  ", "a", false, 1},
      {"elsewhere", "a", "b", true, 2},
      {"paste with newline", "a", "b\nc", false, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Buffer b = Buffer::from_str("xyz");
    Cursor c;
    UndoStack stack;
    stack.push_coalesce(typed(b, c, k.first), Coalesce::Yes);
    if (k.moved)
      c.set_caret(b, 0, 0);
    stack.push_coalesce(typed(b, c, k.second), Coalesce::Yes);
    EXPECT_EQ(stack.undo_steps().size(), k.steps);
  }
  // A deletion between two insertions breaks the run.
  Buffer b;
  Cursor c;
  UndoStack stack;
  stack.push_coalesce(typed(b, c, "a"), Coalesce::Yes);
  // The deletion is itself a step, and the typing after it cannot merge into the typing before it,
  // giving three steps.
  stack.push_coalesce(*delete_backward(b, c), Coalesce::Yes);
  stack.push_coalesce(typed(b, c, "b"), Coalesce::Yes);
  EXPECT_EQ(stack.undo_steps().size(), 3u);
}

TEST(UndoStack, LimitAndRedo) {
  Buffer b;
  Cursor c;
  UndoStack stack;
  for (int i = 0; i < 300; ++i)
    stack.push(typed(b, c, "x"));
  // With 300 pushes and a limit of 256, the oldest 44 steps are dropped and cannot be undone.
  EXPECT_EQ(stack.undo_steps().size(), 256u);
  for (int i = 0; i < 256; ++i)
    EXPECT_TRUE(stack.undo(b, c));
  EXPECT_FALSE(stack.undo(b, c));
  // Undoing all 256 kept steps leaves the 44 x's whose steps were dropped.
  EXPECT_EQ(b.text(), std::string(44, 'x'));
  EXPECT_TRUE(stack.redo(b, c));
  EXPECT_EQ(b.text(), std::string(45, 'x'));
  // A new push clears the redo history, so the next redo fails.
  stack.push(typed(b, c, "y"));
  EXPECT_FALSE(stack.redo(b, c));

  // A capacity of 0 keeps no step at all.
  UndoStack none = UndoStack::with_capacity(0);
  none.push(typed(b, c, "z"));
  EXPECT_TRUE(none.undo_steps().empty());
}

TEST(Clipboards, MemAndNull) {
  MemClipboard mem;
  EXPECT_FALSE(mem.get());
  mem.set("x");
  EXPECT_EQ(mem.get(), "x");
  // Reading the clipboard does not consume its content, so a second read returns the same text.
  EXPECT_EQ(mem.get(), "x");
  NullClipboard null;
  null.set("x");
  // The null clipboard discards what is set and always reads back as empty.
  EXPECT_FALSE(null.get());
}

// Random operations against a plain model of the text: every delta describes exactly the
// change made, undo restores text and cursor, and the whole history undoes and redoes.
TEST(UndoStack, RandomEditsAgainstPlainModel) {
  // A fixed seed makes every run draw the same sequence of operations.
  std::mt19937 rng(11);
  const char* pieces[] = {"a",  "ñ",  " ",  "\n",     "\r\n",   "\t",     "//",
                          "é😀", "\r", "\v", "\u0085", "\u2028", "\u2029", "{"};
  // Texts with every kind of line break, some ending with one.
  const char* texts[] = {"fn main() {\n    let x = 1;\r\n}\n// end\u2028tail",
                         "a\rb\vc\fd\u0085e\u2029f\r", "  x\r\n\r\ny\u2028\u2028z\n"};
  for (int round = 0; round < 30; ++round) {
    Buffer b = Buffer::from_str(texts[round % std::size(texts)]);
    Cursor c;
    UndoStack stack = UndoStack::with_capacity(1000);
    std::u32string model;
    // The model is indexed by character, the same unit as the delta's offset.
    model = platform::unicode::to_utf32(b.text());
    const std::string initial = b.text();
    // Records the text and cursor after every applied step; the last entry is compared after the
    // full redo.
    std::vector<std::pair<std::string, Cursor>> states{{initial, c}};
    for (int step = 0; step < 60; ++step) {
      // Place the caret (and maybe an anchor) somewhere, then run an operation.
      const std::size_t n = b.len_chars();
      // The caret may land at any character offset, including the end of the text, and an anchor
      // is added about one time in three.
      c.caret = b.offset_to_pos(rng() % (n + 1));
      c.preferred_col = c.caret.col;
      c.anchor =
          rng() % 3 == 0 ? std::optional<Pos>(b.offset_to_pos(rng() % (n + 1))) : std::nullopt;
      const Cursor before = c;
      const std::string text_before = b.text();
      std::optional<EditDelta> d;
      const unsigned op = rng() % 12;
      switch (op) {
      case 0:
        d = replace_selection(b, c, pieces[rng() % std::size(pieces)]);
        break;
      case 1:
        d = delete_backward(b, c);
        break;
      case 2:
        d = delete_forward(b, c);
        break;
      case 3:
        d = delete_word_backward(b, c);
        break;
      case 4:
        d = delete_word_forward(b, c);
        break;
      case 5:
        // Both the space mode and the width (0 to 4) are random, so a width of 0 is also covered.
        d = indent_or_insert_tab(b, c, UseSpaces{rng() % 2 == 0}, rng() % 5);
        break;
      case 6:
        d = dedent(b, c, UseSpaces{rng() % 2 == 0}, rng() % 5);
        break;
      case 7:
        d = insert_newline_auto_indent(b, c);
        break;
      case 8:
        d = toggle_line_comment(b, c, "//");
        break;
      case 9:
        d = duplicate_line(b, c);
        break;
      case 10:
        d = move_line_up(b, c);
        break;
      default:
        d = move_line_down(b, c);
        break;
      }
      // An operation that returns no delta must not have touched the buffer or the cursor.
      if (!d) {
        ASSERT_EQ(b.text(), text_before);
        ASSERT_EQ(c, before);
        continue;
      }
      // The delta is the change: the model edited by it equals the buffer.
      const std::u32string removed = platform::unicode::to_utf32(d->removed);
      // The removed text must match the model at the delta's offset before the model is edited by
      // the delta.
      ASSERT_EQ(model.substr(d->at, removed.size()), removed);
      model.replace(d->at, removed.size(), platform::unicode::to_utf32(d->inserted));
      ASSERT_EQ(platform::unicode::to_utf32(b.text()), model);
      ASSERT_EQ(d->cursor_before, before);
      ASSERT_EQ(d->cursor_after, c);
      // Moving a line keeps every line, duplicating adds one: no line is joined to another.
      const std::size_t lines_before = Buffer::from_str(text_before).len_lines();
      // Operation 9 duplicates a line and must add exactly one line.
      if (op == 9) {
        ASSERT_EQ(b.len_lines(), lines_before + 1) << text_before;
      }
      // Operations 10 and 11 move a line and must keep the line count.
      if (op == 10 || op == 11) {
        ASSERT_EQ(b.len_lines(), lines_before)
            << testing::PrintToString(text_before) << " " << c.caret.line << " "
            << testing::PrintToString(b.text());
      }
      // The caret always ends on a valid position.
      ASSERT_LT(c.caret.line, b.len_lines()) << op << " " << text_before;
      // The caret's column may equal the line's length, meaning the end of that line.
      ASSERT_LE(c.caret.col, b.line_len_chars(c.caret.line));

      // The delta is undone on a copy, so the session continues from the edited buffer.
      Buffer check = b;
      Cursor cc = c;
      d->undo(check, cc);
      ASSERT_EQ(check.text(), text_before);
      ASSERT_EQ(cc, before);

      // Coalescing is chosen at random, so the history mixes merged and separate steps. A capacity
      // of 1000 is above the 60 steps per round, so no step is dropped.
      stack.push_coalesce(*d, Coalesce{rng() % 2 == 0});
      states.emplace_back(b.text(), c);
    }
    const std::string final_text = b.text();
    // With no step dropped, undoing everything must return the buffer to the round's starting
    // text.
    while (stack.undo(b, c)) {
    }
    EXPECT_EQ(b.text(), initial);
    while (stack.redo(b, c)) {
    }
    EXPECT_EQ(b.text(), final_text);
    // After the full redo, the cursor must be the one recorded after the last step.
    EXPECT_EQ(c, states.back().second);
  }
}
