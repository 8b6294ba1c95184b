/*
 * Tests overlay_trails_con, which adds one dot quad per agent position in every trail frame except
 * the newest. The tests check that dots fade in from old to new, that the plan's quads stay sorted
 * by depth, and that the plan's bounds grow to take in dots outside the world.
 */
#include <gtest/gtest.h>

#include <vector>

#include "plan_fixture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/trails.h"

namespace plan_test {
namespace {

TEST(OverlayTrails, DotsForEveryFrameButTheNewest) {
  World w = flat_world(10, 10);
  w.lemmings.spawn(3, 3, 10, {});
  const auto proj = app_projector();
  const PlanConfig cfg;
  const RenderPlan base = build_plan(w, proj, kFlat, cfg);
  // 24 frames of two positions each; the 23 frames before the newest give 23 * 2 = 46 dots.
  std::vector<TrailFrame> frames(24, TrailFrame{{1.0f, 2.0f}, {3.0f, 3.0f}});

  RenderPlan plan = base;
  overlay_trails_con(plan, frames, cfg, proj);
  ASSERT_EQ(plan.quads.size(), base.quads.size() + 23 * 2);
  std::vector<float> alphas;
  for (const Quad& q : plan.quads)
    if (q.depth == 3.25f)
      alphas.push_back(q.rgba.a);
  ASSERT_EQ(alphas.size(), 23u);
  // For frame index i the alpha is 0.4 * (i + 1) / 24 + 0.1: the oldest frame gets about 0.117 and
  // frame 22 about 0.483.
  EXPECT_FLOAT_EQ(alphas.front(), 0.4f / 24 + 0.1f); // oldest first, ties keep their order
  EXPECT_FLOAT_EQ(alphas.back(), 0.4f * 23 / 24 + 0.1f);
  const Quad& dot = *std::find_if(plan.quads.begin(), plan.quads.end(),
                                  [](const Quad& q) { return q.depth == 3.25f; });
  // The dot is centred on the position projected at half the agent lift, and its width is 0.45 of
  // the agent size.
  const Point2 c = iso(proj, 1, 2, 0.5f * cfg.agent_lift);
  EXPECT_NEAR(dot.x + dot.w / 2, c.x, 1e-4f);
  EXPECT_FLOAT_EQ(dot.w, 0.45f * cfg.agent_size);
  EXPECT_EQ(dot.rgba.r, cfg.agent_color.r);
  EXPECT_TRUE(std::is_sorted(plan.quads.begin(), plan.quads.end(),
                             [](const Quad& a, const Quad& b) { return a.depth < b.depth; }));

  RenderPlan single = base;
  // A single frame has no older frames, so nothing is added; an empty list likewise leaves the
  // plan unchanged.
  overlay_trails_con(single, std::vector<TrailFrame>(1, frames[0]), cfg, proj);
  EXPECT_EQ(single, base);
  RenderPlan none = base;
  overlay_trails_con(none, {}, cfg, proj);
  EXPECT_EQ(none, base);
}

TEST(OverlayTrails, WidensTheBounds) {
  World w = flat_world(2, 2);
  const auto proj = app_projector();
  RenderPlan plan = build_plan(w, proj, kFlat, PlanConfig{});
  const Bounds before = plan.bounds;
  // Two frames at (50, 0): the older frame's dot lies far to the right of the 2 x 2 world, so
  // max_x grows while min_x stays the same.
  const std::vector<TrailFrame> frames{{{50, 0}}, {{50, 0}}};
  overlay_trails_con(plan, frames, PlanConfig{}, proj);
  EXPECT_GT(plan.bounds.max_x, iso(proj, 50, 0, 0).x);
  EXPECT_EQ(plan.bounds.min_x, before.min_x);
}

} // namespace
} // namespace plan_test
