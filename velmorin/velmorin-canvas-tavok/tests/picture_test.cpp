// The plan's picture on its own: coverage of shared edges, depth order, clipping to the
// area, bands that join without a line, and the choice of path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_fixture/startup_world.h"
#include "velmorin_render_plan/builder.h"

namespace velmorin_canvas_tavok {
namespace {

using velmorin_render_plan::Polygon;
using velmorin_render_plan::Quad;

const Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};

struct Px {
  int r, g, b, a;
  bool operator==(const Px&) const = default;
};

Px at(const PlanPicture& p, std::int32_t x, std::int32_t y) {
  const std::size_t i = (std::size_t(y - p.area.y) * p.area.width + std::size_t(x - p.area.x)) * 4;
  return {p.rgba[i], p.rgba[i + 1], p.rgba[i + 2], p.rgba[i + 3]};
}

void PrintTo(const Px& p, std::ostream* os) {
  *os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

RenderPlan plan_of(std::vector<Quad> quads, std::vector<Polygon> polygons) {
  RenderPlan plan;
  plan.quads = std::move(quads);
  plan.polygons = std::move(polygons);
  plan.bounds = {-1000, -1000, 1000, 1000};
  return plan;
}

const RenderPlan& startup_plan() {
  static const RenderPlan plan = velmorin_render_plan::build_plan(
      velmorin_fixture::startup_world(), velmorin_iso::IsoProjector::make(3.0f, 0.55f),
      velmorin_iso::ZWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f}, velmorin_render_plan::PlanConfig{});
  return plan;
}

// Half-transparent shapes sharing edges at every slant: each sample of the union is blended
// exactly once, so every pixel inside is the colour blended once onto nothing, and no pixel
// along a shared edge is lighter (a seam) or darker (a double blend).
TEST(PlanPicture, SharedEdgesAreCoveredOnce) {
  const Rgba half{0.8f, 0.4f, 0.2f, 0.5f}; // quantised 204, 102, 51, 128
  const Px once{(204 * 128 + 127) / 255, (102 * 128 + 127) / 255, (51 * 128 + 127) / 255, 128};
  struct Case {
    const char* name;
    std::vector<Polygon> parts; // together exactly the square 0..40
  };
  const Case cases[] = {
      {"slanted cut",
       {{{{{0, 0}, {27.3f, 0}, {11.6f, 40}, {0, 40}}}, half, 1},
        {{{{27.3f, 0}, {40, 0}, {40, 40}, {11.6f, 40}}}, half, 2}}},
      {"vertical cut at a fraction",
       {{{{{0, 0}, {17.5f, 0}, {17.5f, 40}, {0, 40}}}, half, 1},
        {{{{17.5f, 0}, {40, 0}, {40, 40}, {17.5f, 40}}}, half, 2}}},
      {"horizontal cut on a sample row",
       {{{{{0, 0}, {40, 0}, {40, 20.125f}, {0, 20.125f}}}, half, 1},
        {{{{0, 20.125f}, {40, 20.125f}, {40, 40}, {0, 40}}}, half, 2}}},
      {"four squares meeting in the middle, wound both ways",
       {{{{{0, 0}, {20, 0}, {20, 20}, {0, 20}}}, half, 1},
        {{{{20, 20}, {20, 0}, {40, 0}, {40, 20}}}, half, 2},
        {{{{0, 20}, {20, 20}, {20, 40}, {0, 40}}}, half, 3},
        {{{{20, 20}, {20, 40}, {40, 40}, {40, 20}}}, half, 4}}},
  };
  for (const Case& c : cases) {
    const auto pic = draw_plan_picture(plan_of({}, c.parts), {3, 5}, {0, 0, 50, 50});
    for (std::int32_t y = 0; y < 50; ++y)
      for (std::int32_t x = 0; x < 50; ++x) {
        const bool inside = x >= 3 && x < 43 && y >= 5 && y < 45;
        const Px want = inside ? once : Px{0, 0, 0, 0};
        ASSERT_EQ(at(pic, x, y), want) << c.name << " at " << x << ", " << y;
      }
  }
}

TEST(PlanPicture, DrawsInDepthOrderWithTheQuadFirstOnEqualDepths) {
  // The polygon of equal depth covers the quad; the later quad covers the polygon.
  const auto plan = plan_of({{kRed, 0, 0, 10, 10, 1.0f}, {kRed, 20, 0, 10, 10, 3.0f}},
                            {{{{{0, 0}, {30, 0}, {30, 10}, {0, 10}}}, kBlue, 1.0f}});
  const auto pic = draw_plan_picture(plan, {0, 0}, {0, 0, 30, 10});
  EXPECT_EQ(at(pic, 5, 5), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(pic, 15, 5), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(pic, 25, 5), (Px{255, 0, 0, 255}));
}

TEST(PlanPicture, EdgesAreAntialiasedAtFourSamples) {
  // A vertical edge through the middle of pixel 10 covers two of its four samples.
  const auto pic = draw_plan_picture(plan_of({{kRed, 0, 0, 10.5f, 20, 1}}, {}), {0, 0},
                                     {0, 0, 12, 20});
  EXPECT_EQ(at(pic, 9, 3), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(pic, 10, 3), (Px{128, 0, 0, 128}));
  EXPECT_EQ(at(pic, 11, 3), (Px{0, 0, 0, 0}));
}

// The start-up world drawn over a large area and over areas cut out of it, at corners that
// put the bands' boundaries on other rows: every pixel of a cut-out equals the pixel of the
// large picture, so clipping changes nothing inside the area and bands join without a line.
// Each cut-out is drawn into the pixels of the picture before it, as the plan job recycles
// them: nothing of the old picture shows through.
TEST(PlanPicture, CutOutsAndBandBoundariesChangeNoPixel) {
  const RenderPlan& plan = startup_plan();
  const PlanOffset o{560.5f - (plan.bounds.min_x + plan.bounds.max_x) * 0.5f,
                     360.0f - (plan.bounds.min_y + plan.bounds.max_y) * 0.5f};
  const PictureArea whole{-40, -30, 1200, 780};
  const auto big = draw_plan_picture(plan, o, whole);
  std::size_t painted = 0;
  for (std::size_t i = 3; i < big.rgba.size(); i += 4)
    painted += big.rgba[i] != 0;
  EXPECT_GT(painted, big.rgba.size() / 4 / 3); // the terrain fills much of it
  const PictureArea cuts[] = {{0, 0, 1120, 720}, {-40, -23, 300, 301}, {517, 333, 643, 417},
                              {900, 7, 1, 700}};
  PlanPicture used = big;
  for (const PictureArea& cut : cuts) {
    used = draw_plan_picture(plan, o, cut, std::move(used));
    const PlanPicture& pic = used;
    ASSERT_EQ(pic.rgba.size(), std::size_t(cut.width) * cut.height * 4);
    for (std::int32_t y = cut.y; y < cut.y + std::int32_t(cut.height); ++y)
      for (std::int32_t x = cut.x; x < cut.x + std::int32_t(cut.width); ++x)
        ASSERT_EQ(at(pic, x, y), at(big, x, y)) << "cut " << cut.x << ", " << cut.y << " at " << x
                                                << ", " << y;
  }
}

TEST(PlanPicture, AreaIsTheNodeWithItsMarginWithinThePlan) {
  RenderPlan plan;
  plan.quads = {{kRed, 0, 0, 1, 1, 0}};
  plan.bounds = {0, 0, 2000, 100};
  const PlanOffset o = plan_offset(plan, {10, 20, 800, 600}, 0, 0); // (-590, 270)
  const PictureArea a = picture_area(plan, o, {10, 20, 800, 600});
  EXPECT_EQ(a, (PictureArea{10 - kPictureMargin, 269, 800 + 2 * kPictureMargin, 102}));

  PlanPicture pic;
  pic.area = a;
  pic.offset = o;
  EXPECT_TRUE(picture_covers(pic, plan, o, {10, 20, 800, 600}));
  // A pan within the margin needs no new picture; one past it does.
  EXPECT_TRUE(picture_covers(pic, plan, plan_offset(plan, {10, 20, 800, 600}, 150, 0),
                             {10, 20, 800, 600}));
  EXPECT_FALSE(picture_covers(pic, plan, plan_offset(plan, {10, 20, 800, 600}, 170, 0),
                              {10, 20, 800, 600}));
  EXPECT_EQ(placed_area(pic, {o.x + 12.4f, o.y - 3}).x, a.x + 12);
}

TEST(MapRaster, TheEnvironmentForcesThePathElseTheAdapterKindDecides) {
  using platform::gpu::DeviceType;
  struct Case {
    const char* env; // nullptr: unset
    DeviceType type;
    MapRaster want;
  };
  const Case cases[] = {{nullptr, DeviceType::Cpu, MapRaster::Picture},
                        {nullptr, DeviceType::DiscreteGpu, MapRaster::Batch},
                        {nullptr, DeviceType::IntegratedGpu, MapRaster::Batch},
                        {"cpu", DeviceType::DiscreteGpu, MapRaster::Picture},
                        {"gpu", DeviceType::Cpu, MapRaster::Batch},
                        {"other", DeviceType::Cpu, MapRaster::Picture}};
  for (const Case& c : cases) {
    if (c.env != nullptr)
      ::setenv("VELMORIN_MAP_RASTER", c.env, 1);
    else
      ::unsetenv("VELMORIN_MAP_RASTER");
    EXPECT_EQ(map_raster_for(c.type), c.want) << (c.env ? c.env : "unset");
    // The job's side follows the kind a painter saw last.
    EXPECT_EQ(map_raster(), c.want) << (c.env ? c.env : "unset");
  }
  ::unsetenv("VELMORIN_MAP_RASTER");
}

} // namespace
} // namespace velmorin_canvas_tavok
