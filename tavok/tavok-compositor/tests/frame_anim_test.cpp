// The animations and hit tests over real frames: views mounted, laid out and painted, run
// through the calls a frame makes in the runtime's order, and checked on the pixels.

#include <gtest/gtest.h>

#include "paint_fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_compositor/anim/enter_exit.h"
#include "tavok_compositor/render/hit.h"
#include "tavok_compositor/ripple.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace std::chrono_literals;
using anim::Instant;

const Instant t0{};
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

// A 200 x 100 window: a blue button with a ripple at the top left, and a red toast at
// (100, 50) when shown.
V window(bool toast) {
  std::vector<V> kids;
  kids.push_back(
      box(60, 40).fill(kBlue).on_click(Click{1}).ripple(RippleSpec{Color{1, 1, 1, 1}, 5, 300ms}));
  if (toast) {
    kids.push_back(box(100, 50)
                       .fill(kRed)
                       .position(Position::Absolute)
                       .inset(pt(100), kAuto, pt(50), kAuto)
                       .animated_inout(1, 160ms)
                       .on_click(Click{2}));
  }
  return V{}.size(pt(200), pt(100)).children(std::move(kids));
}

struct Runtime {
  tavok_text::Typesetter ts;
  anim::AnimRegistry anims;
  ripple::RippleRegistry ripples;
  platform::vector::CairoRasterizer cairo;
  std::vector<std::uint32_t> pixels; // of the last frame, row-major RGBA

  bool frame(bool toast, Instant now) {
    Painted p(ts, window(toast), 200, 100);
    auto& nodes = p.mounted.nodes;
    bool more = anims.reconcile(nodes, now);
    anims.prepare_underlays(nodes, now);
    platform::vector::Scene scene;
    platform::geom::Affine t;
    render::pintado::paint_range(scene, nodes, p.layout, ts, std::nullopt, std::nullopt, 0,
                                 nodes.size(), t);
    for (const anim::LiveExitNode& l : anims.live_exit_nodes(nodes, now)) {
      MountedNode& n = nodes[l.index];
      auto underlay = n.underlay.release();
      platform::vector::Scene picture;
      platform::geom::Affine at;
      render::pintado::paint_range(picture, nodes, p.layout, ts, std::nullopt, std::nullopt,
                                   l.index, l.subtree_end, at);
      n.underlay.adopt(std::move(underlay));
      const auto r = p.layout.get(n.node_id);
      anims.store_live_exit_en(l.key, std::move(picture), r ? r->x + r->w / 2 : 0,
                               r ? r->y + r->h / 2 : 0, *n.rare->enter_exit, now);
    }
    more = anims.replay_ghosts(scene, now, 200, 100) || more;
    more = ripples.paint(scene, nodes, p.layout, now) || more;
    const auto image = cairo.render(scene, {200, 100, kWhite});
    EXPECT_TRUE(image.has_value());
    pixels.clear();
    for (std::uint32_t y = 0; y < 100; ++y) {
      for (std::uint32_t x = 0; x < 200; ++x)
        pixels.push_back(image->rgba_at(x, y));
    }
    return more;
  }
  // Green channel: 255 on white, falling as red covers it.
  [[nodiscard]] int green_at(int x, int y) const { return (pixels[y * 200 + x] >> 16) & 0xff; }
  [[nodiscard]] int red_at(int x, int y) const { return pixels[y * 200 + x] >> 24; }

  // A press as the runtime handles it: the ripple node under the point starts a ripple.
  void press(bool toast, float x, float y, Instant now) {
    Painted p(ts, window(toast), 200, 100);
    const auto i = render::hit::hit_test_ripple(p.mounted.nodes, p.layout, x, y);
    ASSERT_TRUE(i);
    const MountedNode& n = p.mounted.nodes[*i];
    const RippleSpec& spec = *n.rare->ripple;
    const auto r = p.layout.get(n.node_id);
    ripples.trigger(spec.key, x - r->x, y - r->y, spec.colour, spec.duration, now);
  }
};

TEST(FrameAnimations, ToastFadesInAndItsGhostFadesOut) {
  Runtime rt;
  const struct {
    Duration at;
    bool toast;
    int green; // at the toast's centre, ±2
    bool more;
  } frames[] = {
      {0ms, true, 255, true},     // enters from opacity 0
      {80ms, true, 32, true},     // 0.875 of the way
      {160ms, true, 0, false},    // at rest
      {200ms, false, 0, true},    // gone: its picture shows at full opacity
      {280ms, false, 223, true},  // the ghost at 0.125
      {360ms, false, 255, false}, // done and released
  };
  for (const auto& f : frames) {
    EXPECT_EQ(rt.frame(f.toast, t0 + f.at), f.more) << f.at.count();
    EXPECT_NEAR(rt.green_at(150, 75), f.green, 2) << f.at.count();
    EXPECT_EQ(rt.red_at(150, 75), 255) << f.at.count();
  }
}

TEST(FrameAnimations, PressRippleShowsInsideTheButtonOnly) {
  Runtime rt;
  rt.press(false, 30, 20, t0);
  EXPECT_TRUE(rt.frame(false, t0 + 150ms));
  EXPECT_GT(rt.green_at(30, 20), 100) << "the white disc lightens the blue button";
  EXPECT_EQ(rt.green_at(30, 45), 255) << "nothing outside the button";
  EXPECT_LT(rt.green_at(2, 2), 100) << "the corner is beyond the disc at half time";
  EXPECT_FALSE(rt.frame(false, t0 + 300ms));
  EXPECT_EQ(rt.green_at(30, 20), 0);
}

TEST(FrameAnimations, HitTestsOnAMountedFrame) {
  tavok_text::Typesetter ts;
  const Painted p(ts, window(true), 200, 100);
  auto click_at = [&](float x, float y) -> std::optional<int> {
    const auto i = render::hit::hit_test_click(p.mounted.nodes, p.layout, x, y);
    if (!i)
      return std::nullopt;
    return std::get<Click>(*take_msg<Msg>(p.mounted.nodes[*i].on_click)).id;
  };
  EXPECT_EQ(click_at(10, 10), 1);
  EXPECT_EQ(click_at(150, 75), 2);
  EXPECT_EQ(click_at(80, 20), std::nullopt);
}

// A header that sticks to the top of a scrolled, clipping list is clicked where it shows.
TEST(FrameAnimations, StickyHeaderInAScrolledList) {
  tavok_text::Typesetter ts;
  V list = V{}.size(pt(100), pt(100))
               .clip_children()
               .children(kids(
                   V{}.column()
                       .margin(-50, 0, 0, 0)
                       .children(kids(
                           box(100, 20).fill(kBlue).sticky(Sticky{.top = 0.0f}).on_click(Click{7}),
                           box(100, 200)))));
  const Painted p(ts, std::move(list), 200, 200);
  const auto i = render::hit::hit_test_click(p.mounted.nodes, p.layout, 50, 10);
  ASSERT_TRUE(i);
  EXPECT_EQ(std::get<Click>(*take_msg<Msg>(p.mounted.nodes[*i].on_click)).id, 7);
  EXPECT_NE(paint_dump(ts, p).find("xf(1 0 0 1 0 50)"), std::string::npos)
      << "painted 50 down, where the click found it";
}

} // namespace
