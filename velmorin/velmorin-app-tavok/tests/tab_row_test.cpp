// The side panel's tab row as the panel paints it, its clip included, at the window sizes a
// user meets and with each tab selected: five boxes drawn whole, both side borders showing,
// inside the panel's content box where everything under them is inset, each holding its label
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_widget_testkit/laid_out.h"
#include "velmorin_app_tavok/views.h"
#include "window_rects.h"

namespace velmorin_app_tavok {
namespace {

using tavok_compositor::Rect;
using tavok_widget_testkit::LaidOut;
using testing::feed;
using testing::show;
using testing::small_model;

constexpr std::array<const char*, 5> kLabels = {"Mundo", "Conceptos", "\xcf\x88", "Lab", "Vista"};
constexpr float kPanelPadding = 14;

// Straight RGBA8 (red in the high byte) of a colour.
std::uint32_t rgba8(platform::geom::Color c) {
  const auto ch = [](float v) {
    return std::uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return ch(c.r) << 24 | ch(c.g) << 16 | ch(c.b) << 8 | ch(c.a);
}

// Whether two pixels are within `tolerance` on each of R, G and B.
bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {8, 16, 24})
    if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > tolerance)
      return false;
  return true;
}

// The side panel's nodes painted over nothing, as the panel paints them (its clip applied),
// into the pixels of `area` (layout coordinates, whole pixels); `inked_labels` false paints
// the texts of `labels` in a transparent ink.
struct Strip {
  Rect area;
  std::vector<std::uint32_t> rgba; // row by row
  [[nodiscard]] std::uint32_t at(int x, int y) const {
    return rgba[std::size_t(y - int(area.y)) * std::size_t(area.w) + std::size_t(x - int(area.x))];
  }
};
Strip paint_panel(const LaidOut& l, std::size_t panel, const Rect& area,
                  const std::vector<std::size_t>& labels, bool inked_labels) {
  auto nodes = l.m.nodes;
  if (!inked_labels)
    for (const auto i : labels)
      nodes[i].text->color.a = 0;
  platform::vector::Scene scene;
  auto shift = platform::geom::Affine::translate(-area.x, -area.y);
  tavok_compositor::render::pintado::paint_range(
      scene, nodes, l.layout, tavok_widget_testkit::typesetter(), std::nullopt, std::nullopt, panel,
      nodes[panel].subtree_end, shift);
  static platform::vector::CairoRasterizer raster(1);
  const auto w = std::uint32_t(area.w), h = std::uint32_t(area.h);
  const auto image = raster.render(scene, {w, h, {0, 0, 0, 0}});
  Strip s{area, {}};
  if (!image)
    return s;
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x)
      s.rgba.push_back(image->rgba_at(x, y));
  return s;
}

// The runs of columns [first, second) along row y that differ from the panel's ground.
std::vector<std::pair<int, int>> runs_off_ground(const Strip& s, int y, std::uint32_t ground) {
  const auto off = [&](int x) { return !near(s.at(x, y), ground, 12); };
  const int end = int(s.area.x + s.area.w);
  std::vector<std::pair<int, int>> runs;
  for (int x = int(s.area.x); x < end; ++x) {
    if (!off(x))
      continue;
    const int first = x;
    while (x + 1 < end && off(x + 1))
      ++x;
    runs.emplace_back(first, x + 1);
  }
  return runs;
}

// The label's text laid out in its box and without limits: the same glyphs when it is whole
// (centred, they stand elsewhere).
bool drawn_whole(const LaidOut& l, std::size_t text) {
  const auto& spec = *l.node(text).text;
  auto free = spec;
  free.max_lines.reset();
  free.ellipsis = false;
  auto& ts = tavok_widget_testkit::typesetter();
  const auto drawn = tavok_compositor::render::pintado::place_text(ts, spec, l.rect(text)).layout;
  const auto whole =
      tavok_compositor::render::pintado::place_text(ts, free, Rect{0, 0, 1e6f, 100}).layout;
  const auto ids = [](const tavok_text::Layout& layout) {
    std::vector<std::uint32_t> out;
    for (const auto& g : layout.glyphs)
      out.push_back(g.id);
    return out;
  };
  return drawn.lines.size() == 1 && ids(drawn) == ids(whole);
}

void check_tab_row(float w, float h, std::size_t selected) {
  const auto m = feed(small_model(),
                      {Msg::WindowResized{w, h}, Msg::SelectTab{static_cast<PanelTab>(selected)}});
  const LaidOut l(Velmorin::view(m), w, h);
  ASSERT_TRUE(l.ok);
  // The panel: the clipping, scrolling node at the window's right edge (the map's is left).
  std::optional<std::size_t> panel;
  for (std::size_t i = 0; i < l.m.nodes.size(); ++i)
    if (l.node(i).rare_or_default().on_scroll && l.node(i).clip_children &&
        l.rect(i).x + l.rect(i).w == w)
      panel = i;
  ASSERT_TRUE(panel);
  const Rect p = l.rect(*panel);
  ASSERT_EQ(p.w, kSidePanelWidth);
  const float content_left = p.x + kPanelPadding, content_right = p.x + p.w - kPanelPadding;

  std::array<std::size_t, 5> buttons{};
  std::vector<std::size_t> labels;
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    const std::string label = (i == selected ? "\xe2\x96\xb8 " : "") + std::string(kLabels[i]);
    const auto button = l.with_label(label);
    ASSERT_TRUE(button) << label;
    buttons[i] = *button;
    const auto text = l.find([](const auto& n) { return n.text.has_value(); }, *button);
    ASSERT_TRUE(text && *text < l.node(*button).subtree_end) << label;
    labels.push_back(*text);
  }
  const Rect first = l.rect(buttons[0]);
  // The row and a few pixels above and below it, for the boxes' shadows.
  const Rect area{p.x, std::floor(first.y) - 6, p.w, std::ceil(first.h) + 12};
  const auto drawn = paint_panel(l, *panel, area, labels, true);
  const auto bare = paint_panel(l, *panel, area, labels, false);
  ASSERT_EQ(drawn.rgba.size(), std::size_t(area.w * area.h));
  ASSERT_EQ(bare.rgba.size(), drawn.rgba.size());

  // Across the row's middle, off the panel's ground: the five boxes, each where it is laid out,
  // inside the content box, and ending in its border on both sides.
  const int middle = int(first.y + first.h / 2);
  const auto runs = runs_off_ground(bare, middle, rgba8(m.theme.bg_panel));
  ASSERT_EQ(runs.size(), kLabels.size());
  const auto palette = panel_button_palette(m.theme);
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    SCOPED_TRACE(kLabels[i]);
    const Rect r = l.rect(buttons[i]);
    const auto [left, right] = runs[i];
    EXPECT_EQ(left, int(std::floor(r.x))) << show(r);
    EXPECT_EQ(right, int(std::ceil(r.x + r.w))) << show(r);
    EXPECT_GE(left, content_left);
    EXPECT_LE(right, content_right);
    const auto border =
        rgba8(tavok_widget_button::border_color(i == selected ? palette.bg_hover : palette.bg));
    EXPECT_TRUE(near(bare.at(left, middle), border, 16)) << "no left border";
    EXPECT_TRUE(near(bare.at(right - 1, middle), border, 16)) << "no right border";
  }

  // The labels: whole, one line, their ink inside their boxes within the borders.
  std::array<std::size_t, 5> ink_inside{};
  std::size_t ink_outside = 0;
  for (int y = int(area.y); y < int(area.y + area.h); ++y)
    for (int x = int(area.x); x < int(area.x + area.w); ++x) {
      if (drawn.at(x, y) == bare.at(x, y))
        continue;
      bool in = false;
      for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const Rect r = l.rect(buttons[i]);
        if (x >= r.x + 1 && x < r.x + r.w - 1 && y >= r.y + 1 && y < r.y + r.h - 1) {
          ++ink_inside[i];
          in = true;
        }
      }
      ink_outside += in ? 0 : 1;
    }
  EXPECT_EQ(ink_outside, 0u);
  for (std::size_t i = 0; i < kLabels.size(); ++i) {
    SCOPED_TRACE(kLabels[i]);
    EXPECT_TRUE(drawn_whole(l, labels[i])) << "cut short";
    const auto line = l.text_box(labels[i]);
    ASSERT_TRUE(line);
    const Rect r = l.rect(buttons[i]);
    EXPECT_TRUE(testing::within(*line, Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}))
        << show(*line) << " in " << show(r);
    EXPECT_GT(ink_inside[i], 15u);
  }
}

TEST(TabRow, EveryTabDrawnWholeInsideThePanelsContentBoxWithItsLabelWhole) {
  for (const auto& [w, h] :
       {std::pair{1280.0f, 800.0f}, std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}})
    for (std::size_t selected = 0; selected < kLabels.size(); ++selected) {
      SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)) + ", " +
                   kLabels[selected] + " selected");
      check_tab_row(w, h, selected);
    }
}

} // namespace
} // namespace velmorin_app_tavok
