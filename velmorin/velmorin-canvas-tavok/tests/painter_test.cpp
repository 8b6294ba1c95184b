#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/dump.h"
#include "tavok_text/typesetter.h"
#include "velmorin_canvas_tavok/painter.h"

namespace velmorin_canvas_tavok {
namespace {

using velmorin_render_plan::Glyph;
using velmorin_render_plan::Polygon;
using velmorin_render_plan::Quad;
using velmorin_render_plan::SpritePrim;
namespace sp = velmorin_render_plan::sprite_prim;
using platform::vector::Scene;

const Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

std::vector<std::string> lines(const Scene& scene) {
  std::vector<std::string> out;
  std::istringstream in(platform::vector::dump(scene));
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      out.push_back(line);
  return out;
}

// The colour of each triangle in the batch, in order (its first vertex's red, green, blue).
std::vector<Rgba> triangle_colours(const tavok_raster::gpu::GpuBatch& b) {
  std::vector<Rgba> out;
  for (std::size_t at = 0; at < b.triangles.size(); at += 3 * tavok_raster::gpu::kTriVertexBytes) {
    float v[6];
    std::memcpy(v, b.triangles.data() + at, sizeof v);
    out.push_back({v[2], v[3], v[4], v[5]});
  }
  return out;
}

TEST(Quantize, ChannelsToEightBits) {
  struct Case {
    float in;
    std::uint8_t out;
  };
  const Case cases[] = {{1.5f, 255},
                        {-0.2f, 0},
                        {0.5f, 128},
                        {1.0f, 255},
                        {0.0f, 0},
                        {0.2f, 51},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {std::numeric_limits<float>::infinity(), 255}};
  for (const Case& c : cases)
    EXPECT_EQ(quantize({c.in, 0, 0, 0})[0], c.out) << c.in;
  EXPECT_FLOAT_EQ(scene_color({0.5f, 0, 0, 1}).r, 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(vertex_color({0.5f, 0, 0, 1}).r, 128 * 0.003921569f);
}

TEST(PlanOffset, CentresTheBoundsAndAddsThePan) {
  RenderPlan plan;
  plan.bounds = {0, 0, 100, 50};
  EXPECT_EQ(plan_offset(plan, {10, 20, 200, 100}, 5, -5), (PlanOffset{65, 40}));
}

TEST(LegacyPath, AnyValueOfTheVariableSelectsIt) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  EXPECT_FALSE(legacy_path());
  ::setenv("VELMORIN_RENDER_LEGACY", "", 1);
  EXPECT_TRUE(legacy_path());
  ::setenv("VELMORIN_RENDER_LEGACY", "0", 1);
  EXPECT_TRUE(legacy_path());
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  EXPECT_FALSE(legacy_path());
}

TEST(EmitGeometryTris, CullsAgainstTheNodeRectInclusively) {
  RenderPlan plan; // bounds 0: the offset is the rect's centre, (50, 50)
  const CanvasRect rect{0, 0, 100, 100};
  plan.quads = {
      {kRed, -60, 0, 10, 10, 0},    // right edge exactly on the rect's left edge: kept
      {kBlue, -61, 0, 10, 10, 1},   // wholly left: dropped
      {kGreen, 50.5f, 50, 1, 1, 2}, // left edge at 100.5, beyond the right edge: dropped
      {kGreen, 49.5f, 0, 1, 1, 3},  // left edge at 99.5: kept
  };
  plan.polygons = {
      {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, kBlue, 0.5f},
      {{{{0, -60}, {1, -60}, {1, -51}, {0, -51}}}, kBlue, 0.6f}, // bottom edge at -1: dropped
  };
  tavok_raster::gpu::GpuBatch batch(nullptr);
  emit_geometry_tris(plan, rect, batch, 0, 0);
  EXPECT_EQ(batch.n_tri_verts, 3u * 2 * 3);
  float first[2];
  std::memcpy(first, batch.triangles.data(), sizeof first);
  EXPECT_EQ(first[0], -10.0f); // the first quad's top-left corner, moved by the offset
  EXPECT_EQ(first[1], 50.0f);
}

TEST(EmitGeometryTris, EqualDepthsDrawTheQuadFirst) {
  RenderPlan plan;
  plan.quads = {{kRed, 0, 0, 4, 4, 1.0f}, {kGreen, 0, 0, 4, 4, 3.0f}};
  plan.polygons = {{{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, kBlue, 0.5f},
                   {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, kBlue, 1.0f}};
  tavok_raster::gpu::GpuBatch batch(nullptr);
  emit_geometry_tris(plan, {0, 0, 10, 10}, batch, 0, 0);
  const auto cs = triangle_colours(batch);
  ASSERT_EQ(cs.size(), 8u);
  // polygon 0.5, quad 1, polygon 1, quad 3; two triangles each
  const Rgba want[] = {kBlue, kRed, kBlue, kGreen};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(cs[2 * k].g, want[k].g) << k;
    EXPECT_EQ(cs[2 * k].b, want[k].b) << k;
  }
}

TEST(PaintVectorFull, EmptyPlanPaintsNothing) {
  tavok_text::Typesetter ts;
  Scene scene;
  RenderPlan plan;
  plan.bounds = {0, 0, 10, 10};
  paint_vector_full(plan, scene, ts, {0, 0, 100, 100}, 0, 0);
  EXPECT_TRUE(scene.empty());
}

TEST(PaintVectorFull, GeometryBelowSpritesBelowGlyphs) {
  tavok_text::Typesetter ts;
  Scene scene;
  RenderPlan plan;
  plan.quads = {{kRed, 0, 0, 4, 4, 1.0f}};
  plan.polygons = {{{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, kBlue, 1.0f}};
  plan.sprites = {sp::Disc{2, 2, 1, kGreen}};
  plan.glyphs = {Glyph{U'?', 0, 0, 8, kRed, -100}};
  plan.bounds = {0, 0, 4, 4};
  paint_vector_full(plan, scene, ts, {0, 0, 4, 4}, 0, 0);
  const auto ls = lines(scene);
  ASSERT_GE(ls.size(), 4u);
  EXPECT_NE(ls[0].find("color(1 0 0 1)"), std::string::npos) << ls[0]; // the quad first
  EXPECT_NE(ls[1].find("color(0 0 1 1)"), std::string::npos) << ls[1]; // the polygon covers it
  EXPECT_NE(ls[1].find("M0,0 L4,0 L4,4 L0,4 Z"), std::string::npos) << ls[1];
  EXPECT_NE(ls[2].find("color(0 1 0 1)"), std::string::npos) << ls[2]; // then the disc
  EXPECT_EQ(ls.back().rfind("glyphs", 0), 0u) << ls.back();            // glyphs last
}

TEST(PaintSprites, ShortShapesDrawNothingAndTheirNeighboursStillDo) {
  RenderPlan plan;
  plan.sprites = {
      sp::Fill{{{0, 0}, {1, 1}}, kRed}, sp::Fill{{{0, 0}, {4, 0}, {4, 4}}, kBlue},
      sp::Stroke{{{0, 0}}, 1, kRed},    sp::Stroke{{{0, 0}, {3, 0}}, 0.5f, kGreen},
      sp::Disc{0, 0, 2, kBlue},
  };
  Scene scene;
  paint_sprites(plan, scene, 10, 20);
  const auto ls = lines(scene);
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_NE(ls[0].find("M10,20 L14,20 L14,24 Z"), std::string::npos) << ls[0];
  EXPECT_EQ(ls[1].rfind("stroke w=0.5 join=round caps=round/round miter=4", 0), 0u) << ls[1];
  EXPECT_NE(ls[1].find("M10,20 L13,20"), std::string::npos) << ls[1];
  // The disc is flattened into line segments around its moved centre.
  EXPECT_EQ(ls[2].find(" C"), std::string::npos) << ls[2];
  EXPECT_NE(ls[2].find("M12,20"), std::string::npos) << ls[2];
}

// The canvas sits beside bars and a panel, and its over layer is not clipped by them: icons
// near its edge stop at its rectangle.
TEST(PaintOver, SpritesAndGlyphsStayInsideTheCanvas) {
  tavok_text::Typesetter ts;
  RenderPlan plan;
  plan.sprites = {sp::Disc{0, 0, 45, kRed}};           // 5 to 95 across the window
  plan.glyphs = {Glyph{U'W', -48, -45, 30, kBlue, 0}}; // across the top left corner
  plan.bounds = {0, 0, 0, 0};
  Scene scene;
  // A 60 x 40 canvas at (20, 30) of a 100 x 100 window; the plan's centre at its middle.
  paint_over(plan, scene, ts, {20, 30, 60, 40}, 0, 0);
  platform::vector::CairoRasterizer raster;
  const auto image = raster.render(scene, {100, 100, {1, 1, 1, 1}});
  ASSERT_TRUE(image.has_value());
  const auto red = [&](std::uint32_t x, std::uint32_t y) {
    return image->rgba_at(x, y) == 0xff0000ffu;
  };
  EXPECT_TRUE(red(50, 50));
  EXPECT_TRUE(red(50, 31));
  EXPECT_TRUE(red(21, 50));
  std::size_t outside_painted = 0;
  for (std::uint32_t y = 0; y < 100; ++y)
    for (std::uint32_t x = 0; x < 100; ++x)
      if ((x < 20 || x >= 80 || y < 30 || y >= 70) && image->rgba_at(x, y) != 0xffffffffu)
        ++outside_painted;
  EXPECT_EQ(outside_painted, 0u);
}

TEST(PaintGlyphs, EachCodePointIsOneTextBlock) {
  tavok_text::Typesetter ts;
  RenderPlan plan;
  plan.glyphs = {Glyph{U'?', 1, 2, 12, kRed, 0}, Glyph{U'\U0001F30E', 5, 5, 12, kBlue, 0},
                 Glyph{U'é', 9, 9, 12, kGreen, 0}};
  Scene scene;
  paint_glyphs(plan, scene, ts, 0, 0);
  std::size_t runs = 0;
  for (const auto& l : lines(scene))
    runs += l.rfind("glyphs", 0) == 0;
  EXPECT_GE(runs, 3u);
}

} // namespace
} // namespace velmorin_canvas_tavok
