/*
 * Drives AnimRegistry frame by frame over hand-built Frames and checks the values it writes into
 * mounted nodes and the ghost layers it replays. Each step builds a fresh Frame, so any state
 * carried between frames lives in the registry, keyed by the spec's key. The order follows the
 * runtime: reconcile first, then prepare_underlays and live_exit_nodes, then record stores
 * pictures through store_live_exit_en, and replay_ghosts paints what is left of removed nodes. The
 * halfway numbers match ease_out_cubic: half way through a duration the eased progress is 1 − 0.5³
 * = 0.875, hence the 0.875 and 0.125 values below.
 */
#include "tavok_compositor/anim/enter_exit.h"

#include <gtest/gtest.h>

#include "hit_fixture.h"
#include "platform/vector/dump.h"
#include "tavok_compositor/view.h"

namespace {

using namespace tavok_compositor;
using namespace tavok_compositor::fixtures;
using namespace tavok_compositor::anim;
using namespace std::chrono_literals;
using platform::geom::Affine;
using platform::vector::dump;

const Instant t0{};
const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kGreen{0, 1, 0, 1};
constexpr Rect kToastRect{0, 0, 100, 40};

// Reads the spec that animated_inout puts on a View's node, so these tests use the same enter and
// exit that the view builder produces.
EnterExitSpec toast(std::uint64_t key, Duration d = 160ms) {
  return View<int>{}.animated_inout(key, d).node().rare->enter_exit.value();
}

// Sets the spec through raro() and then runs more for any further fields; more may be null.
auto keyed(EnterExitSpec spec, std::function<void(MountedNode&)> more = nullptr) {
  return [spec, more](MountedNode& n) {
    n.raro().enter_exit = spec;
    if (more)
      more(n);
  };
}

// A picture as the runtime records one: here a plain red box.
Scene red_box() {
  Scene s;
  s.fill(platform::vector::Fill::NonZero, {}, kRed, std::nullopt,
         platform::geom::Rect{0, 0, 100, 40});
  return s;
}

// The runtime's recording step for one frame.
void record(AnimRegistry& reg, const Frame& f, Instant now) {
  // Stores one picture per live exit node, placed at the centre of its laid-out rectangle, or at
  // (0, 0) when the node has no rectangle. The picture is always red_box, not the node's own
  // painting, so the replayed ghosts can be predicted with ghost_layer.
  for (const LiveExitNode& l : reg.live_exit_nodes(f.nodes, now)) {
    const auto r = f.layout.get(f.nodes[l.index].node_id);
    const float cx = r ? r->x + r->w / 2 : 0, cy = r ? r->y + r->h / 2 : 0;
    reg.store_live_exit_en(l.key, red_box(), cx, cy, *f.nodes[l.index].rare->enter_exit, now);
  }
}

// A ghost layer as replay_ghosts paints it over a 200 x 100 window.
std::string ghost_layer(float alpha, std::optional<Affine> xf = std::nullopt,
                        platform::geom::Rect clip = {0, 0, 200, 100}) {
  // Builds the expected dump of one replayed ghost: a layer with the ghost's alpha and clip
  // holding red_box under its transform, if any. Comparing dumps therefore checks alpha, clip and
  // transform at once.
  Scene s;
  s.push_layer({}, alpha, {}, clip);
  s.append(red_box(), xf);
  s.pop_layer();
  return dump(s);
}

// Returns the dump of everything replay_ghosts paints into a 200 x 100 window, and passes its
// result out through any when that pointer is given.
std::string replay(const AnimRegistry& reg, Instant now, bool* any = nullptr) {
  Scene s;
  const bool r = reg.replay_ghosts(s, now, 200, 100);
  if (any)
    *any = r;
  return dump(s);
}

TEST(EnterExit, ToastFadesInWithItsOwnValues) {
  AnimRegistry reg;
  struct Step {
    Duration at;
    std::optional<float> alpha;
    bool running;
  };
  // The enter lasts 160 ms. At 80 ms the eased progress is 0.875, so the alpha is 0.875. From 160
  // ms on, the enter is over: reconcile returns false and leaves alpha unset, so the node's own
  // values show.
  const Step steps[] = {{0ms, 0.0f, true},
                        {80ms, 0.875f, true},
                        {160ms, std::nullopt, false},
                        {500ms, std::nullopt, false}};
  for (const Step& s : steps) {
    // The node is rebuilt on every step, so the fade can only come from state the registry keeps
    // under key 1.
    Frame f({{kToastRect, keyed(toast(1), [](MountedNode& n) { n.fill = kRed; })}});
    EXPECT_EQ(reg.reconcile(f.nodes, t0 + s.at), s.running) << s.at.count();
    EXPECT_EQ(f.nodes[0].alpha, s.alpha) << s.at.count();
    EXPECT_EQ(f.nodes[0].rare->transform, std::nullopt);
    EXPECT_EQ(f.nodes[0].fill, kRed);
  }
}

TEST(EnterExit, EnterFromATransform) {
  const Affine from = Affine::translate(0, 40);
  // At 100 of 200 ms the eased progress is 0.875. translate(0, 40) moves toward the identity as 40
  // × 0.125 = 5. Toward scale(2), each diagonal coefficient is 1 + (2 − 1) × 0.875 = 1.875, while
  // the shift is still 5.
  const struct {
    const char* name;
    std::optional<Affine> own;
    Duration at;
    std::optional<Affine> shown;
  } cases[] = {
      {"starts at the given transform", std::nullopt, 0ms, from},
      {"coefficient by coefficient toward the identity", std::nullopt, 100ms,
       Affine::translate(0, 5)},
      {"ends at the node's own (absent) transform", std::nullopt, 200ms, std::nullopt},
      {"toward the node's own transform", Affine::scale(2), 100ms,
       Affine{1.875, 0, 0, 1.875, 0, 5}},
      {"ends at the node's own transform", Affine::scale(2), 200ms, Affine::scale(2)},
  };
  for (const auto& c : cases) {
    AnimRegistry reg;
    EnterExitSpec spec =
        View<int>{}.animated_enter_from(3, 200ms, from).node().rare->enter_exit.value();
    // The enter starts at 0 ms and is read at c.at. For the 0 ms case both passes fall at 0 ms,
    // and both check the starting transform.
    for (const Duration at : {Duration(0ms), c.at}) {
      Frame f({{kToastRect, keyed(spec, [&](MountedNode& n) { n.raro().transform = c.own; })}});
      reg.reconcile(f.nodes, t0 + at);
      if (at == c.at) {
        EXPECT_EQ(f.nodes[0].rare->transform, c.shown) << c.name;
      }
    }
  }
}

TEST(EnterExit, ValueChangesAnimateAndRetarget) {
  EnterExitSpec spec;
  spec.key = 4;
  spec.duration = 100ms; // no enter: at rest until the values change
  AnimRegistry reg;
  const struct {
    Duration at;
    Color asked;
    Color shown;
    double radius_asked;
    // Trace at 60 ms: 50 of the 100 ms since the change at 10 ms, so e = 0.875. Red to blue gives
    // r = 1 − 0.875 = 0.125 and b = 0.875; the radius goes 0 → 8 as 7. After the retarget to green
    // at 60 ms, 110 ms is again e = 0.875: r = 0.125 × 0.125, g = 0.875, b = 0.875 × 0.125, and
    // the radius goes 7 + 1 × 0.875.
    double radius_shown;
  } frames[] = {
      {0ms, kRed, kRed, 0, 0},
      {10ms, kBlue, kRed, 8, 0},                        // a change starts from what is shown
      {60ms, kBlue, Color{0.125f, 0, 0.875f, 1}, 8, 7}, // halfway, eased
      // A second change halfway retargets from the colour shown at that moment.
      {60ms, kGreen, Color{0.125f, 0, 0.875f, 1}, 8, 7},
      {110ms, kGreen, Color{0.015625f, 0.875f, 0.109375f, 1}, 8, 7.875},
      {160ms, kGreen, kGreen, 8, 8},
  };
  for (const auto& s : frames) {
    Frame f({{kToastRect, keyed(spec, [&](MountedNode& n) {
                n.fill = s.asked;
                n.corner_radius = s.radius_asked;
              })}});
    reg.reconcile(f.nodes, t0 + s.at);
    ASSERT_TRUE(f.nodes[0].fill);
    EXPECT_FLOAT_EQ(f.nodes[0].fill->r, s.shown.r) << s.at.count();
    EXPECT_FLOAT_EQ(f.nodes[0].fill->g, s.shown.g) << s.at.count();
    EXPECT_FLOAT_EQ(f.nodes[0].fill->b, s.shown.b) << s.at.count();
    EXPECT_DOUBLE_EQ(f.nodes[0].corner_radius, s.radius_shown) << s.at.count();
    EXPECT_EQ(f.nodes[0].alpha, std::nullopt);
  }
}

TEST(EnterExit, RemovedToastLeavesAFadingGhost) {
  AnimRegistry reg;
  const Frame shown({{Rect{0, 0, 200, 100}, nullptr, {{kToastRect, keyed(toast(1))}}}});
  const Frame gone({{Rect{0, 0, 200, 100}, nullptr}});
  struct Step {
    Duration at;
    const Frame* frame;
    bool records;
    bool reconcile;
    std::string painted;
  };
  // The 160 ms enter ends at 160 ms. The toast is removed at 210 ms, so its ghost starts at alpha
  // 1. At 290 ms, 80 of its 160 ms have passed, giving alpha 1 − 0.875 = 0.125. It has ended by
  // 370 ms.
  const Step steps[] = {
      {0ms, &shown, true, true, ""},
      {50ms, &shown, false, true, ""},   // the picture is 50 ms old
      {130ms, &shown, true, true, ""},   // 130 ms: recorded again
      {200ms, &shown, false, false, ""}, // entered and at rest
      {210ms, &gone, false, true, ghost_layer(1)},
      {290ms, &gone, false, true, ghost_layer(0.125f)},
      {370ms, &gone, false, false, ""}, // done and released
  };
  for (const Step& s : steps) {
    Frame f = *s.frame;
    EXPECT_EQ(reg.reconcile(f.nodes, t0 + s.at), s.reconcile) << s.at.count();
    reg.prepare_underlays(f.nodes, t0 + s.at);
    const auto live = reg.live_exit_nodes(f.nodes, t0 + s.at);
    EXPECT_EQ(live.size(), s.records ? 1u : 0u) << s.at.count();
    if (s.records) {
      // The toast is node 1, after the 200 x 100 root, with subtree end 2 and key 1.
      EXPECT_EQ(live[0], (LiveExitNode{1, 2, 1}));
    }
    record(reg, f, t0 + s.at);
    EXPECT_EQ(replay(reg, t0 + s.at), s.painted) << s.at.count();
  }
  // Once the exit ends, the registry keeps no ghost and no stored picture.
  EXPECT_TRUE(reg.ghosts.empty());
  EXPECT_TRUE(reg.live_exits.empty());
}

TEST(EnterExit, ReturningKeyDropsItsGhostAndEntersAgain) {
  AnimRegistry reg;
  Frame shown({{kToastRect, keyed(toast(1))}});
  reg.reconcile(shown.nodes, t0);
  record(reg, shown, t0);
  Frame gone;
  // At 300 ms the enter is long over; reconcile still returns true, because removing the toast
  // starts a ghost.
  EXPECT_TRUE(reg.reconcile(gone.nodes, t0 + 300ms));
  EXPECT_EQ(reg.ghosts.size(), 1u);
  Frame back({{kToastRect, keyed(toast(1))}});
  EXPECT_TRUE(reg.reconcile(back.nodes, t0 + 350ms));
  EXPECT_TRUE(reg.ghosts.empty());
  // A key that comes back while its ghost runs drops the ghost and starts its enter over from
  // alpha 0.
  EXPECT_EQ(back.nodes[0].alpha, 0.0f);
}

TEST(EnterExit, ZeroDurationShowsOwnValuesAndDrawsNoGhost) {
  AnimRegistry reg;
  Frame shown({{kToastRect, keyed(toast(1, 0ms), [](MountedNode& n) { n.alpha = 0.5f; })}});
  // With a zero duration nothing animates: reconcile returns false and the node keeps its own
  // alpha of 0.5.
  EXPECT_FALSE(reg.reconcile(shown.nodes, t0));
  EXPECT_EQ(shown.nodes[0].alpha, 0.5f);
  record(reg, shown, t0);
  Frame gone;
  // Removing a zero-duration node leaves nothing to replay, and replay_ghosts reports that it
  // painted nothing.
  EXPECT_FALSE(reg.reconcile(gone.nodes, t0 + 10ms));
  bool any = true;
  EXPECT_EQ(replay(reg, t0 + 10ms, &any), "");
  EXPECT_FALSE(any);
}

TEST(EnterExit, ContentKeyChangeCrossFades) {
  for (const bool underlay : {false, true}) {
    EnterExitSpec spec;
    spec.key = 9;
    spec.duration = 100ms;
    spec.fade = true;
    spec.underlay_ghost = underlay;
    AnimRegistry reg;
    auto frame = [&](std::uint64_t content) {
      EnterExitSpec s = spec;
      s.content_key = content;
      return Frame({{kToastRect, keyed(s)}});
    };
    Frame first = frame(1);
    reg.reconcile(first.nodes, t0);
    record(reg, first, t0);
    EXPECT_EQ(first.nodes[0].alpha, std::nullopt); // no enter: at rest

    Frame second = frame(2);
    // Changing the content key at 50 ms turns the picture recorded at t0 into a ghost and fades
    // the new content in from 0, even though the key itself stayed the same.
    EXPECT_TRUE(reg.reconcile(second.nodes, t0 + 50ms));
    EXPECT_EQ(second.nodes[0].alpha, 0.0f) << "the new content fades in";
    EXPECT_EQ(reg.ghosts.size(), 1u) << "the old picture became a ghost";
    EXPECT_TRUE(reg.live_exits.empty());
    reg.prepare_underlays(second.nodes, t0 + 100ms);
    // At 100 ms the ghost is 50 of 100 ms old, so alpha 0.125. As an underlay it is clipped to a
    // huge rectangle instead of the 200 x 100 window.
    const std::string half = ghost_layer(0.125f, std::nullopt, {-1e6, -1e6, 1e6, 1e6});
    if (underlay) {
      ASSERT_TRUE(second.nodes[0].underlay);
      EXPECT_EQ(dump(*second.nodes[0].underlay), half);
      // An underlaid ghost is painted beneath its node and recorded in underlaid, so replay_ghosts
      // paints nothing over the window for it.
      EXPECT_EQ(reg.underlaid, (std::vector<std::uint64_t>{9}));
      EXPECT_EQ(replay(reg, t0 + 100ms), "");
    } else {
      EXPECT_FALSE(second.nodes[0].underlay);
      EXPECT_EQ(replay(reg, t0 + 100ms), ghost_layer(0.125f));
    }
    // The same content key again starts nothing new.
    Frame third = frame(2);
    // The fade that began at 50 ms ends at 150 ms. The same content key at 160 ms gives false and
    // no alpha override.
    reg.reconcile(third.nodes, t0 + 150ms);
    EXPECT_FALSE(reg.reconcile(third.nodes, t0 + 160ms));
    EXPECT_EQ(third.nodes[0].alpha, std::nullopt);
  }
}

TEST(EnterExit, GhostMovesTowardItsExitTransformAboutItsCentre) {
  Ghost g;
  g.exit_to = Affine{0.5, 0, 0, 0.5, 0, 10};
  g.start = t0;
  g.duration = 200ms;
  g.easing = ease_out_cubic;
  g.centre_x = 50;
  g.centre_y = 20;
  EXPECT_EQ(g.xf(t0), Affine::identity());
  const Affine half = *g.xf(t0 + 100ms); // e = 0.875: scale 0.5625, shift 8.75
  EXPECT_EQ(half.apply({50, 20}), (platform::geom::Point{50, 28.75}));
  // Scaling is about the centre (50, 20): the centre moves only by the shift, and a point 100 px
  // to its right lands 100 × 0.5625 px to its right.
  EXPECT_EQ(half.apply({150, 20}), (platform::geom::Point{50 + 100 * 0.5625, 28.75}));
  EXPECT_EQ(g.alpha(t0 + 100ms), 0.125f);
  g.exit_no_fade = true;
  // With exit_no_fade the ghost stays fully opaque until its last instant and is 0 at the end of
  // its duration.
  EXPECT_EQ(g.alpha(t0 + 199ms), 1.0f);
  EXPECT_EQ(g.alpha(t0 + 200ms), 0.0f);
  g.exit_to.reset();
  // Without an exit transform the ghost has no transform at all, not an identity.
  EXPECT_EQ(g.xf(t0 + 100ms), std::nullopt);
}

// Content keys of nodes that are gone are forgotten even when the map happens to hold as many
// keys as there are animated nodes.
TEST(EnterExit, StaleContentKeysArePruned) {
  EnterExitSpec plain;
  plain.key = 1;
  EnterExitSpec with_content;
  with_content.key = 2;
  with_content.content_key = 5;
  EnterExitSpec other = with_content;
  other.key = 3;
  AnimRegistry reg;
  Frame first({{kToastRect, keyed(plain)}, {kToastRect, keyed(with_content)}});
  reg.reconcile(first.nodes, t0);
  Frame second({{kToastRect, keyed(plain)}, {kToastRect, keyed(other)}});
  reg.reconcile(second.nodes, t0 + 10ms);
  // Both frames have exactly one content-keyed node, so only a check by key shows that key 2 was
  // dropped and key 3 kept. entries still holds keys 1 and 3.
  EXPECT_EQ(reg.content_keys.size(), 1u);
  EXPECT_TRUE(reg.content_keys.contains(3));
  EXPECT_EQ(reg.entries.size(), 2u);
}

TEST(EnterExit, ClearExitsKeepsEntries) {
  AnimRegistry reg;
  Frame shown({{kToastRect, keyed(toast(1))}});
  reg.reconcile(shown.nodes, t0);
  record(reg, shown, t0);
  // For the picture stored at t0, toca_refrescar gives false at 119 ms and true at 120 ms. It
  // gives true for key 2, which was never recorded. This matches the recording at 0 and 130 ms but
  // not at 50 ms in RemovedToastLeavesAFadingGhost.
  EXPECT_FALSE(reg.toca_refrescar(1, t0 + 119ms));
  EXPECT_TRUE(reg.toca_refrescar(1, t0 + 120ms));
  EXPECT_TRUE(reg.toca_refrescar(2, t0));
  reg.clear_exits();
  EXPECT_TRUE(reg.live_exits.empty());
  // clear_exits empties the stored pictures but keeps the entry for key 1.
  EXPECT_EQ(reg.entries.size(), 1u);
}

} // namespace
