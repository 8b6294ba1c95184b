/*
 * Tests the over-layer pass. over_bbox computes the region covered by over-flagged content, with
 * an 8 px margin, plus shadows, sticky offsets and ancestor transforms. union_of merges regions.
 * paint_over_layers_at paints over subtrees translated by minus the given origin. Further tests
 * cover the over and GPU painter walks, raise_over_gpu_painters, which flags content drawn above a
 * GPU painter, and the TAVOK_DEBUG_OVER trace with its debug_number formatting. Fixtures place
 * boxes absolutely in a 300 × 200 window.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>

#include "../src/render/capas_detail.h"
#include "paint_fixture.h"
#include "platform/gpu/gpu.h"
#include "tavok_compositor/render/capas.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace tavok_compositor::render::capas;
using tavok_compositor::render::capas::detail::debug_number;

const Color kRed{1, 0, 0, 1};

// An absolutely placed node at (10, 20, 100, 50) inside a 300 x 200 window.
V placed() { return box(100, 50).absolute(pt(10), pt(20)).fill(kRed); }

struct BboxCase {
  const char* name;
  std::function<V()> view;
  std::optional<Region> expected;
};

// Regions are (x0, y0, x1, y1). The placed node spans 10..110 by 20..70, so an 8 px margin gives
// {2, 12, 118, 78}. With the shadow, the left and right sides grow by a further 14, the top by 8
// and the bottom by 20, which gives -12, 4, 132 and 98.
TEST(OverLayers, Region) {
  const BboxCase cases[] = {
      {"no over content", [] { return V{}.children(kids(placed())); }, std::nullopt},
      {"one over-flagged node", [] { return V{}.children(kids(placed().over_layer())); },
       Region{2, 12, 118, 78}},
      {"with its shadow (e = 14)",
       [] {
         return V{}.children(kids(placed().over_layer().shadow({Color{0, 0, 0, 1}, 4, 0, 6, 2})));
       },
       Region{-12, 4, 132, 98}},
      {"an extra drop shadow counts too",
       [] {
         return V{}.children(kids(placed().over_layer().effects({{2, {Color{0, 0, 0, 1}, 4, 0, 6, 2}}})));
       },
       Region{-12, 4, 132, 98}},
      {"rotated: its unrotated box",
       [] {
         return V{}.children(
             kids(placed().over_layer().transform(platform::geom::Affine::rotate(std::numbers::pi / 4))));
       },
       Region{2, 12, 118, 78}},
      {"an over painter's node alone",
       [] {
         return V{}.children(kids(placed().paint_over(
             [](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect) {}).children(kids(box(400, 400)))));
       },
       Region{2, 12, 118, 78}},
      {"over subtree covers its children",
       [] { return V{}.children(kids(placed().over_layer().children(kids(box(200, 10))))); },
       Region{2, 12, 218, 78}},
      {"sticky offset moves the box with the painted content",
       [] {
         // Inside the over subtree: a clipping box at y = 100 holding a node laid out at
         // y = 60 that sticks 150 below the box's top, so it is painted at y = 250.
         return V{}.children(kids(box(10, 10).over_layer().children(kids(
             box(100, 100).absolute(pt(0), pt(100)).clip_children().children(kids(
                 box(20, 10).absolute(pt(0), pt(-40)).sticky({.top = 150.0f})))))));
       },
       Region{-8, -8, 108, 268}},
      {"a clipping node outside the over subtree is its sticky container, as in the main pass",
       [] {
         return V{}.children(kids(box(100, 100).absolute(pt(0), pt(100)).clip_children().children(
             kids(box(20, 10).absolute(pt(0), pt(-40)).sticky({.top = 0.0f}).over_layer()))));
       },
       Region{-8, 92, 28, 118}},
      {"a transform around the over subtree moves its box",
       [] {
         return V{}.children(kids(box(10, 10).transform(platform::geom::Affine::translate(30, 5))
                                      .children(kids(placed().over_layer()))));
       },
       Region{32, 17, 148, 83}},
  };
  tavok_text::Typesetter ts;
  for (const BboxCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Painted p(ts, c.view(), 300, 200);
    EXPECT_EQ(over_bbox(p.mounted.nodes, p.layout), c.expected);
  }
}

// A coordinate that is not a number, on either side, gives way to the other side's.
TEST(OverLayers, UnionTakesTheOuterCornersAndPassesOverNaN) {
  // A NaN comparison is false, so taking the outer corner picks the number on the other side.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Region a, b, expected;
  } cases[] = {
      {"overlapping", {10, 20, 30, 40}, {5, 25, 50, 35}, {5, 20, 50, 40}},
      {"apart", {0, 0, 1, 1}, {8, 9, 10, 12}, {0, 0, 10, 12}},
      {"NaN on the left", {nan, 20, nan, 40}, {5, 25, 50, 35}, {5, 20, 50, 40}},
      {"NaN on the right", {10, 20, 30, 40}, {5, nan, 50, nan}, {5, 20, 50, 40}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(union_of(c.a, c.b), c.expected) << c.name;
}

// painted, when non-null, receives whether the over pass drew anything.
std::string over_dump(tavok_text::Typesetter& ts, const Painted& p, float ox, float oy,
                      bool* painted = nullptr) {
  platform::vector::Scene scene;
  const bool any = paint_over_layers_at(scene, p.mounted.nodes, p.layout, ts, std::nullopt,
                                        std::nullopt, ox, oy);
  if (painted) *painted = any;
  return platform::vector::dump(scene);
}

TEST(OverLayers, SubtreesPaintRelativeToTheOrigin) {
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.children(kids(box(20, 10).absolute(pt(100), pt(50)).fill(kRed).over_layer())),
                  300, 200);
  bool painted = false;
  // Painting at origin (100, 50) wraps the absolute path in a translation of (-100, -50), so the
  // node lands at (0,0).
  EXPECT_EQ(over_dump(ts, p, 100, 50, &painted),
            "fill nonzero color(1 0 0 1) xf(1 0 0 1 -100 -50) M100,50 L120,50 L120,60 L100,60 Z\n");
  EXPECT_TRUE(painted);
  const Painted none(ts, V{}.children(kids(box(20, 10))));
  EXPECT_EQ(over_dump(ts, none, 0, 0, &painted), "");
  EXPECT_FALSE(painted);
}

TEST(OverLayers, RegionHoldsWhatTheOverPassPaints) {
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.children(kids(box(10, 10).over_layer().children(kids(
                          box(100, 100).absolute(pt(0), pt(100)).clip_children().children(kids(
                              box(20, 10).fill(kRed).absolute(pt(0), pt(-40)).sticky({.top = 150.0f}))))))),
                  300, 400);
  // The sticky node, laid out at y = 60, is painted 190 lower: inside the region.
  EXPECT_NE(over_dump(ts, p, 0, 0).find("xf(1 0 0 1 0 190) M0,60"), std::string::npos);
  EXPECT_EQ(over_bbox(p.mounted.nodes, p.layout), (Region{-8, -8, 108, 268}));
}

TEST(OverLayers, NestedOverSubtreeIsPaintedOnce) {
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.children(kids(box(40, 40).over_layer().children(
                          kids(box(10, 10).fill(kRed).over_layer())))));
  const std::string d = over_dump(ts, p, 0, 0);
  // The inner node is filled once even though two over flags enclose it. The "-0" appears because
  // the origin of 0 is negated.
  EXPECT_EQ(d, "fill nonzero color(1 0 0 1) xf(1 0 0 1 -0 -0) M0,0 L10,0 L10,10 L0,10 Z\n");
  // The main pass leaves both to the over layer.
  EXPECT_EQ(paint_dump(ts, p), "");
}

TEST(OverLayers, CustomPainterInsideAnOverSubtreeMovesWithIt) {
  tavok_text::Typesetter ts;
  auto painter = [](platform::vector::Scene& s, tavok_text::Typesetter&, PaintRect r) {
    s.fill(platform::vector::Fill::NonZero, {}, Color{0, 0, 1, 1}, std::nullopt,
           platform::geom::Rect::from_origin_size(r.x, r.y, r.w, r.h));
  };
  const Painted p(ts, V{}.children(kids(box(20, 10).absolute(pt(100), pt(50)).over_layer().paint_with(painter))),
                  300, 200);
  // Appended under the pass's translation, the painter's square lands at the origin.
  EXPECT_NE(over_dump(ts, p, 100, 50).find("xf(1 0 0 1 -100 -50) M100,50 L120,50"),
            std::string::npos);
}

TEST(OverLayers, OverAndGpuPainterWalks) {
  tavok_text::Typesetter ts;
  std::vector<PaintRect> over_calls, gpu_calls;
  const Painted p(
      ts,
      V{}.children(kids(
          box(20, 10).absolute(pt(30), pt(40)).paint_over(
              [&](platform::vector::Scene&, tavok_text::Typesetter&, PaintRect r) {
                over_calls.push_back(r);
              }),
          box(50, 60).absolute(pt(5), pt(6)).gpu_paint_with(
              [&](const platform::gpu::Device&, const platform::gpu::Queue&,
                  platform::gpu::CommandEncoder&, const platform::gpu::TextureView&, PaintRect r,
                  std::uint32_t w, std::uint32_t h) {
                gpu_calls.push_back(r);
                EXPECT_EQ(w, 640u);
                EXPECT_EQ(h, 480u);
              }))),
      300, 200);
  EXPECT_TRUE(has_over_painter(p.mounted.nodes));
  EXPECT_TRUE(has_gpu_painter(p.mounted.nodes));
  platform::vector::Scene scene;
  // The over painter receives its rect relative to the origin: (30 - 10, 40 - 20) = (20, 20).
  EXPECT_TRUE(paint_over_at(scene, p.mounted.nodes, p.layout, ts, 10, 20));
  EXPECT_EQ(over_calls, (std::vector<PaintRect>{{20, 20, 20, 10}}));
  platform::gpu::Device device;
  platform::gpu::Queue queue;
  platform::gpu::CommandEncoder encoder;
  platform::gpu::TextureView target;
  // The GPU walk passes the absolute rect and forwards the 640 × 480 size, which the callback
  // checks.
  EXPECT_TRUE(paint_gpu(p.mounted.nodes, p.layout, device, queue, encoder, target, 640, 480));
  EXPECT_EQ(gpu_calls, (std::vector<PaintRect>{{5, 6, 50, 60}}));

  const Painted plain(ts, V{}.children(kids(box(1, 1))));
  EXPECT_FALSE(has_over_painter(plain.mounted.nodes));
  EXPECT_FALSE(has_gpu_painter(plain.mounted.nodes));
}

// A GPU painter's node over the left half of the 300 x 200 window.
V map_pane() {
  return box(150, 200).absolute(pt(0), pt(0)).gpu_paint_with(
      [](const platform::gpu::Device&, const platform::gpu::Queue&, platform::gpu::CommandEncoder&,
         const platform::gpu::TextureView&, PaintRect, std::uint32_t, std::uint32_t) {});
}
V card(float x, float y) { return box(100, 40).absolute(pt(x), pt(y)).fill(kRed); }
// A full-window box that draws nothing of its own.
V layer(std::vector<V> children) {
  return box(300, 200).absolute(pt(0), pt(0)).children(std::move(children));
}

struct RaiseCase {
  const char* name;
  std::function<V()> view;
  // In pre-order, the root is 0, map_pane is 1 and the first card or layer is 2.
  std::vector<std::size_t> raised;  // pre-order indices of the over-flagged nodes afterwards
};

TEST(OverLayers, WhatIsDrawnAboveAGpuPainterIsRaisedToTheOverLayer) {
  // A card at x = 150 only touches the pane's right edge at 150 and is not raised. In the layer
  // case, the card at 100 (index 3) overlaps the pane and is raised, while the card at 180 (index
  // 4) does not overlap and is not.
  const RaiseCase cases[] = {
      {"no GPU painter", [] { return V{}.children(kids(card(100, 10))); }, {}},
      {"a card drawn after the painter, across its edge",
       [] { return V{}.children(kids(map_pane(), card(100, 10))); }, {2}},
      {"a card beside it, touching its edge", [] { return V{}.children(kids(map_pane(), card(150, 10))); },
       {}},
      {"a card drawn before it lies under it", [] { return V{}.children(kids(card(100, 10), map_pane())); },
       {}},
      {"a layer that draws nothing is looked through to its cards",
       [] { return V{}.children(kids(map_pane(), layer(kids(card(100, 10), card(180, 100))))); },
       {3}},
      {"a layer with an opacity is raised whole",
       [] { return V{}.children(kids(map_pane(), layer(kids(card(180, 100))).alpha(0.5f))); }, {2}},
      {"a child of the painter's node",
       [] { return V{}.children(kids(map_pane().children(kids(card(10, 10))))); }, {2}},
      {"over-flagged content stays as it is",
       [] { return V{}.children(kids(map_pane(), card(100, 10).over_layer())); }, {2}},
      {"a second GPU painter is not raised",
       [] { return V{}.children(kids(map_pane(), map_pane().absolute(pt(100), pt(0)))); }, {}},
      {"nested: the card, not its text child",
       [] {
         return V{}.children(kids(map_pane(), card(100, 10).children(kids(box(50, 10).text_aligned(
                                                  "hola", 12, Color{1, 1, 1, 1}, 0)))));
       },
       {2}},
  };
  tavok_text::Typesetter ts;
  for (const RaiseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Painted p(ts, c.view(), 300, 200);
    const std::size_t flagged_before = static_cast<std::size_t>(std::count_if(
        p.mounted.nodes.begin(), p.mounted.nodes.end(), [](const auto& n) { return n.over_layer; }));
    const std::size_t count = raise_over_gpu_painters(p.mounted.nodes, p.layout);
    std::vector<std::size_t> raised;
    for (std::size_t i = 0; i < p.mounted.nodes.size(); ++i)
      if (p.mounted.nodes[i].over_layer) raised.push_back(i);
    EXPECT_EQ(raised, c.raised);
    // The count excludes nodes that were already flagged, so the over-flagged case returns 0.
    EXPECT_EQ(count, c.raised.size() - flagged_before);
  }
}

// The raised card leaves the main pass and is painted by the over pass, where the compositor
// puts it above the painter's triangles.
TEST(OverLayers, ARaisedNodeMovesFromTheMainPassToTheOverPass) {
  tavok_text::Typesetter ts;
  Painted p(ts, V{}.children(kids(map_pane(), card(100, 10))), 300, 200);
  const std::string main_before = paint_dump(ts, p);
  ASSERT_NE(main_before.find("M100,10"), std::string::npos);
  ASSERT_EQ(raise_over_gpu_painters(p.mounted.nodes, p.layout), 1u);
  EXPECT_EQ(paint_dump(ts, p).find("M100,10"), std::string::npos);
  EXPECT_NE(over_dump(ts, p, 96, 0).find("M100,10"), std::string::npos);
  // The card spans (100..200, 10..50), so with the margin the region is {92, 2, 208, 58}.
  EXPECT_EQ(over_bbox(p.mounted.nodes, p.layout), (Region{92, 2, 208, 58}));
}

TEST(OverLayers, DebugLines) {
  setenv("TAVOK_DEBUG_OVER", "0", 1);
  // The switch may be read only once per process, so if an earlier test read it, this test skips.
  if (!debug_over_enabled()) GTEST_SKIP() << "the switch was read before this test set it";
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.children(kids(box(1, 2).absolute(pt(0.5f), pt(3)).over_layer())));
  ::testing::internal::CaptureStderr();
  (void)over_dump(ts, p, 0, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[over] capa #0 idx=1 subtree_end=2 rect=Some(Rect { x: 1.0, y: 3.0, w: 1.0, h: 2.0 })\n"
            "[over] total capas over pintadas: 1 (nodos=2)\n");
}

TEST(OverLayers, DebugLineOfAPlacedNode) {
  setenv("TAVOK_DEBUG_OVER", "", 1);
  if (!debug_over_enabled()) GTEST_SKIP() << "the switch was read before this test set it";
  tavok_text::Typesetter ts;
  const Painted p(ts, V{}.children(kids(placed().over_layer())), 300, 200);
  ::testing::internal::CaptureStderr();
  (void)over_dump(ts, p, 0, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[over] capa #0 idx=1 subtree_end=2 rect=Some(Rect { x: 10.0, y: 20.0, w: 100.0, h: "
            "50.0 })\n"
            "[over] total capas over pintadas: 1 (nodos=2)\n");
}

// Values print with the shortest digits that read back exactly and always carry a ".0" or a
// fraction. Switching to exponent form happens below 1e-4 and from 1e16, as the neighbouring cases
// show.
TEST(OverLayers, DebugNumbers) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {10, "10.0"},
      {120, "120.0"},
      {0.1f, "0.1"},
      {0.5f, "0.5"},
      {-2.25f, "-2.25"},
      {0, "0.0"},
      {-0.0f, "-0.0"},
      {1e-4f, "0.0001"},
      {9.5e-5f, "9.5e-5"},
      {1e-7f, "1.0e-7"},
      {1.4e-45f, "1.0e-45"},
      {1.2345678e15f, "1234567800000000.0"}, // shortest digits, not the exact value
      {1e16f, "1.0e16"},
      {3.4e38f, "3.4e38"},
      {-3.4028235e38f, "-3.4028235e38"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(debug_number(c.value), c.text) << c.text;
}

TEST(OverLayers, DebugNumbersReadBackExactly) {
  // Bit patterns spread over every exponent, both signs and subnormals.
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 0x00b504f3u) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    float v;
    std::memcpy(&v, &pattern, sizeof v);
    // NaN and infinities print as words without a dot, so they are checked in DebugNumbers
    // instead.
    if (!std::isfinite(v))
      continue;
    const std::string text = debug_number(v);
    EXPECT_NE(text.find('.'), std::string::npos) << text;
    const float back = std::strtof(text.c_str(), nullptr);
    // memcmp compares the bits, so -0.0 must read back as -0.0 and not as 0.0.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
}

}  // namespace
