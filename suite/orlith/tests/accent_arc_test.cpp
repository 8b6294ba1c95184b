#include "orlith/anim/accent_arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orlith::anim {
namespace {

TEST(AccentArc, WorkedStops) {
  EXPECT_EQ(acento_gradiente_arco(0, 5, 180),
            (std::vector<Rgb8>{
                {44, 214, 21}, {188, 214, 21}, {214, 95, 21}, {214, 21, 92}, {192, 21, 214}}));
}

TEST(AccentArc, StopCounts) {
  // Fewer than three stops give the two ends, at giro + 23 ± arc/2.
  for (std::size_t n : {0u, 1u, 2u}) {
    const auto stops = acento_gradiente_arco(10, n, 100);
    ASSERT_EQ(stops.size(), 2u) << n;
    EXPECT_EQ(stops[0], acento_gradiente_arco(10 + 50, 3, 0)[0]);
    EXPECT_EQ(stops[1], acento_gradiente_arco(10 - 50, 3, 0)[0]);
  }
  const auto flat = acento_gradiente_arco(-400, 7, 0);
  ASSERT_EQ(flat.size(), 7u);
  for (const Rgb8& c : flat)
    EXPECT_EQ(c, flat[0]);
  EXPECT_EQ(acento_gradiente(33, 4), acento_gradiente_arco(33, 4, 60));
  // Hue 23 itself: the emblem's top arm.
  EXPECT_EQ(acento_gradiente_arco(0, 3, 0)[1], (Rgb8{214, 95, 21}));
}

TEST(AccentArc, ATurnOrArcThatIsNotANumberStillGivesStops) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  // Such a turn or arc gives hues that are not numbers; they read as hue 0.
  const Rgb8 hue_zero{214, 21, 21};
  const struct {
    float giro;
    float arc;
  } cases[] = {{nan, 60}, {inf, 60}, {0, inf}, {-inf, nan}};
  for (const auto& c : cases)
    for (const Rgb8& stop : acento_gradiente_arco(c.giro, 5, c.arc))
      EXPECT_EQ(stop, hue_zero) << c.giro << " " << c.arc;
}

} // namespace
} // namespace orlith::anim
