#include "orlith_geom/outline.h"

#include <gtest/gtest.h>

namespace orlith_geom {
namespace {

TEST(InsideOutline, PointsOfTheCross) {
  const struct {
    double x, y;
    bool inside;
  } cases[] = {
      {0, -2, true},       // upper arm
      {2, 2, false},       // beyond the step
      {0, 0, true},        // the opening is not the polygon's business
      {2.4, 0, true},      // right arm near its tip
      {2.6, 0, false},     // past the tip
      {1.2, 1.2, true},    // inner step corner region
      {1.3, 1.6, false},   // notch between the steps
      {-1.0, -1.4, true},  // upper-left step
      {-2.0, -1.0, false}, // outside the left arm
      {0.7, -2.4, false},  // beside the top arm
      {-0.6, 2.45, true},  // bottom arm's left edge
  };
  for (const auto& c : cases)
    EXPECT_EQ(dentro(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

TEST(InsideOutline, FourfoldSymmetry) {
  for (double x = -2.7; x <= 2.7; x += 0.137) {
    for (double y = -2.7; y <= 2.7; y += 0.113) {
      const bool in = dentro(x, y);
      EXPECT_EQ(dentro(-y, x), in) << x << ", " << y;
      EXPECT_EQ(dentro(-x, -y), in) << x << ", " << y;
    }
  }
}

} // namespace
} // namespace orlith_geom
