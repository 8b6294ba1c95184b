/*
 * Checks what build_plan puts into a RenderPlan: the diamonds, cliffs and terraces of the terrain,
 * the texture specks, the concept plates with their sprites, glyphs and icon boxes, agents with
 * their shadows, the terrain heights, and the bounds. Each test builds a small world from the
 * fixture helpers, renders it with the app projector and compares the output with positions
 * computed through iso. The expected values are derived from cell coordinates, so each test traces
 * how a cell's x, y and height become depths and points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "plan_fixture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/colors.h"
#include "velmorin_render_plan/cull.h"

namespace plan_test {
namespace {

TEST(BuildPlan, FlatWorldIsOneDiamondPerCellOnThePlane) {
  World w = flat_world(4, 3);
  // kFlat ignores the layers, so every diamond stays at height 0.
  w.grid.materia.assign(12, 30.0f); // layers present, but the weights flatten them
  const auto proj = app_projector();
  const RenderPlan plan = build_plan(w, proj, kFlat, PlanConfig{});
  ASSERT_EQ(plan.polygons.size(), 12u); // no cliffs, no terraces
  EXPECT_TRUE(plan.quads.empty());
  // On the plane, the top and bottom corners lie at the cell's x + y -/+ 1, at height 0.
  for (const Polygon& p : plan.polygons) {
    EXPECT_NEAR(p.points[0].y, (p.depth - 1) * proj.sin_a * proj.scale, 1e-4f);
    EXPECT_NEAR(p.points[2].y, (p.depth + 1) * proj.sin_a * proj.scale, 1e-4f);
  }
  // A cell's diamond spans x ± 0.5 and y ± 0.5, and the expected extremes follow from x − y and x
  // + y. Cell (0, 2) has its left corner at (-0.5, 2.5), giving x − y = -3. Cell (3, 2) has its
  // bottom corner at (3.5, 2.5), giving x + y = 6.
  const float c = proj.cos_a * proj.scale, s = proj.sin_a * proj.scale;
  EXPECT_NEAR(plan.bounds.min_x, -3 * c, 1e-4f); // left corner of cell (0, 2)
  EXPECT_NEAR(plan.bounds.max_x, 4 * c, 1e-4f);  // right corner of cell (3, 0)
  EXPECT_NEAR(plan.bounds.min_y, -1 * s, 1e-4f);
  EXPECT_NEAR(plan.bounds.max_y, 6 * s, 1e-4f);
}

TEST(BuildPlan, DiamondCornersAndCellColour) {
  World w = flat_world(3, 3);
  // Cell (1, 2) has index 1 + 2·3 = 7 and depth 1 + 2 = 3. Under kMateriaHeight its corners are
  // expected at height 4.
  w.grid.materia[1 + 2 * 3] = 4;
  const auto proj = app_projector();
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, PlanConfig{});
  // Filtering on depth, full alpha and the first corner picks the top diamond, not a cliff of the
  // same cell.
  const auto it = std::find_if(plan.polygons.begin(), plan.polygons.end(), [](const Polygon& p) {
    return p.depth == 3.0f && p.rgba.a == 1 && p.points[0] == iso(app_projector(), 0.5f, 1.5f, 4);
  });
  ASSERT_NE(it, plan.polygons.end());
  EXPECT_EQ(it->points[1], iso(proj, 1.5f, 1.5f, 4));
  EXPECT_EQ(it->points[2], iso(proj, 1.5f, 2.5f, 4));
  EXPECT_EQ(it->points[3], iso(proj, 0.5f, 2.5f, 4));
  EXPECT_EQ(it->rgba, cell_color(w.grid, 7, PlanConfig{}.palette));
}

TEST(BuildPlan, SingleRaisedCellGetsTwoCliffsToTheGround) {
  World w = flat_world(3, 3);
  // Nine diamonds and two cliffs give 11 polygons. The +x cliff has depth 2 + 0.3 and the +y cliff
  // has depth 2 + 0.4.
  w.grid.materia[1 + 1 * 3] = 2; // centre cell, depth 2
  const auto proj = app_projector();
  const PlanConfig cfg;
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, cfg);
  ASSERT_EQ(plan.polygons.size(), 11u);
  const Rgba c = cell_color(w.grid, 4, cfg.palette);
  const auto x_cliff = std::find_if(plan.polygons.begin(), plan.polygons.end(),
                                    [](const Polygon& p) { return p.depth == 2.3f; });
  const auto y_cliff = std::find_if(plan.polygons.begin(), plan.polygons.end(),
                                    [](const Polygon& p) { return p.depth == 2.4f; });
  ASSERT_NE(x_cliff, plan.polygons.end());
  ASSERT_NE(y_cliff, plan.polygons.end());
  // The +x face stands on the line x = 1.5, runs from y 0.5 to 1.5, and drops from height 2 to 0.
  // The +y face stands on y = 1.5.
  const std::array<Point2, 4> want_x{iso(proj, 1.5f, 0.5f, 2), iso(proj, 1.5f, 1.5f, 2),
                                     iso(proj, 1.5f, 1.5f, 0), iso(proj, 1.5f, 0.5f, 0)};
  const std::array<Point2, 4> want_y{iso(proj, 1.5f, 1.5f, 2), iso(proj, 1.5f, 1.5f, 0),
                                     iso(proj, 0.5f, 1.5f, 0), iso(proj, 0.5f, 1.5f, 2)};
  EXPECT_EQ(x_cliff->points, want_x);
  EXPECT_EQ(y_cliff->points, want_y);
  // The +x face is shaded to 0.72 of the cell colour and the +y face to 0.55.
  EXPECT_TRUE(near_rgba(x_cliff->rgba, {c.r * 0.72f, c.g * 0.72f, c.b * 0.72f, c.a}));
  EXPECT_TRUE(near_rgba(y_cliff->rgba, {c.r * 0.55f, c.g * 0.55f, c.b * 0.55f, c.a}));
}

TEST(BuildPlan, GridEdgeCountsAsGround) {
  struct Case {
    const char* name;
    std::size_t w, h;
    float materia;
    std::size_t x_cliffs, y_cliffs;
  };
  // In the 2×1 row, only the last cell faces +x past the grid edge, while both cells face +y past
  // it: 1 and 2. The 1×2 column is the transpose. Negative heights produce no cliffs at all.
  const Case cases[] = {
      {"row of two raised cells", 2, 1, 1.0f, 1, 2}, // only the last column faces +x
      {"column of two raised cells", 1, 2, 1.0f, 2, 1},
      {"sunken cells face nothing", 2, 2, -1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    World w = flat_world(c.w, c.h);
    w.grid.materia.assign(c.w * c.h, c.materia);
    const RenderPlan plan = build_plan(w, app_projector(), kMateriaHeight, PlanConfig{});
    std::size_t xs = 0, ys = 0;
    for (const Polygon& p : plan.polygons) {
      // The fractional part of the depth tells a cliff apart: .3 for a +x face and .4 for a +y
      // face.
      const float frac = p.depth - std::floor(p.depth);
      xs += std::fabs(frac - 0.3f) < 1e-4f;
      ys += std::fabs(frac - 0.4f) < 1e-4f;
    }
    EXPECT_EQ(xs, c.x_cliffs) << c.name;
    EXPECT_EQ(ys, c.y_cliffs) << c.name;
  }
}

TEST(BuildPlan, TerracesStepUpNarrowingAndBrightening) {
  World w = flat_world(1, 1);
  w.grid.materia[0] = 2;
  PlanConfig cfg;
  cfg.terrace_levels = 3;
  const auto proj = app_projector();
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, cfg);
  // Terrace l sits at height 2·l/3, with half-width 0.5 − 0.03·l, shade 0.6 + l·0.35/3 and depth
  // -0.003 + 0.001·l. All of them come before the diamond at depth 0.
  ASSERT_EQ(plan.polygons.size(), 6u); // three terraces, the diamond, two edge cliffs
  const Rgba c = cell_color(w.grid, 0, cfg.palette);
  const float half[] = {0.5f, 0.47f, 0.44f}, height[] = {0, 2.0f / 3, 4.0f / 3},
              shade[] = {0.6f, 0.716667f, 0.833333f}, depth[] = {-0.003f, -0.002f, -0.001f};
  for (int l = 0; l < 3; ++l) {
    const Polygon& t = plan.polygons[l];
    EXPECT_NEAR(t.depth, depth[l], 1e-7f) << l;
    const Point2 want = iso(proj, -half[l], -half[l], height[l]);
    EXPECT_NEAR(t.points[0].x, want.x, 1e-4f) << l;
    EXPECT_NEAR(t.points[0].y, want.y, 1e-4f) << l;
    EXPECT_TRUE(near_rgba(t.rgba, {c.r * shade[l], c.g * shade[l], c.b * shade[l], c.a}, 1e-5f))
        << l;
  }
  EXPECT_EQ(plan.polygons[3].depth, 0.0f);
  EXPECT_EQ(plan.polygons[3].rgba, c);

  // With materia 1 the cell gets no terraces, leaving the diamond and its two edge cliffs.
  w.grid.materia[0] = 1; // not strictly above the threshold
  EXPECT_EQ(build_plan(w, proj, kMateriaHeight, cfg).polygons.size(), 3u);
}

TEST(BuildPlan, TextureSpecksFollowTheLayers) {
  struct Case {
    const char* name;
    std::vector<float> layers;
    std::size_t specks;
  };
  // The everything case adds 3 tufts, 1 psique spot, 1 poder spot, 1 oro glint and 2 marks, for 8
  // in all.
  const Case cases[] = {
      {"bare", {0, 0, 0, 0, 0}, 0},
      {"materia 15: one tuft", {15, 0, 0, 0, 0}, 1},
      {"materia 30: two tufts", {30, 0, 0, 0, 0}, 2},
      {"materia 60: three tufts", {60, 0, 0, 0, 0}, 3},
      {"materia 8 is not above 8", {8, 0, 0, 0, 0}, 0},
      {"oro glint", {0, 0, 0, 5, 0}, 1},
      {"one degradation mark", {0, 0, 0, 0, 1}, 1},
      {"two degradation marks", {0, 0, 0, 0, 3}, 2},
      {"psique spot", {0, 9, 0, 0, 0}, 1},
      {"poder spot", {0, 0, 7, 0, 0}, 1},
      {"NaN adds nothing", {std::nanf(""), 0, 0, 0, 0}, 0},
      {"everything", {60, 9, 7, 5, 3}, 8},
  };
  PlanConfig cfg;
  cfg.texture = true;
  for (const Case& c : cases) {
    World w = flat_world(6, 6);
    for (std::size_t k = 0; k < 5; ++k)
      w.grid.layer(k)[2 + 3 * 6] = c.layers[k];
    const RenderPlan plan = build_plan(w, app_projector(), kFlat, cfg);
    EXPECT_EQ(plan.quads.size(), c.specks) << c.name;
    for (const Quad& q : plan.quads)
      EXPECT_NEAR(q.depth, 5.05f, 1e-5f) << c.name;
  }
}

TEST(BuildPlan, TextureIsAPureFunctionOfTheCell) {
  auto grid = velmorin_core::Grid::make(1, 1);
  grid.materia[0] = 60;
  const Palette p;
  std::vector<Quad> a, b;
  // The two identical calls must give byte-identical quads, so the output depends on the arguments
  // alone.
  add_texture(a, grid, 0, 17, 93, 10, 20, 2, 110, p);
  add_texture(b, grid, 0, 17, 93, 10, 20, 2, 110, p);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(Quad)));
  for (std::size_t j = 0; j < 3; ++j) {
    const float ux = texture_unit(17, 93, std::uint32_t(11 + 7 * j));
    const float uy = texture_unit(17, 93, std::uint32_t(12 + 7 * j));
    // Each speck centre is cx + (2·u − 1)·0.7·2 with u = 2, and its side is 0.18·2 = 0.36.
    EXPECT_FLOAT_EQ(a[j].x + a[j].w / 2, 10 + (2 * ux - 1) * 0.7f * 2);
    EXPECT_FLOAT_EQ(a[j].y + a[j].h / 2, 20 + (2 * uy - 1) * 0.7f * 2);
    EXPECT_FLOAT_EQ(a[j].w, 0.36f);
    EXPECT_TRUE(near_rgba(a[j].rgba, {0.30f * 0.45f, 0.62f * 0.45f, 0.32f * 0.45f, 1}));
  }
  // The mix of the salt hash, worked by hand for cell (0, 0), salt 0: v = 0 stays 0.
  EXPECT_EQ(texture_unit(0, 0, 0), 0.0f);
  // The largest inputs wrap in 32-bit arithmetic, and the result must still lie in [0, 1).
  EXPECT_GE(texture_unit(0xffffffffu, 0xffffffffu, 97), 0.0f);
  EXPECT_LT(texture_unit(0xffffffffu, 0xffffffffu, 97), 1.0f);
}

TEST(BuildPlan, ConceptsGetFourSquaresAndTheirSprite) {
  struct Case {
    std::uint32_t sprite;
    std::size_t sprites, glyphs;
  };
  // Id 0 gets neither a sprite nor a glyph. Ids 1, 5 and 8 give their shape's primitive count. Ids
  // 9 and 1000 get a '?' glyph instead.
  const Case cases[] = {{0, 0, 0}, {1, 4, 0}, {5, 9, 0}, {8, 2, 0}, {9, 0, 1}, {1000, 0, 1}};
  for (const Case& c : cases) {
    World w = flat_world(10, 10);
    w.conceptos.add(concept_at(4, 5, c.sprite));
    const RenderPlan plan = build_plan(w, app_projector(), kFlat, PlanConfig{});
    EXPECT_EQ(plan.quads.size(), 4u) << c.sprite;
    EXPECT_EQ(plan.sprites.size(), c.sprites) << c.sprite;
    ASSERT_EQ(plan.glyphs.size(), c.glyphs) << c.sprite;
    if (c.glyphs) {
      const Glyph& g = plan.glyphs[0];
      EXPECT_EQ(g.ch, U'?');
      EXPECT_FLOAT_EQ(g.size, 1.15f * 7);
      // The glyph depth is 4 + 5 + 0.85.
      EXPECT_FLOAT_EQ(g.depth, 9.85f);
    }
  }
}

TEST(BuildPlan, ConceptSquaresInDepthOrder) {
  World w = flat_world(10, 10);
  w.grid.materia.assign(100, 3);
  w.conceptos.add(concept_at(4, 5, 1, 2));
  const auto proj = app_projector();
  const PlanConfig cfg;
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, cfg);
  ASSERT_EQ(plan.quads.size(), 4u);
  const float s = cfg.sprite_size;
  const Point2 base = iso(proj, 4, 5, 3), plate = iso(proj, 4, 5, 5);
  const float t = 5; // sprite lift + height
  const Point2 shadow = iso(proj, 4 + t * 0.55f, 5 + t * 0.35f, 0);
  struct Want {
    Rgba rgba;
    Point2 centre;
    float w, h, depth;
  };
  // The expected depths are x + y = 9 plus -0.5, -0.4, +0.5 and +0.75. The shadow lies on the
  // ground, shifted by t·(0.55, 0.35) = (2.75, 1.75).
  const Want want[] = {
      {cfg.area_color, iso(proj, 4, 5, 0), 12, 12, 8.5f},
      {cfg.shadow_color, shadow, 1.4f * s, 0.7f * s, 8.6f},
      {cfg.base_color, base, 1.35f * s, 1.35f * s, 9.5f},
      {cfg.sprite_color, plate, s, s, 9.75f},
  };
  for (std::size_t k = 0; k < 4; ++k) {
    const Quad& q = plan.quads[k];
    EXPECT_EQ(q.rgba, want[k].rgba) << k;
    EXPECT_NEAR(q.x + q.w / 2, want[k].centre.x, 1e-4f) << k;
    EXPECT_NEAR(q.y + q.h / 2, want[k].centre.y, 1e-4f) << k;
    EXPECT_FLOAT_EQ(q.w, want[k].w) << k;
    EXPECT_FLOAT_EQ(q.h, want[k].h) << k;
    EXPECT_FLOAT_EQ(q.depth, want[k].depth) << k;
  }
  // The sprite sits 0.136 s above the plate, at 1.7 s.
  const auto& nave = std::get<sprite_prim::Fill>(plan.sprites[0]);
  // The sprite is drawn at 1.7·s, so the first nave corner is the church offset (-0.28, 0.5)
  // scaled by 1.7·s, about a centre 0.136·s above the plate.
  EXPECT_NEAR(nave.points[0].x, plate.x - 0.28f * 1.7f * s, 1e-4f);
  EXPECT_NEAR(nave.points[0].y, plate.y - 0.136f * s + 0.5f * 1.7f * s, 1e-4f);
}

// A click on the map is tested against the icons as drawn: raised with the terrain, each box
// holding both plates and every sprite point.
TEST(BuildPlan, IconsEncloseThePlatesAndTheSpriteWhereTheyAreDrawn) {
  World w = flat_world(10, 10);
  w.grid.materia.assign(100, 6);
  w.conceptos.add(concept_at(4, 5, 1, 2));
  w.conceptos.add(concept_at(7, 2, 0, 2));
  w.conceptos.add(concept_at(2, 2, 5, 2));
  const auto proj = app_projector();
  const PlanConfig cfg;
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, cfg);
  ASSERT_EQ(plan.icons.size(), 3u);
  const float s = cfg.sprite_size;
  const auto inside = [](const Bounds& b, Point2 p) {
    return p.x >= b.min_x && p.x <= b.max_x && p.y >= b.min_y && p.y <= b.max_y;
  };
  const Point2 grid_points[] = {{4, 5}, {7, 2}, {2, 2}};
  for (std::uint32_t k = 0; k < 3; ++k) {
    // Icons follow the order in which the concepts were added, so index k matches the k-th
    // concept.
    const ConceptIcon& icon = plan.icons[k];
    EXPECT_EQ(icon.index, k);
    const Point2 g = grid_points[k];
    const Point2 base = iso(proj, g.x, g.y, 6), plate = iso(proj, g.x, g.y, 8);
    for (const float f : {-0.67f, 0.67f}) {
      // The base reaches at least 0.67·s from its centre, and the plate 0.7 times that.
      EXPECT_TRUE(inside(icon.box, {base.x + f * s, base.y + f * s})) << k;
      EXPECT_TRUE(inside(icon.box, {plate.x + f * s * 0.7f, plate.y + f * s * 0.7f})) << k;
    }
    // The grid point at height 0, where clicks used to land, is off the icon.
    EXPECT_FALSE(inside(icon.box, iso(proj, g.x, g.y, 0))) << k;
  }
  // Only concepts 0 (the church) and 2 (the sun) have shapes; concept 1 has sprite 0.
  for (const SpritePrim& prim : plan.sprites) {
    if (const auto* f = std::get_if<sprite_prim::Fill>(&prim)) {
      for (const Point2& p : f->points) {
        EXPECT_TRUE(inside(plan.icons[0].box, p) || inside(plan.icons[2].box, p));
      }
    }
  }
}

// A concept whose sprite id has no shape shows a '?' above its plates: its box holds it.
TEST(BuildPlan, AnIconWithoutAShapeHoldsItsQuestionMark) {
  World w = flat_world(10, 10);
  w.conceptos.add(concept_at(4, 5, 9));
  const RenderPlan plan = build_plan(w, app_projector(), kFlat, PlanConfig{});
  ASSERT_EQ(plan.glyphs.size(), 1u);
  ASSERT_EQ(plan.icons.size(), 1u);
  const Glyph& q = plan.glyphs[0];
  const Bounds& b = plan.icons[0].box;
  // The box starts at the glyph's top and covers a width of 0.8·size and a height of size.
  EXPECT_FLOAT_EQ(b.min_y, q.y);
  EXPECT_LE(b.min_x, q.x);
  EXPECT_GE(b.max_x, q.x + 0.8f * q.size);
  EXPECT_GE(b.max_y, q.y + q.size);
}

// The plan keeps the height of every cell, also of those a viewport leaves undrawn.
TEST(BuildPlan, TerrainHoldsEveryCellsHeight) {
  World w = flat_world(6, 4);
  for (std::size_t i = 0; i < w.grid.cell_count(); ++i) {
    w.grid.materia[i] = float(i);
    w.grid.degradacion[i] = 2;
  }
  // Heights are 0.5·materia − 1·degradacion = 0.5·i − 2; cell 5, for example, gives 0.5.
  const ZWeights weights{0.5f, 0, 0, 0, -1};
  // The culled plan keeps the full grid of heights, even for cells outside its viewport.
  for (const RenderPlan& plan :
       {build_plan(w, app_projector(), weights, PlanConfig{}),
        build_plan_culled(w, app_projector(), weights, PlanConfig{}, {-5, -5, 5, 5})}) {
    EXPECT_EQ(plan.terrain.width, 6u);
    EXPECT_EQ(plan.terrain.height, 4u);
    ASSERT_EQ(plan.terrain.z.size(), 24u);
    for (std::size_t i = 0; i < 24; ++i)
      EXPECT_FLOAT_EQ(plan.terrain.z[i], 0.5f * float(i) - 2) << i;
  }
  EXPECT_TRUE(build_plan(flat_world(0, 0), app_projector(), weights, PlanConfig{}).terrain.z.empty());
}

TEST(BuildPlan, ConceptOutsideTheGridTakesTheNearestCellsHeight) {
  World w = flat_world(240, 240);
  // Cell (0, 239) is the cell nearest to (-5, 300): floor(-5) clamps to 0 and floor(300) clamps to
  // 239.
  w.grid.materia[0 + 239 * 240] = 7;
  w.conceptos.add(concept_at(-5, 300, 0));
  const auto proj = app_projector();
  const RenderPlan plan = build_plan(w, proj, kMateriaHeight, PlanConfig{});
  const auto base = std::find_if(plan.quads.begin(), plan.quads.end(),
                                 [](const Quad& q) { return q.rgba == PlanConfig{}.base_color; });
  ASSERT_NE(base, plan.quads.end());
  const Point2 c = iso(proj, -5, 300, 7);
  EXPECT_NEAR(base->x + base->w / 2, c.x, 1e-3f);
  EXPECT_NEAR(base->y + base->h / 2, c.y, 1e-3f);
}

TEST(BuildPlan, MarkersKeepTheirSizeWhenZoomed) {
  World w = flat_world(4, 4);
  w.conceptos.add(concept_at(1, 1, 3));
  w.lemmings.spawn(2.5f, 1.5f, 10, {});
  // Doubling the scale doubles the width of the bounds, but marker quads keep the same size in
  // plan units.
  const RenderPlan near = build_plan(w, IsoProjector::make(6, 0.55f), kFlat, PlanConfig{});
  const RenderPlan far = build_plan(w, IsoProjector::make(3, 0.55f), kFlat, PlanConfig{});
  ASSERT_EQ(near.quads.size(), far.quads.size());
  for (std::size_t i = 0; i < near.quads.size(); ++i) {
    EXPECT_EQ(near.quads[i].w, far.quads[i].w) << i;
    EXPECT_EQ(near.quads[i].h, far.quads[i].h) << i;
  }
  EXPECT_NEAR(near.bounds.max_x - near.bounds.min_x, 2 * (far.bounds.max_x - far.bounds.min_x),
              1e-3f);
}

TEST(BuildPlan, AgentsAreAShadowAndABodyInTheirColour) {
  World w = flat_world(10, 10);
  w.grid.materia.assign(100, 2);
  w.lemmings.spawn(5.2f, 7.1f, 10, {});
  w.lemmings.spawn(1.0f, 1.0f, 10, {});
  const auto proj = app_projector();
  const PlanConfig cfg;
  const Rgba second{0, 1, 0, 1};
  // The colour callback receives the agent's index, so agent 1 alone is drawn in green.
  const RenderPlan plan = build_plan_inner(w, proj, kMateriaHeight, cfg, [&](std::size_t i) {
    return i == 1 ? second : cfg.agent_color;
  });
  ASSERT_EQ(plan.quads.size(), 4u);
  // Sorted: agent 1's shadow and body (depths 2.3, 2.5), then agent 0's (12.6, 12.8).
  EXPECT_FLOAT_EQ(plan.quads[0].depth, 2.3f);
  EXPECT_EQ(plan.quads[1].rgba, second);
  EXPECT_FLOAT_EQ(plan.quads[2].depth, 5.2f + 7.1f + 0.3f);
  EXPECT_FLOAT_EQ(plan.quads[3].depth, 5.2f + 7.1f + 0.5f);
  EXPECT_EQ(plan.quads[3].rgba, cfg.agent_color);
  const float t = 2 + cfg.agent_lift;
  const Point2 body = iso(proj, 5.2f, 7.1f, t);
  // The body is 2.6 wide, centred at its lifted position. The shadow is 0.9·2.6 wide and 0.5·2.6
  // tall, shifted by t·(0.55, 0.35) on the ground.
  EXPECT_NEAR(plan.quads[3].x, body.x - 1.3f, 1e-4f);
  EXPECT_NEAR(plan.quads[3].y, body.y - 1.3f, 1e-4f);
  const Point2 shadow = iso(proj, 5.2f + t * 0.55f, 7.1f + t * 0.35f, 0);
  EXPECT_NEAR(plan.quads[2].x, shadow.x - 0.45f * 2.6f, 1e-4f);
  EXPECT_NEAR(plan.quads[2].h, 0.5f * 2.6f, 1e-6f);
}

TEST(BuildPlan, EmptyWorldHasZeroBounds) {
  const RenderPlan plan = build_plan(World{}, app_projector(), app_weights(), PlanConfig{});
  // An empty world must give a plan equal to a default one, with no items and zero bounds.
  EXPECT_EQ(plan, RenderPlan{});
}

TEST(BuildPlan, HeatmapModeColoursCellsByOneLayer) {
  World w = flat_world(2, 1);
  w.grid.oro = {25, 0};
  w.grid.materia = {10, 10};
  PlanConfig cfg;
  cfg.mode = render_mode::Heatmap{RenderLayer::Oro};
  const RenderPlan plan = build_plan(w, app_projector(), kFlat, cfg);
  ASSERT_EQ(plan.polygons.size(), 2u);
  const Rgba o = cfg.palette.layers[3], bg = cfg.palette.background;
  // In Heatmap mode, oro 25 shows the full oro colour and oro 0 shows the background. Tribes mode
  // colours the cell exactly as cell_color does.
  EXPECT_TRUE(near_rgba(plan.polygons[0].rgba, {o.r, o.g, o.b, 1}));
  EXPECT_TRUE(near_rgba(plan.polygons[1].rgba, {bg.r, bg.g, bg.b, 1}));
  cfg.mode = render_mode::Tribes{};
  EXPECT_EQ(build_plan(w, app_projector(), kFlat, cfg).polygons[1].rgba,
            cell_color(w.grid, 1, cfg.palette));
}

TEST(BuildPlan, StartupWorldKeepsThePlanInvariants) {
  const World w = velmorin_fixture::startup_world();
  PlanConfig cfg;
  cfg.texture = true;
  cfg.terrace_levels = 3;
  const RenderPlan plan = build_plan(w, app_projector(), app_weights(), cfg);
  // The world is 240×240, so there is at least one diamond per cell.
  EXPECT_GE(plan.polygons.size(), 240u * 240u);
  EXPECT_GE(plan.quads.size(), 2 * 2500u + 4 * 8u);
  EXPECT_EQ(plan.sprites.size(), 31u); // the eight default concepts have sprites 1..8
  EXPECT_TRUE(plan.glyphs.empty());
  const auto by_depth = [](const auto& a, const auto& b) { return a.depth < b.depth; };
  // Quads and polygons must come out sorted by depth, and every corner must lie within the bounds.
  EXPECT_TRUE(std::is_sorted(plan.quads.begin(), plan.quads.end(), by_depth));
  EXPECT_TRUE(std::is_sorted(plan.polygons.begin(), plan.polygons.end(), by_depth));
  const Bounds& b = plan.bounds;
  for (const Quad& q : plan.quads)
    ASSERT_TRUE(q.x >= b.min_x && q.y >= b.min_y && q.x + q.w <= b.max_x && q.y + q.h <= b.max_y);
  for (const Polygon& p : plan.polygons)
    for (const Point2& pt : p.points)
      ASSERT_TRUE(pt.x >= b.min_x && pt.y >= b.min_y && pt.x <= b.max_x && pt.y <= b.max_y);
  // Building the plan a second time from the same inputs must give an equal plan.
  EXPECT_EQ(plan, build_plan(w, app_projector(), app_weights(), cfg)); // deterministic
}

} // namespace
} // namespace plan_test
