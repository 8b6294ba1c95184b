#include "velmorin_core/trig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

using velmorin_core::cos_f32;
using velmorin_core::sin_f32;

struct Case {
  float x, sin, cos; // the exact values rounded to the nearest float
};

// Reference values from a 500-bit evaluation. They include arguments next to multiples of
// pi/2 (where reduction cancels most bits), huge and subnormal arguments, and the 30 degree
// angle of the isometric projection.
constexpr Case kCases[] = {
    {0x1.0c1524p-1f, 0x1p-1f, 0x1.bb67aep-1f},
    {0x1p+0f, 0x1.aed548p-1f, 0x1.14a28p-1f},
    {-0x1p+0f, -0x1.aed548p-1f, 0x1.14a28p-1f},
    {0x1.921fb6p-1f, 0x1.6a09e6p-1f, 0x1.6a09e6p-1f},
    {0x1.921fb6p+0f, 0x1p+0f, -0x1.777a5cp-25f},
    {0x1.921fb6p+1f, -0x1.777a5cp-24f, -0x1p+0f},
    {0x1.921fb6p+2f, 0x1.777a5cp-23f, 0x1p+0f},
    {0x1.9p+6f, -0x1.03425cp-1f, 0x1.b981dcp-1f},
    {-0x1.81cd6cp+13f, 0x1.68961p-1f, 0x1.6b7c4p-1f},
    {0x1.e848p+19f, -0x1.6664b2p-2f, 0x1.df9dfap-1f},
    {0x1.c9c38p+24f, 0x1.eda27cp-1f, -0x1.0fccbap-2f},
    {0x1.5af1d8p+66f, 0x1.502ad2p-1f, 0x1.822e46p-1f},
    {0x1.fffffep+127f, -0x1.0b3366p-1f, 0x1.b4bf2cp-1f},
    {0x1.4484cp-100f, 0x1.4484cp-100f, 0x1p+0f},
    {0x1p-149f, 0x1p-149f, 0x1p+0f},
    {0x1.1734p+16f, -0x1.ff3ba8p-1f, 0x1.c038a8p-5f},
    {-0x1.19de1ap+4f, 0x1.e30976p-1f, 0x1.538664p-2f},
    {-0x1.175216p+5f, 0x1.66642p-2f, -0x1.df9e14p-1f},
    {0x1.e2fd86p+3f, 0x1.27333ep-1f, -0x1.a254cp-1f},
    {-0x1.560d0cp+5f, 0x1.e1da6ap-1f, 0x1.5a3016p-2f},
    {0x1.cb4a26p+1f, -0x1.ba4634p-2f, -0x1.cdc82p-1f},
    {-0x1.adcba4p+3f, -0x1.8597fcp-1f, 0x1.4c34b4p-1f},
    {-0x1.6199d2p+5f, -0x1.ba8e9ap-3f, 0x1.f3e728p-1f},
    {0x1.7cb5a4p-1f, 0x1.5a9592p-1f, 0x1.78dc2p-1f},
    {0x1.ab41bp+4f, 0x1p+0f, 0x1.310dfep-21f},
    {0x1.16d0fcp+9f, -0x1p+0f, -0x1.76a2a2p-18f},
    {0x1.3f0beap+17f, 0x1.fffddcp-1f, -0x1.76615p-8f},
};

std::uint32_t bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

TEST(Trig, MatchesCorrectlyRoundedReference) {
  for (const Case& c : kCases) {
    EXPECT_EQ(bits(sin_f32(c.x)), bits(c.sin)) << "sin " << std::hexfloat << c.x;
    EXPECT_EQ(bits(cos_f32(c.x)), bits(c.cos)) << "cos " << std::hexfloat << c.x;
  }
}

TEST(Trig, ProjectionAngle) {
  EXPECT_EQ(sin_f32(0.5235988f), 0.5f);
  EXPECT_EQ(cos_f32(0.5235988f), 0.8660254f);
}

TEST(Trig, SymmetryZerosAndNonFinite) {
  for (const Case& c : kCases) {
    EXPECT_EQ(bits(sin_f32(-c.x)), bits(-sin_f32(c.x)));
    EXPECT_EQ(bits(cos_f32(-c.x)), bits(cos_f32(c.x)));
  }
  EXPECT_EQ(bits(sin_f32(0.0f)), bits(0.0f));
  EXPECT_EQ(bits(sin_f32(-0.0f)), bits(-0.0f));
  EXPECT_EQ(cos_f32(-0.0f), 1.0f);
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(std::isnan(sin_f32(inf)));
  EXPECT_TRUE(std::isnan(cos_f32(-inf)));
  EXPECT_TRUE(std::isnan(sin_f32(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Trig, AgreesWithDoublePrecisionAcrossASweep) {
  // Rounding a double-precision sine to float differs from the correctly rounded value
  // only next to a rounding boundary; across this sweep no such input occurs.
  for (std::uint32_t b = 0; b < 0x4f000000u; b += 0x0001f3a1u) {
    const float x = std::bit_cast<float>(b);
    ASSERT_EQ(bits(sin_f32(x)), bits(static_cast<float>(std::sin(static_cast<double>(x)))))
        << std::hexfloat << x;
    ASSERT_EQ(bits(cos_f32(x)), bits(static_cast<float>(std::cos(static_cast<double>(x)))))
        << std::hexfloat << x;
  }
}

} // namespace
