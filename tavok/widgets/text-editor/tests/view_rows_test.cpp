#include "tavok_widget_text_editor/view_rows.h"

#include "tavok_widget_text_editor_core/plegado.h"

#include "tavok_widget_text_editor/document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tavok_widget_text_editor;
using tavok_widget_text_editor_core::Buffer;
using V = std::vector<std::size_t>;

// Two foldable blocks, headers at lines 1 and 4.
constexpr const char* kTwoBlocks = "x\na\n  b\n  c\nd\n  e\n";

struct FoldChangeCase {
  const char* name;
  std::size_t at;
  std::size_t removed_chars;
  const char* inserted;
  LineChange lines;
  V folds;
};

TEST(ViewRowsFolds, FollowTheLinesOfEachChange) {
  const FoldChangeCase cases[] = {
      {"line_added_above", 0, 0, "\n", {0, 0, 1}, {2, 5}},
      {"typed_on_a_header", 3, 0, "z", {1, 0, 0}, {1, 4}},
      {"first_header_removed", 0, 4, "", {0, 1, 0}, {3}},
      {"lines_inside_a_block_joined", 7, 1, "", {2, 1, 0}, {1, 3}},
      {"change_below_every_fold", 14, 0, "\n\n", {5, 0, 2}, {1, 4}},
  };
  for (const FoldChangeCase& c : cases) {
    Buffer b = Buffer::from_str(kTwoBlocks);
    ViewRows rows;
    ASSERT_TRUE(rows.fold(b, 1)) << c.name;
    ASSERT_TRUE(rows.fold(b, 4)) << c.name;
    b.remove(c.at, c.at + c.removed_chars);
    b.insert(c.at, c.inserted);
    rows.note_change(b, c.lines);
    EXPECT_EQ(rows.plegados(), c.folds) << c.name;
    // The kept regions are the ones read afresh from the text.
    std::vector<std::string> texts;
    for (std::size_t l = 0; l < b.len_lines(); ++l)
      texts.push_back(b.line(l));
    EXPECT_EQ(rows.plegables(b), tavok_widget_text_editor_core::plegables(texts)) << c.name;
  }
}

TEST(ViewRowsFolds, FoldOnlyWhereARegionStarts) {
  const Buffer b = Buffer::from_str(kTwoBlocks);
  ViewRows rows;
  EXPECT_FALSE(rows.fold(b, 2)); // inside a block, opens none
  EXPECT_TRUE(rows.fold(b, 1));
  EXPECT_FALSE(rows.fold(b, 1)); // already folded
  EXPECT_EQ(rows.tramos_plegados(b), (std::vector<TramoPlegado>{{2, 3}}));
  EXPECT_FALSE(rows.unfold(4));
  EXPECT_TRUE(rows.unfold(1));
  rows.fold_all(b);
  EXPECT_EQ(rows.plegados(), (V{1, 4}));
  rows.revelar(b, 5);
  EXPECT_EQ(rows.plegados(), (V{1}));
}

// A key reads rows through refresh: after a change the map is the one the current text
// gives at the width it was last prepared for, never the older text's.
TEST(ViewRowsWrap, RefreshFollowsTheTextAtTheLastWidth) {
  Document doc;
  doc.set_text("short\nabcd efgh ijkl mnop\nx");
  ViewRows rows;
  const EditorMetrics m;
  const float width = 20 + 7.2f * 10;
  rows.refresh(doc); // wrap off, no width yet: nothing to follow
  EXPECT_FALSE(rows.mapa_ajuste());
  rows.set_ajuste(true);
  rows.refresh(doc); // no width yet
  EXPECT_FALSE(rows.mapa_ajuste());
  rows.preparar_ajuste(doc, width, m);
  ASSERT_TRUE(rows.mapa_ajuste());
  EXPECT_EQ(rows.disposicion(doc.buffer(), m).filas(), 4U);

  // The long line loses its tail: no line wraps any more.
  doc.buffer().remove(16, 27);
  rows.note_change(doc.buffer(), doc.note_change(16, "ijkl mnop\nx", ""));
  doc.bump_revision();
  rows.refresh(doc);
  EXPECT_FALSE(rows.mapa_ajuste());
  EXPECT_EQ(rows.disposicion(doc.buffer(), m).filas(), 2U);

  rows.set_ajuste(false);
  rows.set_floors({2, 1});
  rows.preparar_ajuste(doc, width, m); // floors alone give a map
  ASSERT_TRUE(rows.mapa_ajuste());
  EXPECT_EQ(rows.disposicion(doc.buffer(), m).filas(), 3U);
}

// Rows show a line without its break, so a CR LF line is cut as the same line ended by LF:
// the map kept across an edit (only the typed line cut again) is the one built afresh, and a
// document whose lines all fit the width keeps none.
TEST(ViewRowsWrap, CrLfLinesWrapAsLfLinesAfterAnEdit) {
  const struct {
    const char* line;
    std::size_t rows; // of the line typed above "x", at 10 columns
  } cases[] = {
      {"abcdefghi", 2},    // below the width
      {"abcdefghij", 2},   // at the width
      {"abcdefghij k", 3}, // above it: one cut
  };
  const EditorMetrics m;
  const float width = 20 + 7.2f * 10;
  for (const auto& c : cases) {
    for (const char* brk : {"\n", "\r\n"}) {
      const std::string typed = std::string(c.line) + brk;
      SCOPED_TRACE(typed);
      Document doc;
      doc.set_text("x");
      ViewRows rows;
      rows.set_ajuste(true);
      rows.preparar_ajuste(doc, width, m);
      doc.buffer().insert(0, typed);
      rows.note_change(doc.buffer(), doc.note_change(0, "", typed));
      doc.bump_revision();
      rows.refresh(doc);
      const Buffer& b = doc.buffer();
      const auto full = MapaAjuste::construir(10, b.len_lines(), b.line_lens(), b);
      ASSERT_EQ(rows.mapa_ajuste() != nullptr, full.has_value());
      if (full) {
        EXPECT_EQ(rows.mapa_ajuste()->primera_fila, full->primera_fila);
        EXPECT_EQ(rows.mapa_ajuste()->columnas, full->columnas);
      }
      EXPECT_EQ(rows.disposicion(b, m).filas(), c.rows);
    }
  }
}

TEST(ViewRowsDrag, ContinuesWhileThePressPointStays) {
  const Buffer b = Buffer::from_str("abc\ndefgh\nij");
  EditorMetrics m;
  m.line_height = 10;
  m.char_width = 10;
  using Pos = ViewRows::Pos;
  const float x = kInsetX + 15; // column 1.5: rounds to 2
  const float y = kInsetY + 5;  // row 0
  ViewRows rows;
  ViewRows::DragStep step = rows.drag(b, m, x, y, 0, 0);
  EXPECT_EQ(step.press, (Pos{0, 2}));
  EXPECT_EQ(step.caret, (Pos{0, 2}));
  step = rows.drag(b, m, x, y, 30, 10); // 4.5 columns round away from zero
  EXPECT_EQ(step.press, std::nullopt);
  EXPECT_EQ(step.caret, (Pos{1, 5}));
  step = rows.drag(b, m, x, y, 100, 100); // the deltas add up; clamped into the text
  EXPECT_EQ(step.press, std::nullopt);
  EXPECT_EQ(step.caret, (Pos{2, 2}));
  step = rows.drag(b, m, kInsetX, kInsetY, 0, 0); // another press point: a new drag
  EXPECT_EQ(step.press, (Pos{0, 0}));
  rows.end_drag();
  rows.scroll_by(1, b.last_line()); // rows count from the first visible line
  step = rows.drag(b, m, kInsetX, kInsetY, 0, 0);
  EXPECT_EQ(step.press, (Pos{1, 0}));
}

} // namespace
