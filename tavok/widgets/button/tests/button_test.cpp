#include "tavok_widget_button/button.h"

#include <tavok_widget_testkit/laid_out.h>

#include <tavok_text/draw.h>

#include <gtest/gtest.h>

#include <string>

namespace tavok_widget_button {
namespace {

using tavok_widget_testkit::LaidOut;
using V = tavok_compositor::View<int>;

const Color kDark = Color::rgba8(0x24, 0x2a, 0x38);
const ButtonPalette kPalette{.bg = kDark,
                             .bg_hover = Color::rgba8(0x36, 0x40, 0x56),
                             .fg = Color::rgba8(0xd6, 0xde, 0xe8),
                             .radius = 5};

std::string gloss(const ButtonPalette& p, tavok_compositor::PaintRect r) {
  platform::vector::Scene scene;
  button_gloss(p)(scene, tavok_widget_testkit::typesetter(), r);
  return platform::vector::dump(scene);
}

TEST(Button, BorderAndGlossFollowTheBackground) {
  // Dark: 16 % toward white, a strong sheen and highlight.
  EXPECT_NEAR(luma(kDark), 0.16, 0.01);
  const Color b = border_color(kDark);
  EXPECT_FLOAT_EQ(b.r, kDark.r + 0.16f * (1 - kDark.r));
  EXPECT_FLOAT_EQ(b.b, kDark.b + 0.16f * (1 - kDark.b));
  EXPECT_EQ(b.a, 1);
  const ButtonGloss g = button_gloss(kPalette);
  EXPECT_NEAR(g.top.a, 0.2, 0.002);
  EXPECT_EQ(g.middle, (Color{1, 1, 1, 0}));
  EXPECT_EQ(g.bottom, Color::rgba8(0, 0, 0, 26));
  // Light: 14 % toward black, the weakest sheen and highlight.
  const Color white{1, 1, 1, 0.5f};
  EXPECT_EQ(border_color(white), (Color{0.86f, 0.86f, 0.86f, 0.5f}));
  EXPECT_FLOAT_EQ(button_gloss({.bg = white}).top.a, 0.1f);
  EXPECT_FLOAT_EQ(button_gloss({.bg = white}).darkness, 0);
  // A luma of exactly one half counts as light.
  EXPECT_FALSE(is_dark({0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(is_dark({0.49f, 0.49f, 0.49f, 1}));
}

TEST(Button, GlossPainter) {
  const std::string dark = gloss(kPalette, {10, 20, 100, 30});
  // Sheen over the rounded box, then the 1.2 px highlight from (x + 1, y + 0.6).
  EXPECT_NE(dark.find("linear(10 20 10 50) 0:(1 1 1 0.2"), std::string::npos) << dark;
  EXPECT_NE(dark.find("0.5:(1 1 1 0) 1:(0 0 0 0.10"), std::string::npos) << dark;
  EXPECT_NE(dark.find("color(1 1 1 0.38"), std::string::npos) << dark;
  EXPECT_NE(dark.find("M11"), std::string::npos) << dark;
  const std::string light = gloss({.bg = {1, 1, 1, 1}, .radius = 5}, {0, 0, 100, 30});
  EXPECT_NE(light.find("color(1 1 1 0.22)"), std::string::npos) << light;
  // Nothing on an empty box.
  EXPECT_EQ(gloss(kPalette, {0, 0, 0, 30}), "");
  EXPECT_EQ(gloss(kPalette, {0, 0, 100, 0}), "");
  // Narrower than 2u: the highlight's corners are swapped into a thin line at the centre.
  const std::string narrow = gloss(kPalette, {0, 0, 1, 30});
  EXPECT_NE(narrow.find("M0.5,0.6 L0.5,0.6 C0.776142,0.6 1,0.823858 1,1.1"), std::string::npos)
      << narrow;
}

TEST(Button, MountedSizedAndClicked) {
  std::vector<V> kids;
  kids.push_back(button_view<int>("Reiniciar", kPalette, 7));
  kids.push_back(button_view<int>("", kPalette, 8));
  const LaidOut lo(V{}.column()
                       .size(tavok_compositor::pct(100), tavok_compositor::pct(100))
                       .children(std::move(kids)),
                   200, 100);
  ASSERT_TRUE(lo.ok);
  const auto button = lo.with_label("Reiniciar");
  ASSERT_TRUE(button);
  const auto r = lo.rect(*button);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.w, 200);
  EXPECT_EQ(r.h, 30);
  const auto& n = lo.node(*button);
  EXPECT_EQ(n.semantics->role, tavok_compositor::role::kButton);
  EXPECT_EQ(n.fill, kPalette.bg);
  EXPECT_EQ(n.hover_fill, kPalette.bg_hover);
  EXPECT_EQ(n.rare_or_default().cursor, tavok_compositor::cursor::kPointer);
  // The label is centred in the box.
  const auto label = lo.with_text("Reiniciar");
  ASSERT_TRUE(label);
  const auto lr = lo.rect(*label);
  EXPECT_NEAR(lr.x + lr.w / 2, 100, 1);
  EXPECT_NEAR(lr.y + lr.h / 2, 15, 1);
  EXPECT_EQ(lo.node(*label).text->size, 13);
  EXPECT_EQ(lo.node(*label).text->color, kPalette.fg);
  EXPECT_EQ(lo.click<int>(100, 15), 7);
  EXPECT_EQ(lo.click<int>(5, 45), 8); // the empty label still makes a button
  EXPECT_EQ(*lo.node(*lo.hit(5, 45)).semantics->label, "");
  EXPECT_EQ(lo.click<int>(100, 80), std::nullopt);

  // Shadow 1 px inside, 1.5 down, radius 4; background; border; gloss; label.
  const std::string text = lo.paint(*button, lo.node(*button).subtree_end);
  EXPECT_EQ(text.rfind("blur rect(1 2.5 199 30.5) radius=4 sd=5", 0), 0u) << text;
  EXPECT_NE(text.find("stroke w=1"), std::string::npos) << text;
  EXPECT_NE(text.find("glyphs size=13"), std::string::npos) << text;
}

TEST(Button, StyledKeepsTheCallersStyle) {
  tavok_compositor::Style s;
  s.size = {tavok_compositor::kAuto, tavok_compositor::pt(24)};
  s.padding = {tavok_compositor::pt(10), tavok_compositor::pt(10), tavok_compositor::pt(0),
               tavok_compositor::pt(0)};
  s.align_items = tavok_compositor::AlignItems::Center;
  std::vector<V> kids;
  kids.push_back(button_styled<int>("Archivo", s, 0, kPalette, 3));
  const LaidOut lo(V{}.row().children(std::move(kids)), 400, 40);
  const auto r = lo.rect(*lo.with_label("Archivo"));
  EXPECT_EQ(r.h, 24);
  EXPECT_NEAR(r.w, tavok_text::text_width("Archivo", 13) + 20, 1);
  EXPECT_EQ(lo.node(*lo.with_text("Archivo")).text->align, 0);
}

// A caller's form of the button: as tall as two lines of its label need, 30 at least.
V two_line_button(const std::string& label) {
  Style s = standard_style();
  s.size.height = tavok_compositor::Dimension::auto_();
  s.min_size.height = tavok_compositor::pt(30);
  s.padding = {tavok_compositor::pt(6), tavok_compositor::pt(6), tavok_compositor::pt(3),
               tavok_compositor::pt(3)};
  auto button = button_styled<int>(label, s, 1, kPalette, 1);
  for (auto& part : button.node().children)
    if (part.text)
      part.text->max_lines = 2;
  return button;
}

// Painted, no pixel of the label falls outside the button, whatever its words and however
// narrow the button: long single words, words wider than the box, a box narrower than "…".
TEST(Button, NoLabelPixelFallsOutsideTheButton) {
  const std::string word = "Supercalifragilisticoespialidosoextraordinario";
  const std::string labels[] = {
      word,
      "\xe2\x80\xa2 " + word + "  (\xe2\x9c\x8e renombrar)",
      std::string(60, 'W'),
      "pack: mesopotamia (\xe2\x96\xb8 ciclar) y un texto que no cabe en una sola l\xc3\xadnea",
  };
  for (const bool two_lines : {false, true})
    for (const float width : {212.0f, 90.0f, 18.0f, 6.0f})
      for (const auto& label : labels) {
        std::vector<V> kids;
        kids.push_back(two_lines ? two_line_button(label) : button_view<int>(label, kPalette, 1));
        const LaidOut lo(V{}.column()
                             .padding(20)
                             .size(tavok_compositor::pt(width + 40), tavok_compositor::pct(100))
                             .children(std::move(kids)),
                         width + 40, 100);
        ASSERT_TRUE(lo.ok);
        const auto button = lo.with_label(label);
        ASSERT_TRUE(button);
        const auto ink = lo.text_ink(*button, lo.node(*button).subtree_end, 0, 0,
                                     static_cast<std::uint32_t>(width) + 40, 100);
        const auto [outside, inside] = ink.outside_inside(lo.rect(*button));
        const std::string what =
            (two_lines ? "two lines, " : "one line, ") + std::to_string(width) + " px: " + label;
        EXPECT_EQ(outside, 0u) << what;
        if (width > 60) {
          EXPECT_GT(inside, 100u) << what; // the label is drawn
        }
      }
}

} // namespace
} // namespace tavok_widget_button
