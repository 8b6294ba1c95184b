#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "tavok_text/draw.h"
#include "tavok_text/emoji.h"
#include "tavok_text/fonts.h"
#include "tavok_text/typesetter.h"

using namespace tavok_text;

namespace {

Layout plain(Typesetter& ts, std::string_view text, float size = 20,
             std::optional<float> max_width = std::nullopt, std::uint8_t align = 0) {
  return ts.layout(text, size, max_width, align, 1.2f, false, std::nullopt, 400, false, false, 0,
                   0);
}

bool uses_embedded(const GlyphRunInfo& run, std::size_t font) {
  auto bytes = embedded_fonts()[font].bytes;
  return run.font.data.size() == bytes.size() &&
         std::memcmp(run.font.data.data(), bytes.data(), bytes.size()) == 0;
}

} // namespace

TEST(Typesetter, RegistersTheEmbeddedFonts) {
  Typesetter ts;
  EXPECT_TRUE(ts.hay_familia("Inter"));
  EXPECT_TRUE(ts.hay_familia("dejavu sans"));
  EXPECT_TRUE(ts.hay_familia("Liberation Mono"));
  EXPECT_FALSE(ts.hay_familia("No Such Family 42"));
  auto fams = ts.familias_disponibles();
  EXPECT_TRUE(std::is_sorted(fams.begin(), fams.end()));
  EXPECT_EQ(std::adjacent_find(fams.begin(), fams.end()), fams.end());
}

TEST(Typesetter, SansSerifTextIsSetInTheEmbeddedInter) {
  Typesetter ts;
  Layout l = plain(ts, "Hello world");
  ASSERT_EQ(l.lines.size(), 1u);
  ASSERT_FALSE(l.runs.empty());
  EXPECT_TRUE(uses_embedded(l.runs[0], 0));
  EXPECT_FLOAT_EQ(l.runs[0].font_size, 20);
  EXPECT_EQ(l.glyphs.size(), 11u);
  EXPECT_GT(l.width, 80);
  EXPECT_LT(l.width, 140);
  EXPECT_NEAR(l.height, 24, 0.5); // line height 1.2 × 20
  Layout mono = ts.layout("abc", 20, std::nullopt, 0, 1.2f, false, "Liberation Mono", 400, false,
                          false, 0, 0);
  ASSERT_FALSE(mono.runs.empty());
  EXPECT_TRUE(uses_embedded(mono.runs[0], 2));
  // Liberation Mono advances are 0.6 em.
  EXPECT_NEAR(mono.width, 36, 0.5);
  Layout bold = ts.layout("abc", 20, std::nullopt, 0, 1.2f, false, "Liberation Mono", 700, false,
                          false, 0, 0);
  EXPECT_TRUE(uses_embedded(bold.runs[0], 3));
}

TEST(ShapeCache, SameArgumentsHitAndAnyChangeMisses) {
  Typesetter ts;
  auto misses = [&] { return ts.cache().misses; };
  auto hits = [&] { return ts.cache().hits; };
  (void)plain(ts, "label", 14);
  (void)plain(ts, "label", 14);
  EXPECT_EQ(misses(), 1u);
  EXPECT_EQ(hits(), 1u);
  (void)plain(ts, "label", 14.000001f);
  EXPECT_EQ(misses(), 2u);
  (void)ts.layout("label", 14, std::nullopt, 0, 1.3f, false, std::nullopt, 400, false, false, 0, 0);
  EXPECT_EQ(misses(), 3u);
  (void)ts.layout("label", -0.0f, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0,
                  0);
  (void)ts.layout("label", 0.0f, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0,
                  0);
  EXPECT_EQ(misses(), 5u);
  // A hit is a copy the caller may change.
  Layout a = plain(ts, "label", 14);
  a.glyphs.clear();
  EXPECT_FALSE(plain(ts, "label", 14).glyphs.empty());
}

TEST(ShapeCache, TwoGenerationsRotateAtCapacity) {
  Typesetter ts;
  auto text = [](int i) { return "t" + std::to_string(i); };
  for (int i = 0; i < 512; ++i)
    (void)plain(ts, text(i), 10);
  EXPECT_EQ(ts.cache().hot.size(), 512u);
  EXPECT_TRUE(ts.cache().cold.empty());
  (void)plain(ts, text(512), 10); // the 513th miss retires the hot generation
  EXPECT_EQ(ts.cache().hot.size(), 1u);
  EXPECT_EQ(ts.cache().cold.size(), 512u);
  auto misses = ts.cache().misses;
  (void)plain(ts, text(0), 10); // found in the cold map and moved back
  EXPECT_EQ(ts.cache().misses, misses);
  EXPECT_EQ(ts.cache().hot.size(), 2u);
  EXPECT_EQ(ts.cache().cold.size(), 511u);
  for (int i = 1000; i < 1510; ++i)
    (void)plain(ts, text(i), 10);
  EXPECT_EQ(ts.cache().hot.size(), 512u);
  (void)plain(ts, text(2000), 10); // second rotation: text(1) is gone, text(0) survives
  misses = ts.cache().misses;
  (void)plain(ts, text(0), 10);
  EXPECT_EQ(ts.cache().misses, misses);
  (void)plain(ts, text(1), 10);
  EXPECT_EQ(ts.cache().misses, misses + 1);
}

TEST(Typesetter, FontsOfOldSizesAreNotKeptForever) {
  Typesetter ts;
  Layout first = plain(ts, "zoom", 10);
  for (int i = 0; i < 300; ++i)
    (void)plain(ts, "zoom", 10 + float(i) * 0.1f);
  EXPECT_LE(ts.fonts_kept(), 64u);
  Layout again = plain(ts, "zoom", 10.05f);
  ASSERT_FALSE(again.runs.empty());
  EXPECT_EQ(again.runs[0].font.data.id(), first.runs[0].font.data.id());
  EXPECT_NEAR(again.runs[0].font_size, 10.05f, 0.01f);
  EXPECT_LT(again.runs[0].metrics.underline_offset, 0);
}

TEST(Typesetter, MonospaceStackPrefersNerdFontMono) {
  struct Case {
    std::vector<std::string> families;
    std::string want;
  };
  const Case cases[] = {
      {{"A Nerd Font", "B Nerd Font Mono", "Nerd Font Middle X"},
       "Liberation Mono, B Nerd Font Mono"},
      {{"A Nerd Font", "Nerd Font Middle X"}, "Liberation Mono, A Nerd Font"},
      {{"Nerd Font Middle X"}, "Liberation Mono, Nerd Font Middle X"},
      {{"DejaVu Sans", "Inter"}, "Liberation Mono"},
      {{"Z Nerd Font Mono", "Y Nerd Font Mono"}, "Liberation Mono, Y Nerd Font Mono"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(stack_monospace(c.families), c.want);
  Typesetter ts;
  EXPECT_EQ(ts.monospace_stack().rfind("Liberation Mono", 0), 0u);
}

TEST(Typesetter, ClampedLayoutsCutAtLinesAndEndInAnEllipsis) {
  Typesetter ts;
  const std::string text = "one two three four five six seven eight nine ten eleven twelve";
  auto clamped = [&](std::optional<std::size_t> max_lines, bool ellipsis, float max_width) {
    return ts.layout_clamped(text, 16, max_width, 0, 1.2f, false, std::nullopt, 400, max_lines,
                             ellipsis, false, false, 0, 0, false, {}, {}, 100);
  };
  Layout full = clamped(std::nullopt, false, 120);
  ASSERT_GE(full.lines.size(), 4u);
  EXPECT_EQ(clamped(0, true, 120).lines.size(), full.lines.size());
  Layout two = clamped(2, true, 120);
  EXPECT_LE(two.lines.size(), 2u);
  // The last layout made is the result: its text ends in "…" with no space before it.
  bool found = false;
  for (const auto& [key, layout] : ts.cache().hot) {
    if (layout.glyphs.size() == two.glyphs.size() && key.text.ends_with("\u2026") &&
        layout.lines.size() == two.lines.size()) {
      std::string before = key.text.substr(0, key.text.size() - 3);
      EXPECT_FALSE(before.empty());
      EXPECT_NE(before.back(), ' ');
      EXPECT_EQ(text.rfind(before, 0), 0u);
      found = true;
    }
  }
  EXPECT_TRUE(found);
  Layout cut = clamped(2, false, 120);
  EXPECT_EQ(cut.lines.size(), 2u);
  // Not even one character fits before the ellipsis (breaking anywhere): the ellipsis alone.
  Layout tiny = ts.layout_clamped("ab cd", 16, 0.5f, 0, 1.2f, false, std::nullopt, 400, 1, true,
                                  false, false, 0, 0, true, {}, {}, 100);
  Layout ell = ts.layout_inner("\u2026", 16, 0.5f, 0, 1.2f, false, std::nullopt, 400, false, false,
                               0, 0, true, {}, {}, 100);
  EXPECT_EQ(tiny.glyphs.size(), ell.glyphs.size());
}

TEST(Typesetter, AWordWiderThanTheLineIsCutByCharacterBeforeTheEllipsis) {
  // A bullet and a long name in a box narrower than the name: word wrapping alone would keep
  // only the bullet. The kept text is the longest prefix whose "…" still fits on the line.
  Typesetter ts;
  const std::string name = "LaboratorioDeInvestigacionAvanzada";
  std::string pasted; // a name hundreds of lines long, as a paste makes it
  while (pasted.size() < 40000)
    pasted += "conceptoLargo7_";
  struct Case {
    std::string bullet;
    const std::string* name;
    bool break_anywhere;
  };
  const Case cases[] = {
      {"\u00b7  ", &name, false}, {"\u2022 ", &name, true}, {"\u00b7  ", &pasted, true}};
  for (const auto& c : cases) {
    const std::string text = c.bullet + *c.name;
    SCOPED_TRACE(text.substr(0, 40));
    Layout l = ts.layout_clamped(text, 12, 180.0f, 0, 1.2f, false, std::nullopt, 400, 1, true,
                                 false, false, 0, 0, c.break_anywhere, {}, {}, 100);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_LE(l.width, 180.0f);
    const std::string* shown = nullptr;
    for (const auto& [key, layout] : ts.cache().hot)
      if (layout.glyphs.size() == l.glyphs.size() && layout.width == l.width &&
          key.text.ends_with("\u2026") && key.max_width == 180.0f &&
          key.break_anywhere == c.break_anywhere &&
          text.rfind(key.text.substr(0, key.text.size() - 3), 0) == 0 &&
          (shown == nullptr || key.text.size() > shown->size()))
        shown = &key.text;
    ASSERT_NE(shown, nullptr);
    // More than the bullet, less than the whole name, and one more character would not fit.
    const std::size_t kept = shown->size() - 3;
    EXPECT_GT(kept, c.bullet.size() + 5);
    EXPECT_LT(kept, text.size());
    Layout longer =
        ts.layout_inner(text.substr(0, kept + 1) + "\u2026", 12, 180.0f, 0, 1.2f, false,
                        std::nullopt, 400, false, false, 0, 0, c.break_anywhere, {}, {}, 100);
    EXPECT_GT(longer.lines.size(), 1u);
  }
  // Words that fit a line keep the cut at the end of the kept lines.
  Layout words =
      ts.layout_clamped("one two three four five six", 12, 60.0f, 0, 1.2f, false, std::nullopt, 400,
                        1, true, false, false, 0, 0, false, {}, {}, 100);
  Layout one_two = ts.layout_inner("one two\u2026", 12, 60.0f, 0, 1.2f, false, std::nullopt, 400,
                                   false, false, 0, 0, false, {}, {}, 100);
  Layout one = ts.layout_inner("one\u2026", 12, 60.0f, 0, 1.2f, false, std::nullopt, 400, false,
                               false, 0, 0, false, {}, {}, 100);
  EXPECT_TRUE(words.glyphs.size() == one_two.glyphs.size() ||
              words.glyphs.size() == one.glyphs.size());
}

TEST(Typesetter, AlignmentWrappingAndJustify) {
  Typesetter ts;
  Layout left = plain(ts, "abc", 20, 200, 0);
  Layout centre = plain(ts, "abc", 20, 200, 1);
  Layout right = plain(ts, "abc", 20, 200, 2);
  EXPECT_NEAR(left.lines[0].x, 0, 0.01);
  EXPECT_NEAR(centre.lines[0].x, (200 - left.width) / 2, 1);
  EXPECT_NEAR(right.lines[0].x, 200 - left.width, 1);
  // Codes above 3 are taken modulo 4.
  const std::string para = "aa bb cc dd ee ff gg hh ii jj kk ll mm nn";
  Layout j3 = plain(ts, para, 16, 100, 3);
  Layout j7 = plain(ts, para, 16, 100, 7);
  Layout l0 = plain(ts, para, 16, 100, 0);
  ASSERT_EQ(j3.glyphs.size(), j7.glyphs.size());
  for (std::size_t i = 0; i < j3.glyphs.size(); ++i)
    EXPECT_EQ(j3.glyphs[i].x, j7.glyphs[i].x);
  // Justified lines (all but the last) reach the container's edge.
  ASSERT_GT(j3.lines.size(), 2u);
  EXPECT_GT(j3.lines[0].width, l0.lines[0].width - 0.01f);
  EXPECT_NEAR(j3.lines[0].width, 100, 2);
  // A word wider than the container is not shifted left of 0.
  Layout wide = plain(ts, "Supercalifragilistic", 20, 40, 1);
  for (const auto& line : wide.lines)
    EXPECT_GE(line.x, 0);
}

// Sizes past any screen are set at kMaxFontSize, and lines past Pango's 32-bit sums are
// summed whole: every measure stays finite, grows with the size and the text, and glyphs
// advance evenly to a long line's end.
TEST(Typesetter, HugeSizesAndLongLinesMeasureFiniteAndMonotonic) {
  Typesetter ts;
  const std::string label = "Hola mundo";
  float last = 0;
  for (float size : {13.0f, 1e3f, kMaxFontSize, 1e5f, 1e6f, 1e9f, 3e38f}) {
    const Layout l = plain(ts, label, size);
    ASSERT_TRUE(std::isfinite(l.width) && std::isfinite(l.height)) << size;
    EXPECT_GE(l.width, last) << size;
    last = l.width;
    for (std::size_t i = 1; i < l.glyphs.size(); ++i)
      EXPECT_GT(l.glyphs[i].x, l.glyphs[i - 1].x) << size;
  }
  const Layout bounded = plain(ts, label, kMaxFontSize);
  EXPECT_EQ(plain(ts, label, 1e9f).width, bounded.width);
  EXPECT_EQ(plain(ts, label, 1e9f).height, bounded.height);
  const std::vector<TextSpan> huge = {{.start = 0, .end = 4, .size = 1e9f}};
  const std::vector<TextSpan> top = {{.start = 0, .end = 4, .size = kMaxFontSize}};
  auto spans = [&](const std::vector<TextSpan>& s) {
    return ts.layout_spans(label, 13, RunBrush{}, 400, 1.2f, false, std::nullopt, false, false, s,
                           std::nullopt, 0);
  };
  EXPECT_EQ(spans(huge).width, spans(top).width);
  const Layout spaced = ts.layout(label, 13, std::nullopt, 0, 1e30f, false, std::nullopt, 400,
                                  false, false, 1e30f, 1e30f);
  EXPECT_TRUE(std::isfinite(spaced.width) && std::isfinite(spaced.height));
  EXPECT_GT(spaced.width, 0);
  // A container wider than Pango's int reaches wraps nothing.
  EXPECT_EQ(plain(ts, "aa bb cc", 20, 3e6f).lines.size(), 1u);

  // A line of 5000 glyphs 1000 px wide each: past 2^31 units (2.1 M px).
  const float x = plain(ts, "x", 1000).width;
  const Layout line = plain(ts, std::string(5000, 'x'), 1000);
  ASSERT_EQ(line.glyphs.size(), 5000u);
  EXPECT_GT(line.width, 2.2e6f);
  EXPECT_EQ(line.width, 5000 * x);
  EXPECT_EQ(line.full_width, 5000 * x);
  for (std::size_t i = 0; i < line.glyphs.size(); ++i)
    ASSERT_EQ(line.glyphs[i].x, float(i) * x) << i;
}

TEST(Typesetter, AFamilySpanStartingInsideAnEmojiRangeLeavesItTheEmojiFamily) {
  Typesetter ts;
  if (!ts.hay_fuente_de_emoji())
    GTEST_SKIP() << "no emoji font installed";
  // One emoji range over both faces (bytes 0-4 and 4-8). The second is newer than the emoji
  // data of some Pango releases, which then pick its font by the family alone.
  const std::string text = "\U0001F600\U0001FAE9";
  ASSERT_EQ(rangos_emoji(text), (std::vector<EmojiRange>{{0, 8}}));
  auto font_at = [&](const std::vector<TextSpan>& spans, std::size_t byte) {
    const Layout l = ts.layout_spans(text, 20, RunBrush{}, 400, 1.2f, false, std::nullopt, false,
                                     false, spans, std::nullopt, 0);
    for (const auto& r : l.runs)
      if (r.text_start <= byte && byte < r.text_end)
        return r.font;
    return platform::vector::Font{};
  };
  const auto emoji_font = font_at({}, 4);
  ASSERT_NE(emoji_font, platform::vector::Font{});
  EXPECT_EQ(font_at({{.start = 4, .end = 8, .family = "DejaVu Sans"}}, 4), emoji_font);
}

TEST(Typesetter, ALetterWithAnEmojiSelectorKeepsItsTextFont) {
  Typesetter ts;
  const Layout l = plain(ts, "a\uFE0F");
  ASSERT_FALSE(l.runs.empty());
  EXPECT_TRUE(uses_embedded(l.runs[0], 0));
}

TEST(Typesetter, SpansAndRunsCarryTheirBrushes) {
  Typesetter ts;
  const RunBrush red{{1, 0, 0, 1}}, blue{{0, 0, 1, 0.5f}};
  std::vector<TextSpan> spans = {{.start = 0, .end = 3, .color = red},
                                 {.start = 5, .end = 3, .color = blue},
                                 {.start = 4, .end = 99, .color = blue}};
  Layout l = ts.layout_spans("abc def", 16, RunBrush{{0, 0, 0, 1}}, 400, 1.2f, false, std::nullopt,
                             false, false, spans, std::nullopt, 0);
  ASSERT_EQ(l.runs.size(), 2u); // invalid spans change nothing
  EXPECT_EQ(l.runs[0].style.brush, red);
  EXPECT_EQ(l.runs[1].style.brush.color, (platform::geom::Color{0, 0, 0, 1}));
  std::vector<ColorRun> runs = {{4, 7, blue.color}};
  std::string long_text(400, 'x');
  long_text[200] = ' ';
  Layout r =
      ts.layout_runs(long_text, 16, RunBrush{}, runs, 0, 1.2f, 400, false, false, std::nullopt);
  EXPECT_EQ(r.lines.size(), 1u); // never wraps
  ASSERT_GE(r.runs.size(), 2u);
  EXPECT_EQ(r.runs[1].style.brush, blue);
}

TEST(Typesetter, LaterSpansAndRunsWinWhereTheyOverlap) {
  Typesetter ts;
  const RunBrush red{{1, 0, 0, 1}}, blue{{0, 0, 1, 1}}, black{{0, 0, 0, 1}};
  auto brush_at = [](const Layout& l, std::size_t byte) {
    for (const auto& r : l.runs)
      if (r.text_start <= byte && byte < r.text_end)
        return r.style.brush;
    return RunBrush{{-1, -1, -1, -1}};
  };
  // The later range starts earlier than the one it overrides.
  std::vector<TextSpan> spans = {{.start = 2, .end = 10, .color = red},
                                 {.start = 0, .end = 5, .color = blue}};
  Layout l = ts.layout_spans("abcdefghijkl", 16, black, 400, 1.2f, false, std::nullopt, false,
                             false, spans, std::nullopt, 0);
  EXPECT_EQ(brush_at(l, 1), blue);
  EXPECT_EQ(brush_at(l, 3), blue);
  EXPECT_EQ(brush_at(l, 7), red);
  EXPECT_EQ(brush_at(l, 11), black);
  std::vector<ColorRun> runs = {{2, 10, red.color}, {0, 5, blue.color}};
  Layout r =
      ts.layout_runs("abcdefghijkl", 16, black, runs, 0, 1.2f, 400, false, false, std::nullopt);
  EXPECT_EQ(brush_at(r, 3), blue);
  EXPECT_EQ(brush_at(r, 7), red);
}

TEST(Typesetter, InvalidUtf8KeepsItsByteOffsets) {
  Typesetter ts;
  const std::string text = std::string("ab\xff") + "cd\xe2\x82";
  Layout l = plain(ts, text);
  ASSERT_EQ(l.lines.size(), 1u);
  EXPECT_EQ(l.lines[0].text_end, text.size());
  EXPECT_EQ(l.glyphs.size(), text.size());
  EXPECT_TRUE(rangos_emoji(text).empty());
}

TEST(Typesetter, EmojiLabelsShapeWithoutMissingGlyphs) {
  Typesetter ts;
  if (!ts.hay_fuente_de_emoji())
    GTEST_SKIP() << "no emoji font installed";
  for (const char* label : {"\U0001F4BE  Save", "\U0001F4C2  Load saved"}) {
    Layout l = plain(ts, label);
    ASSERT_FALSE(l.glyphs.empty()) << label;
    for (const auto& g : l.glyphs)
      EXPECT_NE(g.id, 0u) << label; // 0: the font's missing-glyph box
    // The emoji comes from a font of its own, not from the embedded text fonts.
    ASSERT_FALSE(l.runs.empty()) << label;
    for (std::size_t f = 0; f < embedded_fonts().size(); ++f)
      EXPECT_FALSE(uses_embedded(l.runs[0], f)) << label;
    // The emoji font has bitmaps of one size only (109 px): its run is drawn at the size the
    // text asked for, not at the bitmap's, or it covers everything around the label.
    EXPECT_NEAR(l.runs[0].font_size, 20.0f, 1.0f) << label;
  }
}
