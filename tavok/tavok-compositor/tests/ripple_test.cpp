/*
 * Checks the animation timing helpers and RippleRegistry. trigger records a ripple under a node
 * key, with its press point, colour, duration and start time. paint draws each running ripple as a
 * disc clipped to the current rounded rectangle of the node with that key. paint returns true
 * while any ripple is still running and removes ripples that have finished. disc builds the scene
 * one ripple is expected to paint, for comparison.
 */
#include "tavok_compositor/ripple.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hit_fixture.h"
#include "platform/vector/dump.h"
#include "tavok_compositor/render/pintado.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace std::chrono_literals;
using anim::Instant;
using ripple::RippleRegistry;

const Instant t0{};
const Color kInk{0.2f, 0.4f, 0.6f, 0.8f};

TEST(AnimTiming, EaseOutCubic) {
  // Easing follows 1 − (1 − t)^3, so 0.5 gives 1 − 0.125 = 0.875. Inputs outside 0 to 1 are
  // clamped.
  const struct { float t, eased; } cases[] = {{0, 0}, {0.5f, 0.875f}, {1, 1}, {-1, 0}, {2, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(anim::ease_out_cubic(c.t), c.eased) << c.t;
}

TEST(AnimTiming, ProgressAndDone) {
  const struct {
    const char* name;
    Instant now;
    Duration duration;
    float raw;
    bool done;
  } cases[] = {
      {"at the start", t0, 300ms, 0, false},
      {"halfway", t0 + 150ms, 300ms, 0.5f, false},
      {"a clock read before the start counts as the start", t0 - 5s, 300ms, 0, false},
      {"one nanosecond short", t0 + 300ms - 1ns, 300ms, 1.0f, false},
      {"exactly the duration", t0 + 300ms, 300ms, 1, true},
      {"capped at 1", t0 + 2s, 300ms, 1, true},
      {"a zero duration ends at once", t0, 0ns, 1, true},
      {"seconds and nanoseconds", t0 + 1500ms, 3s, 0.5f, false},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(anim::raw_progress(t0, c.duration, c.now), c.raw) << c.name;
    EXPECT_EQ(anim::done(t0, c.duration, c.now), c.done) << c.name;
  }
  // A zero duration never calls the easing.
  EXPECT_EQ(anim::eased_progress(
                t0, 0ns, [](float) -> float { return 7; }, t0),
            1);
  EXPECT_EQ(anim::eased_progress(t0, 300ms, anim::ease_out_cubic, t0 + 150ms), 0.875f);
}

// Returns a setup that gives a node a ripple spec under key and a corner radius. A ripple is drawn
// at the node whose spec key matches the key given to trigger.
auto ripple_node(std::uint64_t key, double corner = 0) {
  return [key, corner](MountedNode& n) {
    n.raro().ripple = RippleSpec{kInk, key, 300ms};
    n.corner_radius = corner;
  };
}

// The scene a ripple of `radius` and `alpha` around (cx, cy) in the node's rounded rectangle
// should paint.
std::string disc(const Rect& r, double corner, float cx, float cy, float radius, float alpha) {
  platform::vector::Scene s;
  // The layer clips to the node's rounded rectangle. The disc is then filled inside it in the ink
  // colour at the given alpha.
  s.push_layer(
      {}, 1, {},
      render::pintado::node_rrect(r.x, r.y, r.x + r.w, r.y + r.h, corner, std::nullopt, 0));
  s.fill(platform::vector::Fill::NonZero, {}, Color{kInk.r, kInk.g, kInk.b, alpha}, std::nullopt,
         platform::geom::Circle{{cx, cy}, radius});
  s.pop_layer();
  return platform::vector::dump(s);
}

TEST(Ripple, PressInTheMiddleAtHalfTime) {
  const Rect r{10, 20, 100, 40};
  // The node sits at (10, 20) and is 100×40.
  const Frame f({{r, ripple_node(5, 6)}});
  RippleRegistry reg;
  // A press at (50, 20) in the node is (60, 40) in layout, with every corner hypot(50, 20) ≈ 53.85
  // away. At half time the radius is 0.875 of that reach, and the alpha is 0.4, half of kInk's
  // 0.8.
  reg.trigger(5, 50, 20, kInk, 300ms, t0);
  platform::vector::Scene scene;
  EXPECT_TRUE(reg.paint(scene, f.nodes, f.layout, t0 + 150ms));
  const float reach = std::hypot(50.0f, 20.0f);
  EXPECT_NEAR(reach, 53.85f, 0.01f);
  EXPECT_NEAR(0.875f * reach, 47.12f, 0.01f);
  EXPECT_EQ(platform::vector::dump(scene), disc(r, 6, 60, 40, 0.875f * reach, 0.4f));
}

TEST(Ripple, RadiusReachesTheFarthestCorner) {
  const Rect r{0, 0, 30, 40};
  const Frame f({{r, ripple_node(5)}});
  RippleRegistry reg;
  // From the corner (0, 0) of a 30×40 node, the farthest corner is 50 away.
  reg.trigger(5, 0, 0, kInk, 300ms, t0); // a corner: the diagonal
  platform::vector::Scene scene;
  reg.paint(scene, f.nodes, f.layout, t0 + 150ms);
  EXPECT_EQ(platform::vector::dump(scene), disc(r, 0, 0, 0, 0.875f * 50, 0.4f));
}

TEST(Ripple, FollowsItsNodeAndEnds) {
  RippleRegistry reg;
  reg.trigger(5, 10, 10, kInk, 300ms, t0);
  reg.trigger(6, 10, 10, kInk, 0ms, t0); // done at once, never drawn
  // The node moved: the disc keeps its place relative to the node's top-left.
  const Rect moved{200, 100, 20, 20};
  const Frame f({{Rect{0, 0, 20, 20}, ripple_node(6)}, {moved, ripple_node(5)}});
  platform::vector::Scene scene;
  // Only the ripple for key 5 is drawn, at (200 + 10, 100 + 10). Key 6 had zero duration, and its
  // entry is gone after this paint.
  EXPECT_TRUE(reg.paint(scene, f.nodes, f.layout, t0 + 150ms));
  EXPECT_EQ(platform::vector::dump(scene),
            disc(moved, 0, 210, 110, 0.875f * std::hypot(10.0f, 10.0f), 0.4f));
  EXPECT_EQ(reg.splashes.size(), 1u);

  // A node that is gone or has no area draws nothing while its ripple runs.
  const Frame gone({{Rect{0, 0, 0, 20}, ripple_node(5)}});
  platform::vector::Scene none;
  // A zero-width node, or no nodes at all, draws nothing. paint still returns true while the
  // ripple runs.
  EXPECT_TRUE(reg.paint(none, gone.nodes, gone.layout, t0 + 200ms));
  EXPECT_TRUE(reg.paint(none, {}, gone.layout, t0 + 200ms));
  EXPECT_TRUE(none.empty());

  // Only finished ripples left: nothing drawn, nothing left.
  EXPECT_FALSE(reg.paint(none, f.nodes, f.layout, t0 + 300ms));
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(reg.splashes.empty());
}

} // namespace
