#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "plan_fixture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/pick.h"

namespace plan_test {
namespace {

using velmorin_iso::GridPoint;
using velmorin_iso::PlanPoint;

// 10 × 10 cells at height 0 but for a block of four at height 10, x and y in [4, 6).
Terrain with_block() {
  Terrain t{10, 10, std::vector<float>(100, 0.0f)};
  for (std::size_t y = 4; y < 6; ++y)
    for (std::size_t x = 4; x < 6; ++x)
      t.z[x + y * 10] = 10;
  return t;
}

PlanPoint drawn(float x, float y, float z) {
  const Point2 p = iso(app_projector(), x, y, z);
  return {p.x, p.y};
}

TEST(Pick, HeightIsTheCellsTheBuilderStandsAConceptOn) {
  const Terrain t = with_block();
  const struct {
    float x, y, z;
  } cases[] = {{4, 4, 10},   {5.99f, 4.5f, 10}, {6, 4.5f, 0},  {3.99f, 5, 0},
               {-3, 4.5f, 0}, {4.5f, 40, 0},    {12, 5.5f, 0}, {std::nanf(""), 4.5f, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(height_at(t, c.x, c.y), c.z) << c.x << ", " << c.y;
  EXPECT_EQ(height_at(Terrain{}, 1, 1), 0.0f);
}

TEST(Pick, ThePointUnderIsTheFrontMostWhereTheRaisedTerrainIsDrawn) {
  const Terrain t = with_block();
  const float lift = 2;
  const struct {
    const char* what;
    PlanPoint at;
    std::optional<GridPoint> under;
    float height; // of the terrain there
  } cases[] = {
      {"open ground", drawn(2.3f, 7.6f, lift), GridPoint{2.3f, 7.6f}, 0},
      {"the block's top", drawn(4.5f, 4.7f, 10 + lift), GridPoint{4.5f, 4.7f}, 10},
      // Raised 2, ground behind the block is drawn where the block's front face is. Its top
      // edge, 4.9 units above, is nearer than the ground in front, 5.1 units below.
      {"high on the block's face", drawn(3.2f, 3.2f, lift), GridPoint{6, 6}, 10},
      {"low on the block's face", drawn(4.9f, 4.9f, lift), GridPoint{6, 6}, 0},
      {"above the grid's far corner", drawn(-5, -5, lift), std::nullopt, 0},
      {"below the grid's near corner", drawn(14, 14, lift), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto g = point_under(t, app_projector(), lift, c.at);
    ASSERT_EQ(g.has_value(), c.under.has_value());
    if (!g)
      continue;
    EXPECT_NEAR(g->x, c.under->x, 0.01f);
    EXPECT_NEAR(g->y, c.under->y, 0.01f);
    EXPECT_EQ(height_at(t, g->x, g->y), c.height);
  }
  EXPECT_FALSE(point_under(Terrain{}, app_projector(), lift, drawn(1, 1, lift)));
}

// On the simulator's start-up terrain, every point found is drawn where it was looked for.
TEST(Pick, OnTheStartUpTerrainThePointFoundIsDrawnThere) {
  const World w = velmorin_fixture::startup_world();
  const auto proj = app_projector();
  const Terrain t = build_plan(w, proj, app_weights(), PlanConfig{}).terrain;
  const float lift = PlanConfig{}.sprite_lift;
  int found = 0;
  for (float y = 3.5f; y < 240; y += 17)
    for (float x = 2.25f; x < 240; x += 13) {
      const PlanPoint at = drawn(x, y, height_at(t, x, y) + lift);
      const auto g = point_under(t, proj, lift, at);
      ASSERT_TRUE(g) << x << ", " << y;
      const PlanPoint back = drawn(g->x, g->y, height_at(t, g->x, g->y) + lift);
      // Exact but where the answer is a cliff's edge.
      if (std::hypot(back.x - at.x, back.y - at.y) < 0.05f)
        ++found;
      // The point itself is drawn there: nothing found lies behind it.
      EXPECT_GE(g->x + g->y, x + y - 0.02f) << x << ", " << y;
    }
  EXPECT_GT(found, 0.9 * 14 * 19);
}

} // namespace
} // namespace plan_test
