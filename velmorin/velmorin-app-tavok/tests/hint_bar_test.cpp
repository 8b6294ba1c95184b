// The hint bar as a user meets it at every window size: one 28 px row that nothing of it
// leaves, the hint on one line, whole or ending in "…" inside its own box, the close button
// inside its box and pressable.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "solvu_localize/localize.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"
#include "window_rects.h"

namespace velmorin_app_tavok {
namespace {

using solvu_localize::t;
using tavok_compositor::Rect;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::kWindows;
using testing::show;
using testing::small_model;
using testing::within;

const std::string kClose = "\xe2\x9c\x95";

// The pixels the nodes [from, to) paint, alone over nothing, outside `box` (whole pixels).
std::size_t painted_outside(const LaidOut& l, std::size_t from, std::size_t to, const Rect& box,
                            std::uint32_t width, std::uint32_t height) {
  platform::vector::Scene scene;
  platform::geom::Affine at;
  tavok_compositor::render::pintado::paint_range(scene, l.m.nodes, l.layout,
                                                 tavok_widget_testkit::typesetter(), std::nullopt,
                                                 std::nullopt, from, to, at);
  static platform::vector::CairoRasterizer raster(1);
  const auto image = raster.render(scene, {width, height, {0, 0, 0, 0}});
  if (!image)
    return std::size_t(-1);
  std::size_t out = 0;
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x)
      if ((image->rgba_at(x, y) & 0xffu) != 0 &&
          !(x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h))
        ++out;
  return out;
}

// The glyph of "…" in the hint's font.
std::uint32_t ellipsis_glyph(tavok_compositor::TextSpec text) {
  text.text = "\xe2\x80\xa6";
  text.max_lines.reset();
  const auto placed = tavok_compositor::render::pintado::place_text(
      tavok_widget_testkit::typesetter(), text, Rect{0, 0, 100, 100});
  return placed.layout.glyphs.at(0).id;
}

// The bar laid out and painted in a window of w × h; whether the hint was cut.
bool check_window(float w, float h) {
  const auto m = feed(small_model(), {Msg::WindowResized{w, h}});
  const LaidOut l(Velmorin::view(m), w, h);
  EXPECT_TRUE(l.ok);
  const auto hint = l.with_text(t("velmorin-map-hint"));
  const auto close = l.with_label(kClose);
  EXPECT_TRUE(l.ok && hint && close);
  if (!l.ok || !hint || !close)
    return false;
  // The bar: the hint's nearest ancestor as wide as the window.
  auto bar = l.parent(*hint);
  while (bar && l.rect(*bar).w < w)
    bar = l.parent(*bar);
  EXPECT_TRUE(bar);
  if (!bar)
    return false;
  const Rect row = l.rect(*bar);
  EXPECT_EQ(row.y, kMenuBarHeight + kStatusBarHeight);
  EXPECT_EQ(row.h, kHintBarHeight);

  // Everything the bar paints, its button's shadow included, lies in its row.
  const auto W = static_cast<std::uint32_t>(w), H = static_cast<std::uint32_t>(h);
  EXPECT_EQ(painted_outside(l, *bar, l.node(*bar).subtree_end, row, W, H), 0u);

  // The hint: one line, its ink inside its own box, which ends before the close box. It is
  // drawn whole when its one line fits the box, else cut to end in "…".
  const auto& text = *l.node(*hint).text;
  const Rect box = l.rect(*hint);
  const auto drawn =
      tavok_compositor::render::pintado::place_text(tavok_widget_testkit::typesetter(), text, box)
          .layout;
  auto whole_text = text;
  whole_text.max_lines.reset();
  const auto whole = tavok_compositor::render::pintado::place_text(
                         tavok_widget_testkit::typesetter(), whole_text, Rect{0, 0, 1e6f, box.h})
                         .layout;
  EXPECT_EQ(drawn.lines.size(), 1u);
  const bool cut = whole.width > box.w;
  if (cut) {
    EXPECT_LT(drawn.glyphs.size(), whole.glyphs.size());
    EXPECT_FALSE(drawn.glyphs.empty());
    if (!drawn.glyphs.empty()) {
      EXPECT_EQ(drawn.glyphs.back().id, ellipsis_glyph(text));
    }
  } else {
    EXPECT_EQ(drawn.glyphs, whole.glyphs);
  }
  const auto [outside, inside] = l.text_ink(*hint, *hint + 1, 0, 0, W, H).outside_inside(box);
  EXPECT_EQ(outside, 0u) << "hint box " << show(box);
  EXPECT_GT(inside, 200u);
  EXPECT_TRUE(within(box, row)) << show(box) << " in " << show(row);

  // The close button: inside its box and the row, its "✕" drawn, a press at its centre.
  const Rect button = l.rect(*close);
  const Rect close_box = l.rect(l.parent(*close).value());
  EXPECT_EQ(close_box.w, 28);
  EXPECT_TRUE(within(button, close_box)) << show(button) << " in " << show(close_box);
  EXPECT_TRUE(within(close_box, row)) << show(close_box) << " in " << show(row);
  EXPECT_LE(box.x + box.w, close_box.x);
  const auto [mark_out, mark_in] =
      l.text_ink(*close, l.node(*close).subtree_end, 0, 0, W, H).outside_inside(button);
  EXPECT_EQ(mark_out, 0u);
  EXPECT_GT(mark_in, 10u);
  const auto msg = l.click<Msg>(button.x + button.w / 2, button.y + button.h / 2);
  EXPECT_TRUE(msg && std::holds_alternative<Msg::DismissHint>(msg->v));
  return cut;
}

// In every language, whose hints differ in length: at 1120 × 720 the Spanish one fits whole,
// at 800 × 600 it ends in "…", at 480 × 360 none fits.
TEST(HintBar, StaysInItsRowWithTheHintOnOneLineAndTheCloseButtonPressable) {
  const std::string previous = solvu_localize::current_locale();
  std::size_t whole = 0;
  for (const char* lang : {"es-PE", "qu-PE", "en-US"}) {
    ASSERT_TRUE(solvu_localize::set_locale(lang));
    for (const auto& [w, h] : kWindows) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(w)) + "x" + std::to_string(int(h)));
      const bool cut = check_window(w, h);
      whole += cut ? 0 : 1;
      if (std::string(lang) == "es-PE" && w != 480) {
        EXPECT_EQ(cut, w == 800);
      }
      if (w == 480) {
        EXPECT_TRUE(cut);
      }
    }
  }
  EXPECT_GT(whole, 0u);
  ASSERT_TRUE(solvu_localize::set_locale(previous));
}

} // namespace
} // namespace velmorin_app_tavok
