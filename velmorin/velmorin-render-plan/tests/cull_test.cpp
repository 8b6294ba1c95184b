/*
 * Tests `build_plan_culled`, which builds a plan keeping only what meets a `Viewport` in plan
 * coordinates, and `cull_plan`, which filters an already built plan against a screen rectangle
 * with a margin. A viewport equal to the full plan's bounds must reproduce that plan exactly, and
 * a viewport beside it must give an empty plan. Cells are kept by where their projected geometry
 * reaches, including height, and concepts and agents by their reach. `cull_plan` is checked for
 * its centring offset, its margin and its untouched bounds and glyphs.
 */
#include <gtest/gtest.h>

#include <limits>

#include "plan_fixture.h"
#include "velmorin_core/worldgen.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/cull.h"

namespace plan_test {
namespace {

// Spans every y of these plans, so only the x range decides.
constexpr float kBig = 1e9f;

// The fixed seed makes two builds of this world comparable with `EXPECT_EQ`.
World small_world() {
  // 40 x 40 with the default concepts (several beyond the grid, clamped) and 120 agents.
  return velmorin_core::worldgen::seed(velmorin_fixture::kStartupSeed, 40, 120,
                                       velmorin_fixture::default_conceptos());
}

TEST(BuildPlanCulled, WholeViewportGivesTheFullPlan) {
  const World w = small_world();
  PlanConfig cfg;
  // Texture and terraces are on so the equality also covers plans built with these options.
  cfg.texture = true;
  cfg.terrace_levels = 2;
  const RenderPlan full = build_plan(w, app_projector(), app_weights(), cfg);
  const Bounds& b = full.bounds;
  // Items that only touch the bounds must survive, or the two plans would differ.
  const Viewport exact{b.min_x, b.min_y, b.max_x, b.max_y};
  EXPECT_EQ(build_plan_culled(w, app_projector(), app_weights(), cfg, exact), full);
}

TEST(BuildPlanCulled, ViewportBesideThePlanDrawsNothing) {
  const World w = small_world();
  const RenderPlan full = build_plan(w, app_projector(), app_weights(), PlanConfig{});
  // A strip 400 to 500 units left of the plan, unbounded in y.
  const Viewport left{full.bounds.min_x - 500, -kBig, full.bounds.min_x - 400, kBig};
  const RenderPlan none = build_plan_culled(w, app_projector(), app_weights(), PlanConfig{}, left);
  EXPECT_TRUE(none.quads.empty());
  EXPECT_TRUE(none.polygons.empty());
  EXPECT_TRUE(none.sprites.empty());
  // An empty culled build has default `Bounds`, whereas `cull_plan` keeps the input's bounds.
  EXPECT_EQ(none.bounds, Bounds{});
}

TEST(BuildPlanCulled, KeepsOnlyCellsThatMeetTheViewport) {
  World w = flat_world(30, 30);
  const auto proj = app_projector();
  // A small window around cell (10, 10) on the plane.
  const Point2 c = iso(proj, 10, 10, 0);
  // A 2 × 2 window, small enough that only the target cell and a few neighbours can meet it.
  const Viewport v{c.x - 1, c.y - 1, c.x + 1, c.y + 1};
  const RenderPlan plan = build_plan_culled(w, proj, kFlat, PlanConfig{}, v);
  ASSERT_FALSE(plan.polygons.empty());
  EXPECT_LT(plan.polygons.size(), 10u);
  bool has_centre = false;
  for (const Polygon& p : plan.polygons)
    has_centre |= p.depth == 20.0f && p.points[0] == iso(proj, 9.5f, 9.5f, 0);
  EXPECT_TRUE(has_centre);
}

TEST(BuildPlanCulled, TallCellRisingIntoTheViewportStays) {
  World w = flat_world(20, 20);
  // Index x + y × width = 15 + 15 × 20 = 315.
  w.grid.materia[15 + 15 * 20] = 200; // its top rises far above its ground position
  const auto proj = app_projector();
  const Point2 top = iso(proj, 15, 15, 200);
  const Point2 ground = iso(proj, 15, 15, 0);
  // The top must be drawn at least 50 units above the ground position, so a window around the top
  // cannot contain the cell's ground position.
  ASSERT_LT(top.y + 50, ground.y);
  const Viewport v{top.x - 1, top.y - 1, top.x + 1, top.y + 1};
  // `kMateriaHeight` makes this cell's height equal to its materia, 200.
  const RenderPlan plan = build_plan_culled(w, proj, kMateriaHeight, PlanConfig{}, v);
  bool found = false;
  for (const Polygon& p : plan.polygons)
    found |= p.depth == 30.0f && p.points[0] == iso(proj, 14.5f, 14.5f, 200);
  EXPECT_TRUE(found);
}

TEST(BuildPlanCulled, ZeroScaleLetsTheCellTestsDecide) {
  World w = flat_world(5, 5);
  // With scale 0, all 25 cells are expected to meet a zero-size viewport at the origin and none a
  // viewport at (1, 1)–(2, 2).
  const auto proj = IsoProjector::make(0, 0.55f);
  const Viewport at_origin{0, 0, 0, 0};
  EXPECT_EQ(build_plan_culled(w, proj, kFlat, PlanConfig{}, at_origin).polygons.size(), 25u);
  const Viewport away{1, 1, 2, 2};
  EXPECT_TRUE(build_plan_culled(w, proj, kFlat, PlanConfig{}, away).polygons.empty());
}

TEST(BuildPlanCulled, ConceptsAndAgentsAreTestedByTheirReach) {
  World w = flat_world(50, 50);
  w.conceptos.add(concept_at(5, 5, 1, 2));
  w.conceptos.add(concept_at(40, 40, 2, 2));
  w.lemmings.spawn(5, 6, 10, {});
  w.lemmings.spawn(40, 41, 10, {});
  const auto proj = app_projector();
  const Point2 c = iso(proj, 5, 5, 0);
  const Viewport v{c.x - 5, c.y - 5, c.x + 5, c.y + 5};
  const RenderPlan plan = build_plan_culled(w, proj, kFlat, PlanConfig{}, v);
  // Only items near (5, 5) count; those at (40, 40) lie far outside the ±5 window.
  EXPECT_EQ(plan.quads.size(), 4u + 2u); // the near concept and the near agent
  EXPECT_EQ(plan.sprites.size(), 4u);    // the church only
}

TEST(CullPlan, KeepsWhatTouchesTheCentredViewport) {
  RenderPlan plan;
  // Bounds centred on the origin: the offset is (vw/2, vh/2) = (50, 25).
  plan.bounds = {-100, -100, 100, 100};
  plan.quads = {
      {{}, -60, 0, 10, 10, 0}, // right edge at x + o.x + w = 0: touches, kept
      {{}, -61, 0, 10, 10, 1}, // wholly left
      {{}, 50, 25, 1, 1, 2},   // inside
      {{}, 0, 26, 1, 1, 3},    // below vh + margin 0 (26 + 25 > 50)
  };
  Polygon inside{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {}, 0};
  Polygon outside{{{{200, 0}, {201, 0}, {201, 1}, {200, 1}}}, {}, 1};
  plan.polygons = {inside, outside};
  // The glyph lies far outside the viewport but is expected back unchanged, so glyphs are not
  // culled.
  plan.glyphs = {{U'x', 9999, 9999, 1, {}, 0}};
  const RenderPlan kept = cull_plan(plan, 100, 50, 0);
  ASSERT_EQ(kept.quads.size(), 2u);
  // The kept quads keep their input order, with depths 0 then 2.
  EXPECT_EQ(kept.quads[0].depth, 0.0f);
  EXPECT_EQ(kept.quads[1].depth, 2.0f);
  ASSERT_EQ(kept.polygons.size(), 1u);
  EXPECT_EQ(kept.polygons[0], inside);
  EXPECT_EQ(kept.glyphs, plan.glyphs);
  EXPECT_EQ(kept.bounds, plan.bounds);

  // A margin widens the viewport.
  EXPECT_EQ(cull_plan(plan, 100, 50, 2).quads.size(), 4u);
  // Bounds never change, even with nothing left.
  const RenderPlan empty = cull_plan(plan, 0, 0, -1000);
  EXPECT_TRUE(empty.quads.empty());
  EXPECT_TRUE(empty.polygons.empty());
  EXPECT_EQ(empty.bounds, plan.bounds);
}

} // namespace
} // namespace plan_test
