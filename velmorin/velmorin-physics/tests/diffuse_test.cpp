/*
 * Checks the four-neighbour diffusion kernel of a grid layer in several ways: bit for bit against
 * a plain reference over many sizes and parameters, on signed zeros, on hand-worked cases, and
 * through the grid-level calls for diffusion, regrowth and saturation. Each cell becomes keep ×
 * (old + rate × (mean of its in-grid neighbours − old)). The reference spells this out so the fast
 * kernel's output can be compared with memcmp, which also tells -0 from +0.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "velmorin_physics/diffuse.h"

namespace {

using namespace velmorin_physics::diffuse;
using velmorin_core::Grid;

// Straightforward form of the kernel: a copy, then every cell from its in-grid neighbours
// left, right, up, down; used to check the row-by-row, vectorised kernel bit for bit.
std::vector<float> reference(const std::vector<float>& old, std::size_t w, std::size_t h,
                             float rate, float keep) {
  std::vector<float> out(old.size());
  for (std::size_t y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t i = x + y * w;
      float sum = 0.0f;
      int c = 0;
      if (x > 0)
        sum += old[i - 1], ++c;
      if (x + 1 < w)
        sum += old[i + 1], ++c;
      if (y > 0)
        sum += old[i - w], ++c;
      if (y + 1 < h)
        sum += old[i + w], ++c;
      // A 1 × 1 grid has no neighbours, so the mean falls back to the cell itself and only keep
      // acts: 8 × 0.75 = 6 in EdgeCases.
      const float mean = c == 0 ? old[i] : sum / static_cast<float>(c);
      out[i] = keep * (old[i] + rate * (mean - old[i]));
    }
  }
  return out;
}

std::vector<float> pattern(std::size_t n) {
  std::vector<float> v(n);
  std::uint32_t s = 12345;
  for (float& x : v) {
    s = s * 1664525u + 1013904223u;
    // s >> 9 keeps 23 bits, at most 2^23 − 1. Times 2^-13 that stays below 1024, so the values lie
    // in [-500, 524) and carry fractions. The fixed seed makes every call return the same
    // sequence.
    x = static_cast<float>(s >> 9) * 0x1p-13f - 500.0f;
  }
  return v;
}

TEST(Diffuse, KernelEqualsTheReferenceBitForBit) {
  const std::pair<std::size_t, std::size_t> sizes[] = {{1, 1}, {1, 7}, {7, 1},   {2, 2},    {3, 3},
                                                       {5, 4}, {9, 6}, {17, 13}, {240, 240}};
  for (const auto& [w, h] : sizes) {
    // The second pair, with a rate above 1 and a negative keep, puts overshoot and sign changes
    // through both versions too.
    for (const auto& [rate, keep] : {std::pair{0.02f, 0.996f}, std::pair{1.7f, -0.3f}}) {
      // A fresh layer is made each round, because diffuse_layer overwrites its input in place.
      std::vector<float> layer = pattern(w * h);
      const auto expected = reference(layer, w, h, rate, keep);
      diffuse_layer(layer, w, h, rate, keep);
      ASSERT_EQ(0, std::memcmp(layer.data(), expected.data(), layer.size() * sizeof(float)))
          << w << "x" << h;
    }
  }
}

// A rate of -0 (a negative diffusion rate in a season whose factor is 0) decides the sign
// of the zeros the kernel writes; the wide interior must keep it like the border cells.
TEST(Diffuse, NegativeZeroRateGivesTheReferenceZeros) {
  for (const std::size_t w : {10u, 24u, 240u}) {
    std::vector<float> layer(w * 4, -0.0f);
    // Traced through the reference: the sum starts at +0, so mean − old is +0. Then -0 × +0 gives
    // -0, -0 + -0 stays -0, and a keep of -1 turns it into +0. A rate of +0 would give -0 instead.
    const auto expected = reference(layer, w, 4, -0.0f, -1.0f);
    diffuse_layer(layer, w, 4, -0.0f, -1.0f);
    ASSERT_EQ(0, std::memcmp(layer.data(), expected.data(), layer.size() * sizeof(float))) << w;
  }
}

TEST(Diffuse, SpikeSpreadsToItsFourNeighbours) {
  std::vector<float> layer(25, 0.0f);
  layer[12] = 4.0f;
  diffuse_layer(layer, 5, 5, 0.5f, 1.0f);
  // The centre's neighbours are all 0, so 4 + 0.5 × (0 − 4) = 2. Each of the four neighbours has a
  // mean of 4 / 4 = 1 and becomes 0 + 0.5 × 1 = 0.5, which keeps the total at 4.
  EXPECT_EQ(layer[12], 2.0f);
  for (std::size_t i : {7u, 11u, 13u, 17u})
    EXPECT_EQ(layer[i], 0.5f);
  float total = 0;
  for (float v : layer)
    total += v;
  EXPECT_EQ(total, 4.0f);
}

TEST(Diffuse, EdgeCases) {
  std::vector<float> one{8.0f};
  diffuse_layer(one, 1, 1, 0.5f, 0.75f);
  EXPECT_EQ(one[0], 6.0f); // k * old

  std::vector<float> column{0.0f, 3.0f, 9.0f};
  diffuse_layer(column, 1, 3, 1.0f, 1.0f); // width 1: up and down only
  // The end cells see only 3, giving 0 + 1 × (3 − 0) = 3. The middle cell sees (0 + 9) / 2 = 4.5.
  EXPECT_EQ(column, (std::vector<float>{3.0f, 4.5f, 3.0f}));

  std::vector<float> same = pattern(30);
  const std::vector<float> copy = same;
  diffuse_layer(same, 6, 5, 0.0f, 1.0f);
  EXPECT_EQ(same, copy);
  diffuse_layer(same, 6, 5, 0.3f, 0.0f); // entropy 1
  for (float v : same)
    EXPECT_EQ(v, 0.0f);

  std::vector<float> uniform(30, 2.0f);
  diffuse_layer(uniform, 6, 5, 0.4f, 1.0f);
  for (float v : uniform)
    EXPECT_EQ(v, 2.0f);
  // When the mean equals the old value the rate term vanishes, so keep alone halves 2 to 1.
  diffuse_layer(uniform, 6, 5, 0.4f, 0.5f);
  for (float v : uniform)
    EXPECT_EQ(v, 1.0f);

  std::vector<float> empty;
  diffuse_layer(empty, 0, 0, 0.5f, 1.0f);
}

TEST(Diffuse, GridOperations) {
  Grid g = Grid::make(4, 4);
  for (std::size_t l = 0; l < 5; ++l)
    g.layer(l)[5] = 200.0f;
  Grid moved = g;
  // materia and psique start alike and change alike, while oro and degradacion are left as they
  // were.
  diffuse_with(moved, 0.5f, 0.0f);
  EXPECT_EQ(moved.oro, g.oro);
  EXPECT_EQ(moved.degradacion, g.degradacion);
  EXPECT_NE(moved.materia, g.materia);
  EXPECT_EQ(moved.materia, moved.psique);

  velmorin_core::SimParams p;
  p.diffusion_rate = 0.0f;
  p.regrowth_rate = 0.5f;
  p.carrying_capacity = 40.0f;
  Grid regrown = g;
  diffuse(regrown, p);
  // A cell starting from 0 reaches 20 = 0.5 × 40 in one call, and psique is not regrown.
  EXPECT_EQ(regrown.materia[0], 20.0f);
  EXPECT_EQ(regrown.materia[5], 200.0f); // above capacity: unchanged
  EXPECT_EQ(regrown.psique[0], 0.0f);

  Grid bounded = g;
  bounded.oro[6] = 150.0f;
  bounded.oro[7] = 12.0f;
  const Grid unbounded = bounded;
  // A saturation of 0 leaves every layer untouched.
  saturate_fields(bounded, 0.0f);
  EXPECT_EQ(bounded, unbounded);
  // A limit of 150 clamps the 200s in all five layers, and values at or below 150 stay as they
  // are.
  saturate_fields(bounded, 150.0f);
  for (std::size_t l = 0; l < 5; ++l)
    EXPECT_EQ(bounded.layer(l)[5], 150.0f);
  EXPECT_EQ(bounded.oro[6], 150.0f);
  EXPECT_EQ(bounded.oro[7], 12.0f);
  bounded.poder[3] = std::nanf("");
  // NaN passes through the clamp unchanged.
  saturate_fields(bounded, 150.0f);
  EXPECT_TRUE(std::isnan(bounded.poder[3]));
}

} // namespace

namespace {

TEST(DiffuseDeathTest, LayerOfTheWrongSizeAborts) {
  std::vector<float> layer(10, 1.0f);
  // This gives 10 values for a 4 × 3 grid. The asterisk is escaped because EXPECT_DEATH matches a
  // regular expression.
  EXPECT_DEATH(velmorin_physics::diffuse::diffuse_layer(layer, 4, 3, 0.5f, 1.0f),
               "width \\* height");
}

} // namespace
