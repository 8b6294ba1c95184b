/*
 * Tests height weighting, the 30-degree projector, the project/unproject round trip over several
 * angles and scales, and the JSON form of ZWeights together with its error messages.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "velmorin_iso/iso.h"
#include "velmorin_iso/zweights_json.h"

namespace {

using namespace velmorin_iso;
namespace json = platform::json;

// In field order: materia, psique, poder, oro, degradacion.
constexpr ZWeights kStartWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

TEST(ZWeights, HeightOfDeepWaterAndPeak) {
  velmorin_core::Grid g = velmorin_core::Grid::make(2, 1);
  g.psique[0] = 200;
  g.degradacion[0] = 2;
  g.poder[1] = 24;
  g.degradacion[1] = 15.5f;
  // Cell 0 gives -0.075 * 200 + 1.3 * 2 = -15 + 2.6 = -12.4. Cell 1 gives 0.4 * 24 + 1.3 * 15.5 =
  // 9.6 + 20.15 = 29.75.
  EXPECT_FLOAT_EQ(kStartWeights.z_of(g, 0), -12.4f);
  EXPECT_FLOAT_EQ(kStartWeights.z_of(g, 1), 29.75f);
  EXPECT_EQ(ZWeights{}.z_of(g, 0), 0.0f);
  EXPECT_EQ(ZWeights{}.z_of(g, 1), 0.0f);
}

TEST(ZWeights, SumsInLayerOrder) {
  velmorin_core::Grid g = velmorin_core::Grid::make(1, 1);
  g.materia[0] = 1e8f;
  g.psique[0] = 1;
  g.poder[0] = -1e8f;
  // Left to right: (1e8 + 1) rounds back to 1e8, then the large terms cancel.
  EXPECT_EQ((ZWeights{1, 1, 1, 0, 0}.z_of(g, 0)), 0.0f);
}

TEST(IsoProjector, ThirtyDegrees) {
  const IsoProjector p = IsoProjector::make(3.0f, 0.55f);
  // Exact equality: the core trig functions must round to these single-precision values bit for
  // bit.
  EXPECT_EQ(p.cos_a, 0.8660254f);
  EXPECT_EQ(p.sin_a, 0.5f);
  EXPECT_EQ(p.scale, 3.0f);
  EXPECT_EQ(p.z_scale, 0.55f);
}

TEST(IsoProjector, ProjectAndUnprojectAreInverses) {
  // Builds projectors at other angles with std::cos and std::sin, to show that unproject inverts
  // project for more than the 30-degree case.
  const auto at = [](float degrees, float scale) {
    const float radians = degrees * 3.14159265f / 180.0f;
    return IsoProjector{std::cos(radians), std::sin(radians), scale, 0.55f};
  };
  const IsoProjector projectors[] = {IsoProjector::make(3.0f, 0.55f),
                                     IsoProjector::make(0.05f, 0.55f),
                                     IsoProjector::make(40.0f, 0.55f), at(45.0f, 2.0f),
                                     at(60.0f, 0.5f), at(15.0f, 11.0f)};
  const GridPoint points[] = {{0, 0}, {239, 239}, {0, 239}, {239, 0}, {120.5f, 37.25f},
                              {-3, 5}, {0.001f, 1000}};
  for (const IsoProjector& p : projectors) {
    for (const GridPoint g : points) {
      const PlanPoint q = project(p, g.x, g.y, 0.0f);
      const GridPoint back = unproject(p, q.x, q.y);
      // The tolerance grows with distance from the origin. For (0.001, 1000) it is about 1e-5 *
      // 1001, roughly 0.01.
      const float tolerance = 1e-5f * (1 + std::abs(g.x) + std::abs(g.y));
      EXPECT_NEAR(back.x, g.x, tolerance) << p.cos_a << " " << p.scale;
      EXPECT_NEAR(back.y, g.y, tolerance) << p.cos_a << " " << p.scale;
      // Plan points are grid points too: the other way round.
      const GridPoint under = unproject(p, g.x, g.y);
      const PlanPoint again = project(p, under.x, under.y, 0.0f);
      EXPECT_NEAR(again.x, g.x, tolerance) << p.cos_a << " " << p.scale;
      EXPECT_NEAR(again.y, g.y, tolerance) << p.cos_a << " " << p.scale;
    }
  }
}

TEST(IsoProjector, HeightLiftsAndZeroScaleStaysFinite) {
  const IsoProjector p = IsoProjector::make(3.0f, 0.55f);
  const PlanPoint ground = project(p, 10, 4, 0);
  const PlanPoint raised = project(p, 10, 4, 2);
  // x is (10 - 4) * cos_a * 3, and y is (10 + 4) * 0.5 * 3 = 21.
  EXPECT_FLOAT_EQ(ground.x, 6 * 0.8660254f * 3);
  EXPECT_FLOAT_EQ(ground.y, 21.0f);
  EXPECT_EQ(raised.x, ground.x);
  // A height of 2 raises y by 2 * 0.55 * 3 = 3.3, giving 17.7. x is unchanged because z enters
  // only the y term.
  EXPECT_FLOAT_EQ(raised.y, 21.0f - 2 * 0.55f * 3);

  // Zero, negative zero and a tiny negative scale all lose to 2^-23 in std::max, so the divisions
  // inside unproject stay finite.
  for (const float scale : {0.0f, -0.0f, -1e-30f}) {
    const GridPoint g = unproject(IsoProjector::make(scale, 0.55f), 5, 7);
    EXPECT_TRUE(std::isfinite(g.x) && std::isfinite(g.y)) << scale;
  }
}

// Reads one ZWeights value from `text` with a fresh reader.
json::Result<ZWeights> read(std::string_view text) {
  json::Reader r(text);
  return read_zweights(r);
}

TEST(ZWeightsJson, RoundTripAndForm) {
  json::PrettyWriter w;
  w.begin_object();
  write_zweights_entry(w, "weights", kStartWeights);
  write_zweights_entry(w, "none", std::nullopt);
  w.end_object();
  // The writer indents by two spaces and prints zero as 0.0.
  EXPECT_EQ(w.text(), R"({
  "weights": {
    "materia": 0.02,
    "psique": -0.075,
    "poder": 0.4,
    "oro": 0.0,
    "degradacion": 1.3
  },
  "none": null
})");
  json::Reader r(w.text());
  ASSERT_TRUE(r.begin_object());
  ASSERT_EQ(r.next_key().value(), "weights");
  auto weights = read_optional_zweights(r);
  ASSERT_TRUE(weights) << weights.error().to_string();
  EXPECT_EQ(weights->value(), kStartWeights);
  ASSERT_EQ(r.next_key().value(), "none");
  auto none = read_optional_zweights(r);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());
  // `next_key` gives none once the object's closing brace is reached.
  EXPECT_EQ(r.next_key().value(), std::nullopt);
  EXPECT_TRUE(r.expect_end());

  // The array form assigns its values in field order.
  EXPECT_EQ(read("[1, 2, 3, 4, 5]").value(), (ZWeights{1, 2, 3, 4, 5}));
}

TEST(ZWeightsJson, Rejections) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each case pairs rejected input with the exact message, including the line and column where the
  // reader stopped.
  const Case cases[] = {
      {R"({"materia": 1, "psique": 2, "poder": 3, "oro": 4})",
       "missing field `degradacion` at line 1 column 49"},
      {"[1, 2, 3]",
       "invalid length 3, expected struct ZWeights with 5 elements at line 1 column 9"},
      {"[1, 2, 3, 4, 5, 6]", "trailing characters at line 1 column 17"},
      {"null", "invalid type: null, expected struct ZWeights at line 1 column 4"},
      {R"({"oro": 1, "oro": 2})", "duplicate field `oro` at line 1 column 16"},
      {R"({"oro": "1"})", "invalid type: string \"1\", expected f32 at line 1 column 11"},
  };
  for (const Case& c : cases) {
    auto z = read(c.text);
    // ASSERT stops the test at the first input that is wrongly accepted, so a value is never read
    // from a successful result.
    ASSERT_FALSE(z) << c.text;
    EXPECT_EQ(z.error().to_string(), c.error) << c.text;
  }
}

} // namespace
