/*
 * Tests sprite_prims, which turns a sprite id, a centre, a size and a colour into Fill, Stroke and
 * Disc primitives. The tests cover the primitive count per id, where the church nave is placed,
 * the collapse at size zero, which ids use the given colour, and the geometry of the star and the
 * sun.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "plan_fixture.h"
#include "velmorin_render_plan/sprites.h"

namespace plan_test {
namespace {

using namespace velmorin_render_plan::sprite_prim;

const Rgba kGiven{0.1f, 0.2f, 0.3f, 1};

TEST(SpritePrims, ShapesByIdHaveTheirPrimitiveCounts) {
  // Indexed by id: ids 0, 9 and 10 give no primitives, and neither does the largest u32 id.
  const std::size_t counts[] = {0, 4, 5, 3, 5, 9, 2, 1, 2, 0, 0};
  for (std::uint32_t id = 0; id < std::size(counts); ++id)
    EXPECT_EQ(sprite_prims(id, 0, 0, 1, kGiven).size(), counts[id]) << "sprite " << id;
  EXPECT_TRUE(sprite_prims(0xffffffffu, 0, 0, 1, kGiven).empty());
}

TEST(SpritePrims, ChurchNaveIsPlacedAroundTheCentre) {
  // Centre (100, 50) at size 10. The wanted nave spans x from 97.2 to 102.8, that is ±0.28 of the
  // size, and y from 49.5 to 55, that is -0.05 to +0.5 of the size.
  const auto prims = sprite_prims(1, 100, 50, 10, kGiven);
  ASSERT_EQ(prims.size(), 4u);
  const auto& nave = std::get<Fill>(prims[0]);
  const std::vector<Point2> want{{97.2f, 55}, {97.2f, 49.5f}, {102.8f, 49.5f}, {102.8f, 55}};
  ASSERT_EQ(nave.points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(nave.points[i].x, want[i].x, 1e-4f);
    EXPECT_NEAR(nave.points[i].y, want[i].y, 1e-4f);
  }
  const auto& upright = std::get<Stroke>(prims[2]);
  // The upright's width is 0.085 of the size, and its top at y 44 lies 0.6 of the size above the
  // centre.
  EXPECT_NEAR(upright.width, 0.85f, 1e-6f);
  EXPECT_NEAR(upright.points[1].y, 44, 1e-4f);
}

TEST(SpritePrims, MoonOfSizeZeroIsTwoDiscsAtTheCentre) {
  // At size 0 both discs shrink to radius 0 at the centre (3, 4).
  const auto prims = sprite_prims(6, 3, 4, 0, kGiven);
  ASSERT_EQ(prims.size(), 2u);
  for (const auto& p : prims) {
    const auto& d = std::get<Disc>(p);
    EXPECT_EQ(d.r, 0.0f);
    EXPECT_EQ(d.cx, 3.0f);
    EXPECT_EQ(d.cy, 4.0f);
  }
}

TEST(SpritePrims, OnlyFlaskMoonAndEmblemTakeTheGivenColour) {
  const Rgba other{0.9f, 0.8f, 0.7f, 1};
  for (std::uint32_t id = 1; id <= 8; ++id) {
    const auto a = sprite_prims(id, 0, 0, 1, kGiven), b = sprite_prims(id, 0, 0, 1, other);
    // Only ids 4, 6 and 8 differ between the two colours. For those ids the last primitive is a
    // Disc in the given colour.
    const bool uses_given = id == 4 || id == 6 || id == 8;
    EXPECT_EQ(a != b, uses_given) << "sprite " << id;
    if (uses_given) {
      EXPECT_EQ(std::get<Disc>(a.back()).rgba, kGiven) << "sprite " << id;
    }
  }
}

TEST(SpritePrims, StarPointsDownAndSunRaysReachHalfAUnit) {
  // At size 2 the star has ten points. Point 2 at (0, 1) gives an outer radius of half the size,
  // with y growing downwards. Point 7 at y -0.42 puts the inner radius at 0.21 of the size.
  const auto star = std::get<Fill>(sprite_prims(7, 0, 0, 2, kGiven)[0]);
  ASSERT_EQ(star.points.size(), 10u);
  EXPECT_EQ(star.points[2], (Point2{0, 1}));    // straight down, outer radius
  EXPECT_NEAR(star.points[7].y, -0.42f, 1e-6f); // straight up is an inner point
  const auto sun = sprite_prims(5, 0, 0, 1, kGiven);
  // At size 1 the first eight sun primitives are rays running from radius 0.3 out to radius 0.5.
  for (std::size_t r = 0; r < 8; ++r) {
    const auto& ray = std::get<Stroke>(sun[r]);
    EXPECT_NEAR(std::hypot(ray.points[1].x, ray.points[1].y), 0.5f, 1e-3f) << r;
    EXPECT_NEAR(std::hypot(ray.points[0].x, ray.points[0].y), 0.3f, 1e-3f) << r;
  }
  EXPECT_EQ(std::get<Stroke>(sun[2]).points[1], (Point2{0, -0.5f})); // third ray points up
}

} // namespace
} // namespace plan_test
