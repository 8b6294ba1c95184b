// Row windows, per-row clipping, alpha and effective indentation.

#include "markers.h"

#include "tavok_widget_text_editor/view.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace tavok_widget_text_editor;
using tavok_widget_text_editor_core::Span;
using tavok_widget_text_editor_core::SpanKind;

// "aaaa bbbb cccc" wrapped at 5 columns: rows start at 0, 5, 10; then "x".
Disposicion wrapped(const Buffer& b) {
  Disposicion d = Disposicion::create(b.len_lines(), 16.8f);
  d.con_ajuste(std::make_shared<const MapaAjuste>(
      *MapaAjuste::construir(5, b.len_lines(), b.line_lens(), b)));
  return d;
}

TEST(Ventana, PiecesAndPlaces) {
  const Buffer b = Buffer::from_str("aaaa bbbb cccc\nx");
  const Disposicion d = wrapped(b);
  // The last field counts rows from the first, so {0, 4} takes all four rows and {1, 1} only the
  // second.
  const Ventana all{&d, 0, 4};
  EXPECT_EQ(all.tramos(0, 3, 12),
            (std::vector<TramoFila>{{0, 3, 5, false}, {1, 0, 5, false}, {2, 0, 2, true}}));
  const Ventana middle{&d, 1, 1};
  // Pieces count from the window's first row, so layout row 1 is piece 0; the range's end lies in
  // row 2, outside, so nothing is flagged.
  EXPECT_EQ(middle.tramos(0, 0, 14), (std::vector<TramoFila>{{0, 0, 5, false}}));
  EXPECT_EQ(middle.ubicar(0, 7), (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(middle.ubicar(0, 11), std::nullopt); // the row below the window
  EXPECT_EQ(middle.rango_lineas(), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_EQ((Ventana{&d, 2, 2}.rango_lineas()), (std::pair<std::size_t, std::size_t>{0, 1}));
  EXPECT_EQ((Ventana{&d, 0, 0}.rango_lineas()), (std::pair<std::size_t, std::size_t>{0, 0}));
  EXPECT_TRUE(all.tramos(0, 4, 4).empty());
  Disposicion folded = Disposicion::create(3, 16.8f);
  folded.con_pliegues({{1, 1}});
  EXPECT_TRUE((Ventana{&folded, 0, 2}.tramos(1, 0, 3)).empty());
  EXPECT_EQ((Ventana{&folded, 0, 2}.ubicar(1, 0)), std::nullopt);
}

TEST(Clipping, RowsCutRunsAndSpans) {
  const std::string line = "añaa bbbb cccc\n";
  const RowDescription whole{0, 0, std::nullopt};
  // Row "second" covers columns 5 to 10; the two-byte ñ puts them at bytes 6 to 11, and the runs
  // it keeps are rebased to the row's first byte.
  const RowDescription second{0, 5, 10};
  const Color red = Color::rgba8(255, 0, 0);
  const std::vector<ColorRun> runs{{0, 6, red}, {6, 11, red}, {11, 16, red}};
  std::vector<ColorRun> scratch;
  const auto same = runs_de_fila(runs, line, whole, scratch);
  EXPECT_EQ(same.data(), runs.data()); // the whole line: no copy
  // Row bytes [6, 11): the run ending at byte 6 is dropped.
  const auto cut = runs_de_fila(runs, line, second, scratch);
  EXPECT_EQ(std::vector<ColorRun>(cut.begin(), cut.end()), (std::vector<ColorRun>{{0, 5, red}}));

  const std::vector<Span> spans{{0, 7, SpanKind::Keyword}, {7, 14, SpanKind::String}};
  std::vector<Span> span_scratch;
  // Spans are cut by columns, without the line text: [5, 7) and [7, 10) rebased to 5 give [0, 2)
  // and [2, 5).
  const auto s = spans_de_fila(spans, second, span_scratch);
  EXPECT_EQ(std::vector<Span>(s.begin(), s.end()),
            (std::vector<Span>{{0, 2, SpanKind::Keyword}, {2, 5, SpanKind::String}}));
  EXPECT_EQ(spans_de_fila(spans, whole, span_scratch).data(), spans.data());
  const std::vector<StyledSpan> styled{
      {std::string("t"), red, 3, 12, std::nullopt, std::nullopt, 7, 1}};
  std::vector<StyledSpan> styled_scratch;
  const auto st = styled_de_fila(styled, RowDescription{0, 10, std::nullopt}, styled_scratch);
  ASSERT_EQ(st.size(), 1u);
  EXPECT_EQ(st[0].start, 0u);
  EXPECT_EQ(st[0].end, 2u);
  EXPECT_EQ(st[0].weight, 7);
}

TEST(Palette, AlphaAndDefaults) {
  // Half of 255 is 127.5, kept as 127; 2.0 is clamped to 255.
  EXPECT_EQ(with_alpha(Color::rgba8(10, 20, 30), 0.5f), Color::rgba8(10, 20, 30, 127));
  EXPECT_EQ(with_alpha(Color::rgba8(10, 20, 30), 2.0f), Color::rgba8(10, 20, 30, 255));
  // Not a number counts as nothing, in the alpha asked for and in the colour's own.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(with_alpha(Color::rgba8(10, 20, 30), nan), Color::rgba8(10, 20, 30, 0));
  EXPECT_EQ(with_alpha(Color::rgba(nan, 0, 0, nan), 1.0f), Color::rgba8(0, 0, 0, 0));
  const EditorPalette p;
  EXPECT_EQ(p.background, Color::rgba8(0x10, 0x14, 0x1c));
  EXPECT_EQ(p.info, Color::rgba8(0x61, 0xaf, 0xef));
}

TEST(Indent, EffectiveIndentOfBlankLines) {
  EditorState s = markers::state_from("|\t  x\n\n  \ny");
  EXPECT_EQ(sangria_efectiva(s, 2), 6u);
  EXPECT_EQ(sangria_efectiva(s, 3), 0u);
  std::string text = "    deep\n";
  for (int i = 0; i < 70; ++i)
    text += "\n";
  s.set_text(text);
  EXPECT_EQ(sangria_efectiva(s, 70), 0u);
  EXPECT_EQ(sangria_efectiva(s, 60), 4u);
}

} // namespace
