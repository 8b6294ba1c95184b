/*
 * Checks two layout-driven animations. In the first, reconcile_size_anim rewrites a keyed view's
 * fixed width and height so they move toward the asked size, using a SizeAnimRegistry. In the
 * second, HeroRegistry::reconcile compares each keyed node's laid-out rectangle with the one from
 * the previous frame and sets a back transform that starts over the old rectangle. Each test
 * rebuilds the view or Frame for every frame at an offset from t0, because only the registry
 * carries state between frames. Expected numbers are worked from ease_out_cubic over 200 ms or 300
 * ms.
 */
#include <gtest/gtest.h>

#include <limits>

#include "hit_fixture.h"
#include "tavok_compositor/anim/size_anim.h"
#include "tavok_compositor/hero.h"
#include "tavok_compositor/render/pintado.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace std::chrono_literals;
using anim::Instant;
using platform::geom::Affine;

// A default-constructed Instant used as the time origin; every frame's time is t0 plus an offset,
// so only differences matter.
const Instant t0{};

using V = View<int>;

// Builds a view with the given size and a size animation under `key` that eases out cubically over
// 200 ms.
V sized(Dimension w, Dimension h, std::uint64_t key = 1) {
  return V{}.size(w, h).size_anim(SizeAnimSpec{key, anim::ease_out_cubic, 200ms});
}

TEST(SizeAnim, SizeChangesGlide) {
  anim::SizeAnimRegistry reg;
  // Each row is one frame: its time, the width asked, the width expected after reconcile, and
  // whether reconcile reports running. At 150 ms the glide begun at 50 ms is half over in time,
  // and ease_out_cubic(0.5) gives 0.875; by 250 ms its 200 ms are over.
  const struct {
    Duration at;
    float asked_w;
    float shown_w;
    bool running;
  } frames[] = {
      {0ms, 100, 100, false},     // first frame: at rest
      {50ms, 200, 100, true},     // the change starts from what is shown
      {150ms, 200, 187.5f, true}, // 100 + 100 × 0.875
      {250ms, 200, 200, false},   {300ms, 200, 200, false},
  };
  // The tree is rebuilt every frame, so only reg remembers where a glide started and what was
  // shown.
  for (const auto& f : frames) {
    // Nested under a plain parent: the walk reaches every view.
    V root = V{}.children(std::vector<V>{V{}, sized(pt(f.asked_w), pt(50))});
    // The return value says whether any size is still moving, and it must agree with
    // reg.is_animating for key 1.
    EXPECT_EQ(anim::reconcile_size_anim(root, reg, t0 + f.at), f.running) << f.at.count();
    const Style& s = root.node().children[1].style;
    EXPECT_EQ(s.size.width, pt(f.shown_w)) << f.at.count();
    EXPECT_EQ(s.size.height, pt(50)) << f.at.count();
    EXPECT_EQ(reg.is_animating(1, t0 + f.at), f.running);
  }
}

TEST(SizeAnim, RetargetsFromTheShownSize) {
  anim::SizeAnimRegistry reg;
  // A glide from 100 to 200 begins at 10 ms. At 110 ms it is halfway in time and shows 187.5 when
  // the asked width returns to 100, so the new glide starts from 187.5 at 110 ms.
  for (const auto& [at, w] : {std::pair{0ms, 100.0f}, {10ms, 200.0f}, {110ms, 100.0f}}) {
    V v = sized(pt(w), pt(50));
    anim::reconcile_size_anim(v, reg, t0 + at);
  }
  V v = sized(pt(100), pt(50));
  anim::reconcile_size_anim(v, reg, t0 + 210ms); // 187.5 back toward 100, 0.875 of the way
  // 100 ms into the second glide, 187.5 − 87.5 × 0.875 = 110.9375.
  EXPECT_FLOAT_EQ(v.node().style.size.width.value, 187.5f - 87.5f * 0.875f);
}

TEST(SizeAnim, OnlyFixedSizesTakePart) {
  const struct {
    const char* name;
    Dimension w, h;
  } cases[] = {{"percentage width", pct(50), pt(50)}, {"automatic height", pt(100), kAuto}};
  for (const auto& c : cases) {
    // A fresh registry per case, so the entry made by the first frame is the only one the second
    // frame can drop.
    anim::SizeAnimRegistry reg;
    V first = sized(pt(100), pt(50));
    anim::reconcile_size_anim(first, reg, t0);
    ASSERT_EQ(reg.entries.size(), 1u);
    V v = sized(c.w, c.h);
    // A percentage width or automatic height leaves both dimensions as given and reports nothing
    // running.
    EXPECT_FALSE(anim::reconcile_size_anim(v, reg, t0 + 10ms)) << c.name;
    EXPECT_EQ(v.node().style.size.width, c.w) << c.name;
    EXPECT_EQ(v.node().style.size.height, c.h) << c.name;
    EXPECT_TRUE(reg.entries.empty()) << c.name << ": the entry is dropped";
  }
}

TEST(SizeAnim, NanAskedSizeRetargetsAndStaleKeysGo) {
  anim::SizeAnimRegistry reg;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  V a = V{}.children(std::vector<V>{sized(pt(10), pt(10), 1), sized(pt(10), pt(10), 2)});
  anim::reconcile_size_anim(a, reg, t0);
  // Key 1 twice and key 2 gone: as many keys seen as entries held, one of them stale.
  V b = V{}.children(std::vector<V>{sized(pt(nan), pt(10), 1), sized(pt(10), pt(10), 1)});
  // The NaN width for key 1 counts as a change, so a glide is reported; afterwards key 2, unseen
  // in this frame, has been removed.
  EXPECT_TRUE(anim::reconcile_size_anim(b, reg, t0 + 10ms));
  EXPECT_EQ(reg.entries.size(), 1u);
  EXPECT_TRUE(reg.entries.contains(1));
}

// Returns a Frame setup callback that gives a mounted node a hero spec under `key`, easing out
// cubically over `d`.
auto hero(std::uint64_t key, Duration d = 300ms) {
  return [key, d](MountedNode& n) { n.raro().hero = HeroSpec{key, anim::ease_out_cubic, d}; };
}

TEST(Hero, BackTransform) {
  const Rect n{200, 100, 50, 20};
  const Rect o{0, 0, 100, 40};
  // The scale is old size over new, 100/50 and 40/20, and the offset is the old centre minus the
  // new: (50,20) − (225,110) = (−175,−90).
  EXPECT_EQ(hero::back_transform(n, o), (Affine{2, 0, 0, 2, -175, -90}));
  // Applied about the new rectangle's centre, as painting does, it covers the old one.
  const Affine placed = *render::pintado::resolve_node_transform(hero::back_transform(n, o),
                                                                 std::nullopt, std::nullopt, n);
  EXPECT_EQ(placed.apply({200, 100}), (platform::geom::Point{0, 0}));
  // (250,120) is the bottom-right corner of n and (100,40) that of o.
  EXPECT_EQ(placed.apply({250, 120}), (platform::geom::Point{100, 40}));
  // A zero width divides by a millionth instead.
  EXPECT_DOUBLE_EQ(hero::back_transform({0, 0, 0, 10}, {0, 0, 10, 10}).a, 10 / 0.000001);
}

TEST(Hero, GlidesFromTheOldRectangle) {
  hero::HeroRegistry reg;
  const Rect first{0, 0, 100, 40};
  const Rect moved{200, 100, 50, 20};
  // Each row is a frame: its time, the node's rectangle, the transform expected on the node, and
  // whether a tween is in flight. The move at 20 ms starts a 300 ms tween at the full back
  // transform. At 170 ms it is half over in time, eased to 0.875, so each term keeps 0.125 of its
  // distance from identity: 1 + 1 × 0.125, −175 × 0.125 and −90 × 0.125.
  const struct {
    Duration at;
    Rect rect;
    std::optional<Affine> transform;
    bool in_flight;
  } frames[] = {
      {0ms, first, std::nullopt, false},
      {10ms, first, std::nullopt, false}, // unchanged: no tween
      {20ms, moved, Affine{2, 0, 0, 2, -175, -90}, true},
      {170ms, moved, Affine{1.125, 0, 0, 1.125, -21.875, -11.25}, true},
      {320ms, moved, std::nullopt, false},
      {330ms, moved, Affine::translate(9, 9), false}, // the view's own transform again
  };
  for (const auto& f : frames) {
    // One node per frame. In the last frame only, the callback also gives the node a transform of
    // its own, which reconcile leaves alone once no tween runs.
    Frame frame({{f.rect, [&](MountedNode& n) {
                    hero(7)(n);
                    if (f.at == 330ms)
                      n.raro().transform = Affine::translate(9, 9);
                  }}});
    EXPECT_EQ(reg.reconcile(frame.nodes, frame.layout, t0 + f.at), f.in_flight) << f.at.count();
    EXPECT_EQ(frame.nodes[0].rare->transform, f.transform) << f.at.count();
  }
  // Finished tweens are removed from the registry.
  EXPECT_TRUE(reg.tweens.empty());
}

TEST(Hero, ASecondMoveKeepsTheFirstOrigin) {
  hero::HeroRegistry reg;
  const Rect a{0, 0, 100, 40}, b{100, 0, 100, 40}, c{200, 0, 100, 40};
  for (const auto& [at, r] : {std::pair{0ms, a}, {10ms, b}, {20ms, c}}) {
    Frame f({{r, hero(7)}});
    reg.reconcile(f.nodes, f.layout, t0 + at);
    if (at == 20ms) {
      // 10 ms into the tween that started at b's frame, still aiming from a, now toward c.
      const float e = anim::ease_out_cubic(10.0f / 300);
      // Equal sizes make the back transform a pure translation: a's x of 0 minus c's x of 200
      // gives e = −200, which closes by the eased fraction.
      EXPECT_NEAR(f.nodes[0].rare->transform->e, -200.0 + 200.0 * e, 1e-3);
    }
  }
  // A move during a tween keeps the tween's origin and start time and changes only its
  // destination.
  EXPECT_EQ(reg.tweens.at(7).from, a);
  EXPECT_EQ(reg.tweens.at(7).start, t0 + 10ms);
}

TEST(Hero, ZeroDurationShowsOneFrameAndKeysAreForgotten) {
  hero::HeroRegistry reg;
  Frame f0({{Rect{0, 0, 10, 10}, hero(7, 0ms)}, {std::nullopt, hero(8)}});
  reg.reconcile(f0.nodes, f0.layout, t0);
  EXPECT_EQ(reg.last_rects.size(), 1u) << "a node without a rectangle is skipped";
  Frame f1({{Rect{50, 0, 10, 10}, hero(7, 0ms)}});
  // With zero duration, the move still yields one frame at the full back transform, −50 in x, and
  // is reported as in flight.
  EXPECT_TRUE(reg.reconcile(f1.nodes, f1.layout, t0 + 1ms));
  EXPECT_EQ(f1.nodes[0].rare->transform, Affine::translate(-50, 0));
  Frame f2({{Rect{50, 0, 10, 10}, hero(7, 0ms)}});
  // No further move means no tween and no transform.
  EXPECT_FALSE(reg.reconcile(f2.nodes, f2.layout, t0 + 2ms));
  EXPECT_EQ(f2.nodes[0].rare->transform, std::nullopt);
  Frame none;
  reg.reconcile(none.nodes, none.layout, t0 + 3ms);
  // Keys absent from a frame are dropped from last_rects.
  EXPECT_TRUE(reg.last_rects.empty());
}

} // namespace
