/*
 * Checks Document's change bookkeeping. After the buffer is edited by hand, note_change reports
 * the affected lines and queues exactly one tree edit. Highlighted spans are cached per revision
 * and language.
 */
#include "tavok_widget_text_editor/document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tavok_widget_text_editor;
using tavok_widget_text_editor_core::Language;

struct ChangeCase {
  const char* name;
  const char* before;
  std::size_t at;
  std::size_t removed_chars;
  const char* inserted;
  LineChange lines;
};

TEST(Document, NotesTheLinesOfEachChangeAndQueuesItsTreeEdit) {
  // In the CRLF case the two removed characters count as a single line break.
  const ChangeCase cases[] = {
      {"typing", "ab\ncd", 4, 0, "x", {1, 0, 0}},
      {"break_inserted", "ab\ncd", 1, 0, "\n", {0, 0, 1}},
      {"crlf_removed_is_one_break", "a\r\nb\nc", 1, 2, "", {0, 1, 0}},
      {"lines_replaced", "a\nb\nc\nd", 2, 3, "x\ny\nz", {1, 1, 2}},
  };
  for (const ChangeCase& c : cases) {
    Document d;
    d.set_text(c.before);
    auto& b = d.buffer();
    // The removed text is read before the removal, since note_change takes it as a string.
    const std::string removed = b.slice(c.at, c.at + c.removed_chars);
    b.remove(c.at, c.at + c.removed_chars);
    b.insert(c.at, c.inserted);
    EXPECT_EQ(d.note_change(c.at, removed, c.inserted), c.lines) << c.name;
    EXPECT_EQ(d.pending_edits().size(), 1U) << c.name;
  }
}

TEST(Document, HighlightsOncePerRevisionAndLanguage) {
  Document d;
  d.set_text("fn a() {}\n");
  EXPECT_EQ(d.revision(), 1U);
  EXPECT_EQ(d.history().undo_steps().size(), 0U);
  d.buffer().insert(0, "x");
  (void)d.note_change(0, "", "x");
  const auto first = d.highlighted_spans(Language::Rust);
  EXPECT_TRUE(d.pending_edits().empty()); // handed to the highlighter
  EXPECT_EQ(first.size(), 2U);
  EXPECT_EQ(d.highlighted_spans(Language::Rust), first);
  // Plain text yields no spans at all.
  EXPECT_TRUE(d.highlighted_spans(Language::Text).empty());
  d.bump_revision();
  EXPECT_EQ(d.highlighted_spans(Language::Rust), first); // same text, computed again
}

} // namespace
