/*
 * Checks `cell_color` and `heatmap_color` on single-cell grids from `one_cell`, comparing each
 * result to an expected `Rgba` within `near_rgba`'s tolerance. `cell_color` is expected to blend
 * the palette's layer colours by each layer's share of the positive values, falling back to the
 * background. `heatmap_color` is expected to move one chosen layer from the background towards
 * that layer's colour. Each test runs a table of named cases, and a failure prints the case's
 * name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plan_fixture.h"
#include "velmorin_render_plan/colors.h"

namespace plan_test {
namespace {

const float kNan = std::numeric_limits<float>::quiet_NaN();

// Builds a 1 × 1 grid and writes the first five values into layers 0 to 4 of cell 0, so callers
// must pass at least five values.
velmorin_core::Grid one_cell(std::vector<float> layers) {
  auto g = velmorin_core::Grid::make(1, 1);
  for (std::size_t k = 0; k < 5; ++k)
    g.layer(k)[0] = layers[k];
  return g;
}

Rgba mix(Rgba a, Rgba b) {
  // Averages each channel and forces alpha to 1, which is what the blend of two equal shares is
  // expected to give.
  return {(a.r + b.r) / 2, (a.g + b.g) / 2, (a.b + b.b) / 2, 1};
}

TEST(CellColor, BlendsLayersByShare) {
  const Palette p;
  Palette see_through = p;
  // Only the background's alpha differs here, so the second case shows that this alpha passes
  // through when nothing blends.
  see_through.background.a = 0.25f;
  Rgba materia_opaque = p.layers[0];
  struct Case {
    const char* name;
    std::vector<float> layers;
    Palette palette;
    Rgba want;
  };
  // The first case pins the default background numerically; the later ones compare against
  // `p.background` itself.
  const Case cases[] = {
      {"all zero gives the background", {0, 0, 0, 0, 0}, p, {0.30f, 0.25f, 0.20f, 1}},
      {"background alpha kept", {0, 0, 0, 0, 0}, see_through, see_through.background},
      {"all negative or NaN count as zero", {-1, kNan, -5, -0.1f, kNan}, p, p.background},
      {"below 2^-23 is no blend", {1e-8f, 0, 0, 0, 0}, p, p.background},
      {"one layer gives its colour", {10, 0, 0, 0, 0}, p, materia_opaque},
      {"two equal layers average", {10, 0, 0, 10, 0}, p, mix(p.layers[0], p.layers[3])},
      {"negative layer ignored in the share", {10, -10, 0, 0, 0}, p, materia_opaque},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(near_rgba(cell_color(one_cell(c.layers), 0, c.palette), c.want)) << c.name;
}

TEST(CellColor, LayerAlphasAreIgnored) {
  Palette p;
  p.layers[2].a = 0.1f;
  // Layer 2 has alpha 0.1, yet the result's alpha is exactly 1.
  EXPECT_EQ(cell_color(one_cell({0, 0, 4, 0, 0}), 0, p).a, 1.0f);
}

TEST(HeatmapColor, ScalesOneLayerFromTheBackground) {
  Palette p;
  p.background.a = 0.5f;
  const Rgba bg = p.background, deg = p.layers[4];
  // The "halfway" case reaches this midpoint with 2.5, so Degradacion reaches full colour at 5,
  // and 50 is clamped there. Unlike `cell_color`, every expected alpha here is 1 even though the
  // background's alpha is 0.5.
  const Rgba half{(bg.r + deg.r) / 2, (bg.g + deg.g) / 2, (bg.b + deg.b) / 2, 1};
  struct Case {
    const char* name;
    RenderLayer layer;
    std::vector<float> layers;
    Rgba want;
  };
  const Case cases[] = {
      {"halfway", RenderLayer::Degradacion, {0, 0, 0, 0, 2.5f}, half},
      {"clamped at the full colour",
       RenderLayer::Degradacion,
       {0, 0, 0, 0, 50},
       {deg.r, deg.g, deg.b, 1}},
      {"negative gives the background, alpha 1",
       RenderLayer::Degradacion,
       {0, 0, 0, 0, -3},
       {bg.r, bg.g, bg.b, 1}},
      {"NaN counts as zero", RenderLayer::Oro, {0, 0, 0, kNan, 0}, {bg.r, bg.g, bg.b, 1}},
      {"materia on its scale of 60",
       RenderLayer::Materia,
       {60, 0, 0, 0, 9},
       {p.layers[0].r, p.layers[0].g, p.layers[0].b, 1}},
      {"other layers do not count",
       RenderLayer::Psique,
       {50, 0, 50, 50, 50},
       {bg.r, bg.g, bg.b, 1}},
  };
  // In the Psique case only the second value is zero, and the expected colour is the background.
  for (const Case& c : cases)
    EXPECT_TRUE(near_rgba(heatmap_color(one_cell(c.layers), 0, p, c.layer), c.want)) << c.name;
}

} // namespace
} // namespace plan_test
