#include <string>

#include <gtest/gtest.h>

#include "velmorin_iso/iso.h"
#include "velmorin_iso/zweights_json.h"

namespace {

using namespace velmorin_iso;
namespace json = platform::json;

constexpr ZWeights kStartWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f};

TEST(ZWeights, HeightOfDeepWaterAndPeak) {
  velmorin_core::Grid g = velmorin_core::Grid::make(2, 1);
  g.psique[0] = 200;
  g.degradacion[0] = 2;
  g.poder[1] = 24;
  g.degradacion[1] = 15.5f;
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
  EXPECT_EQ(p.cos_a, 0.8660254f);
  EXPECT_EQ(p.sin_a, 0.5f);
  EXPECT_EQ(p.scale, 3.0f);
  EXPECT_EQ(p.z_scale, 0.55f);
}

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
  EXPECT_EQ(r.next_key().value(), std::nullopt);
  EXPECT_TRUE(r.expect_end());

  EXPECT_EQ(read("[1, 2, 3, 4, 5]").value(), (ZWeights{1, 2, 3, 4, 5}));
}

TEST(ZWeightsJson, Rejections) {
  struct Case {
    const char* text;
    const char* error;
  };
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
    ASSERT_FALSE(z) << c.text;
    EXPECT_EQ(z.error().to_string(), c.error) << c.text;
  }
}

} // namespace
