#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <variant>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/scene.h"
#include "tavok_text/typesetter.h"
#include "velmorin_canvas_tavok/canvas_view.h"
#include "velmorin_canvas_tavok/picture.h"
#include <platform/gpu/testing.h>
#include <tavok_testing/gpu.h>

namespace velmorin_canvas_tavok {
namespace {

using namespace tavok_testing;
using velmorin_render_plan::Polygon;
using velmorin_render_plan::Quad;
namespace sp = velmorin_render_plan::sprite_prim;

struct Msg {
  int id = 0;
};

const Rgba kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
const g::Color kWhite{1, 1, 1, 1};

std::shared_ptr<const RenderPlan> square_plan() {
  auto plan = std::make_shared<RenderPlan>();
  plan->quads = {{kRed, 0, 0, 40, 40, 1.0f}};
  plan->polygons = {{{{{0, 0}, {40, 0}, {40, 40}, {0, 40}}}, kBlue, 1.0f}};
  plan->sprites = {sp::Disc{20, 20, 5, kRed}};
  plan->bounds = {0, 0, 40, 40};
  return plan;
}

TEST(CanvasViewArc, PathChosenByTheEnvironmentAtEveryCall) {
  const auto plan = square_plan();
  ::setenv("VELMORIN_RENDER_LEGACY", "", 1);
  auto legacy = canvas_view_arc<Msg>(plan, std::nullopt, 0, 0);
  EXPECT_TRUE(legacy.node().painter);
  EXPECT_FALSE(legacy.node().rare_or_default().gpu_painter);
  EXPECT_FALSE(legacy.node().rare_or_default().over_painter);
  EXPECT_FALSE(legacy.node().fill);
  EXPECT_EQ(plan.use_count(), 2);

  ::unsetenv("VELMORIN_RENDER_LEGACY");
  auto gpu = canvas_view_arc<Msg>(plan, platform::geom::Color{0.1f, 0.2f, 0.3f, 1}, 4, 5);
  EXPECT_FALSE(gpu.node().painter);
  EXPECT_TRUE(gpu.node().rare_or_default().gpu_painter);
  EXPECT_TRUE(gpu.node().rare_or_default().over_painter);
  ASSERT_TRUE(gpu.node().fill);
  EXPECT_EQ(gpu.node().fill->b, 0.3f);
  EXPECT_EQ(gpu.node().style.size.width, tavok_compositor::pct(100));
  EXPECT_EQ(gpu.node().style.size.height, tavok_compositor::pct(100));
  EXPECT_TRUE(gpu.node().children.empty());
  EXPECT_EQ(plan.use_count(), 4);
  { auto dropped = std::move(gpu); }
  { auto dropped = std::move(legacy); }
  EXPECT_EQ(plan.use_count(), 1);
}

// Runs the node's GPU painter onto a white target of w x h and reads it back.
g::Image paint_node(const tavok_hal::Hal& hal, const tavok_compositor::View<Msg>& view,
                    CanvasRect rect, std::uint32_t w, std::uint32_t h) {
  auto target = make_target(hal.device, w, h);
  auto tv = target.create_view();
  clear(hal, tv, kWhite);
  auto enc = hal.device.create_command_encoder();
  (*view.node().rare_or_default().gpu_painter)(hal.device, hal.queue, enc, tv, rect, w, h);
  hal.queue.submit(enc.finish());
  auto img = g::read_texture(hal.device, hal.queue, target);
  EXPECT_TRUE(img.has_value());
  return img ? *img : g::Image{};
}

struct GpuCanvas : ::testing::Test {
  tavok_hal::Hal hal = make_hal();
  // Held as the runtime drawing with the device holds them.
  std::shared_ptr<const tavok_raster::gpu::GpuPipelines> pipelines =
      hal.device ? pipelines_for(hal.device) : nullptr;
  void SetUp() override { ASSERT_TRUE(hal.device); }

  g::Image run(const tavok_compositor::View<Msg>& view, CanvasRect rect, std::uint32_t w,
               std::uint32_t h) {
    return paint_node(hal, view, rect, w, h);
  }
};

TEST_F(GpuCanvas, PolygonOfEqualDepthCoversTheQuad) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  const auto view = canvas_view_arc<Msg>(square_plan(), std::nullopt, 0, 0);
  const auto img = run(view, {0, 0, 40, 40}, 40, 40);
  EXPECT_TRUE(near(px(img, 20, 20), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(img, 2, 37), {0, 0, 255, 255}));
}

TEST_F(GpuCanvas, TrianglesStayInsideTheNodeRect) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  auto plan = std::make_shared<RenderPlan>();
  plan->quads = {{kRed, -500, -500, 1000, 1000, 0}}; // far larger than the canvas
  plan->bounds = {0, 0, 0, 0};
  const auto view = canvas_view_arc<Msg>(plan, std::nullopt, 0, 0);
  // A canvas on the left 60 pixels of a 100 x 80 window, a side panel to its right.
  const auto img = run(view, {0, 0, 60, 80}, 100, 80);
  EXPECT_TRUE(near(px(img, 30, 40), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 59, 79), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 60, 40), {255, 255, 255, 255})); // the panel is untouched
  EXPECT_TRUE(near(px(img, 99, 0), {255, 255, 255, 255}));
}

TEST_F(GpuCanvas, PictureIsCompositedWhereItLiesAndNeverReplacedByTriangles) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  auto plan = std::make_shared<RenderPlan>();
  plan->quads = {{kRed, 0, 0, 80, 40, 0}};
  plan->bounds = {0, 0, 80, 40};
  // Drawn for a pan 30 pixels further right, over the plan's left 50 pixels only.
  const PlanOffset drawn_at = plan_offset(*plan, {0, 0, 80, 40}, 30, 0);
  auto picture =
      std::make_shared<const PlanPicture>(draw_plan_picture(*plan, drawn_at, {30, 0, 50, 40}));
  struct Case {
    const char* raster;
    Px left, right; // at x = 10 and x = 70 after the pan back to 0
  };
  const Px painted{255, 0, 0, 255}, untouched{255, 255, 255, 255};
  const Case cases[] = {{"cpu", painted, untouched}, {"gpu", painted, painted}};
  for (const Case& c : cases) {
    ::setenv("VELMORIN_MAP_RASTER", c.raster, 1);
    const auto view = canvas_view_arc<Msg>(plan, picture, std::nullopt, 0, 0);
    const auto img = run(view, {0, 0, 80, 40}, 80, 40);
    EXPECT_TRUE(near(px(img, 10, 20), c.left)) << c.raster;
    // Past the picture the background stays until the next picture: no triangles instead.
    EXPECT_TRUE(near(px(img, 70, 20), c.right)) << c.raster;
  }
  ::unsetenv("VELMORIN_MAP_RASTER");
}

TEST_F(GpuCanvas, AZoomStretchesThePictureAboutThePlansCentreAndNeverTheTriangles) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  // A 20 px red square in the middle of the plan's 100 x 100 bounds, on a 100 x 100 node
  // panned 10 px right: the zoom's fixed point is (60, 50).
  auto plan = std::make_shared<RenderPlan>();
  plan->quads = {{kRed, 40, 40, 20, 20, 0}};
  plan->sprites = {sp::Disc{30, 50, 2, kBlue}}; // at (40, 50) unstretched
  plan->bounds = {0, 0, 100, 100};
  const CanvasRect rect{0, 0, 100, 100};
  platform::vector::CairoRasterizer cairo;
  tavok_text::Typesetter ts;
  auto picture = std::make_shared<const PlanPicture>(draw_pane_picture(*plan, rect, 10, 0));
  const Px red{255, 0, 0, 255}, white{255, 255, 255, 255};
  struct Case {
    const char* raster;
    bool with_picture;
    float zoom;
    int left, right; // the square's first and last red columns on row 50
    int disc;        // the disc's centre column on row 50
  };
  const Case cases[] = {
      {"cpu", true, 1.0f, 50, 69, 40},  {"cpu", true, 2.0f, 40, 79, 20},
      {"cpu", true, 0.5f, 55, 64, 50},  {"cpu", false, 2.0f, 50, 69, 40}, // triangles
      {"gpu", true, 2.0f, 50, 69, 40},
  };
  for (const Case& c : cases) {
    ::setenv("VELMORIN_MAP_RASTER", c.raster, 1);
    const auto view = canvas_view_arc<Msg>(plan, c.with_picture ? picture : nullptr,
                                           std::nullopt, 10, 0, c.zoom);
    const auto img = run(view, rect, 100, 100);
    const auto trace = std::string(c.raster) + " zoom " + std::to_string(c.zoom);
    // Within a pixel: the stretch samples the nearest of the picture's pixels.
    EXPECT_TRUE(near(px(img, c.left + 1, 50), red)) << trace;
    EXPECT_TRUE(near(px(img, c.right - 1, 50), red)) << trace;
    EXPECT_TRUE(near(px(img, c.left - 2, 50), white)) << trace;
    EXPECT_TRUE(near(px(img, c.right + 2, 50), white)) << trace;
    // The over layer is stretched with the picture beneath it, about the same point.
    platform::vector::Scene over;
    (*view.node().rare_or_default().over_painter)(over, ts, rect);
    const auto layer = cairo.render(over, {100, 100, {0, 0, 0, 0}});
    ASSERT_TRUE(layer.has_value());
    const auto alpha = [&](int x) { return layer->pixels[50 * layer->stride + x * 4 + 3]; };
    EXPECT_GT(alpha(c.disc), 160) << trace;
    if (c.disc != 40) {
      EXPECT_EQ(alpha(40), 0) << trace;
    }
  }
  ::unsetenv("VELMORIN_MAP_RASTER");
  EXPECT_EQ(zoom_about_centre(rect, 10, 0, 2).apply({50, 50}), (platform::geom::Point{40, 50}));
}

TEST_F(GpuCanvas, PlanWithoutGeometryRecordsNoGpuWorkButStillPaintsSprites) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  auto plan = std::make_shared<RenderPlan>();
  plan->sprites = {sp::Disc{0, 0, 3, kRed}};
  plan->glyphs = {{U'?', 0, 0, 10, kBlue, 0}};
  const auto view = canvas_view_arc<Msg>(plan, std::nullopt, 0, 0);
  const auto img = run(view, {0, 0, 20, 20}, 20, 20);
  EXPECT_TRUE(near(px(img, 10, 10), {255, 255, 255, 255}));
  platform::vector::Scene over;
  tavok_text::Typesetter ts;
  (*view.node().rare_or_default().over_painter)(over, ts, {0, 0, 20, 20});
  EXPECT_FALSE(over.empty());
}

TEST_F(GpuCanvas, PipelinesFollowTheDevice) {
  const auto first = pipelines_for(hal.device);
  EXPECT_EQ(pipelines_for(hal.device), first);
  EXPECT_TRUE(first->belongs_to(hal.device));
  tavok_hal::Hal other = make_hal();
  ASSERT_TRUE(other.device);
  const auto second = pipelines_for(other.device);
  EXPECT_TRUE(second->belongs_to(other.device));
  EXPECT_FALSE(second->belongs_to(hal.device));
}

// The picture's texture is kept beside the device's batch pipelines: once they and the device
// are let go, nothing keeps either alive for the process's exit to tear down.
TEST(GpuCanvasLifetime, ThePicturesTextureGoesWithTheDevice) {
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  ::setenv("VELMORIN_MAP_RASTER", "cpu", 1);
  const auto devices = g::testing::live_devices();
  {
    const tavok_hal::Hal hal = make_hal();
    ASSERT_TRUE(hal.device);
    const auto pipelines = pipelines_for(hal.device);
    auto plan = std::make_shared<RenderPlan>();
    plan->quads = {{kRed, 0, 0, 40, 40, 0}};
    plan->bounds = {0, 0, 40, 40};
    const auto picture =
        std::make_shared<const PlanPicture>(draw_pane_picture(*plan, {0, 0, 40, 40}, 0, 0));
    const auto view = canvas_view_arc<Msg>(plan, picture, std::nullopt, 0, 0);
    for (int frame = 0; frame < 2; ++frame)
      EXPECT_TRUE(
          near(px(paint_node(hal, view, {0, 0, 40, 40}, 40, 40), 20, 20), {255, 0, 0, 255}));
  }
  ::unsetenv("VELMORIN_MAP_RASTER");
  EXPECT_EQ(g::testing::live_devices(), devices);
}

} // namespace
} // namespace velmorin_canvas_tavok
