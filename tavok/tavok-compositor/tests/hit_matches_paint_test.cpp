// A click finds what the user sees: at every pixel of a frame, the clickable node painted
// there (by the main pass or the over pass) is the one the hit test finds, and where nothing
// is painted the hit test finds nothing.
#include <gtest/gtest.h>

#include <string>

#include "hit_fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_compositor/render/capas.h"
#include "tavok_compositor/render/hit.h"
#include "tavok_compositor/render/pintado.h"
#include "tavok_text/typesetter.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using platform::geom::Affine;

constexpr std::uint32_t kSize = 200;

// Only the clickable nodes are painted, in a solid colour, so that a painted pixel means a
// clickable node shows there.
void clickable(MountedNode& n) {
  n.on_click = AnyMsg::of<int>(1);
  n.fill = Color{1, 0, 0, 1};
}
auto clips(std::optional<Affine> t = std::nullopt) {
  return [t](MountedNode& n) {
    n.clip_children = true;
    if (t)
      n.raro().transform = *t;
  };
}
auto over(std::function<void(MountedNode&)> more = nullptr) {
  return [more](MountedNode& n) {
    clickable(n);
    n.over_layer = true;
    if (more)
      more(n);
  };
}

// Four clipping boxes, each 10 px inside the last, around `inner`; the second is moved by
// `second`.
Node four_clips(Node inner, std::optional<Affine> second = std::nullopt) {
  Node c4{Rect{40, 40, 120, 120}, clips(), {std::move(inner)}};
  Node c3{Rect{30, 30, 140, 140}, clips(), {std::move(c4)}};
  Node c2{Rect{20, 20, 160, 160}, clips(second), {std::move(c3)}};
  return Node{Rect{10, 10, 180, 180}, clips(), {std::move(c2)}};
}

// The pixels where painting and the hit test disagree, and the first of them.
struct Disagreement {
  int pixels = 0;
  std::string first;
};

Disagreement compare(const Frame& f) {
  tavok_text::Typesetter ts;
  platform::vector::Scene main, over_scene;
  Affine start;
  render::pintado::paint_range(main, f.nodes, f.layout, ts, std::nullopt, std::nullopt, 0,
                               f.nodes.size(), start);
  render::capas::paint_over_layers_at(over_scene, f.nodes, f.layout, ts, std::nullopt,
                                      std::nullopt, 0, 0);
  platform::vector::CairoRasterizer main_raster, over_raster;
  const auto m = *main_raster.render(main, {kSize, kSize, Color{0, 0, 0, 0}});
  const auto o = *over_raster.render(over_scene, {kSize, kSize, Color{0, 0, 0, 0}});
  Disagreement d;
  for (std::uint32_t y = 0; y < kSize; ++y) {
    for (std::uint32_t x = 0; x < kSize; ++x) {
      const bool drawn = m.rgba_at(x, y) != 0 || o.rgba_at(x, y) != 0;
      const bool hit = render::hit::hit_test_click(f.nodes, f.layout, x + 0.5f, y + 0.5f)
                           .has_value();
      if (drawn == hit)
        continue;
      if (d.pixels++ == 0)
        d.first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                  (drawn ? "drawn, not hit" : "hit, not drawn");
    }
  }
  return d;
}

TEST(HitMatchesPaint, AtEveryPixel) {
  const Node everywhere{Rect{0, 0, 200, 200}, clickable, {}};
  const struct {
    const char* name;
    std::vector<Node> tree;
  } cases[] = {
      {"four nested clips", {four_clips(everywhere)}},
      {"four nested clips, the second moved", {four_clips(everywhere, Affine::translate(15, 5))}},
      {"an over-flagged node inside four nested clips", {four_clips({Rect{0, 0, 200, 200}, over(), {}})}},
      {"an over-flagged node inside four nested clips, the second moved",
       {four_clips({Rect{0, 0, 200, 200}, over(), {}}, Affine::translate(15, 5))}},
      {"an over-flagged node in a clipped, moved box",
       {{Rect{20, 20, 100, 100}, clips(Affine::translate(30, 30)),
         {{Rect{60, 60, 100, 100}, over(), {}}}}}},
      {"a sticky over-flagged node in a clipping box around it",
       {{Rect{0, 100, 100, 100}, clips(),
         {{Rect{0, 60, 20, 10}, over([](MountedNode& n) { n.raro().sticky = Sticky{.top = 0.0f}; }),
           {}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame f(c.tree);
    const Disagreement d = compare(f);
    EXPECT_EQ(d.pixels, 0) << d.first;
  }
}

} // namespace
