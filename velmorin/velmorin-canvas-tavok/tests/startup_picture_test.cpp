// The start-up world painted on every path: the GPU path (triangles, or the plan's picture,
// then the over layer composited on top, as the compositor does) and the vector-only path
// must give the same picture within antialiasing differences, and the plan's picture the
// batch's within rounding. The pictures are written as PNG files into the build folder.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "velmorin_fixture/startup_world.h"
#include <tavok_testing/gpu.h>
#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/scene.h"
#include "tavok_text/typesetter.h"
#include "velmorin_canvas_tavok/canvas_view.h"
#include "velmorin_canvas_tavok/picture.h"
#include "velmorin_render_plan/builder.h"

namespace velmorin_canvas_tavok {
namespace {

using namespace tavok_testing;

constexpr std::uint32_t kW = 1120, kH = 720;
const platform::geom::Color kBackground{0.07f, 0.08f, 0.10f, 1};

struct Msg {};

// Straight RGBA rows, top first.
struct Picture {
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(std::size_t(kW) * kH * 4);
  std::uint8_t* at(std::uint32_t x, std::uint32_t y) {
    return &rgba[(std::size_t(y) * kW + x) * 4];
  }
};

void write_png(Picture& p, const std::string& name) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kW), int(kH));
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      const std::uint8_t* c = p.at(x, y);
      auto* out = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
      *out = 0xff000000u | (std::uint32_t(c[0]) << 16) | (std::uint32_t(c[1]) << 8) | c[2];
    }
  cairo_surface_mark_dirty(s);
  const std::string path = std::string(VELMORIN_PICTURE_DIR) + "/" + name;
  EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
  cairo_surface_destroy(s);
}

std::shared_ptr<const RenderPlan> startup_plan() {
  const auto world = velmorin_fixture::startup_world();
  return std::make_shared<const RenderPlan>(
      velmorin_render_plan::build_plan(world, velmorin_iso::IsoProjector::make(3.0f, 0.55f),
                                       velmorin_iso::ZWeights{0.02f, -0.075f, 0.4f, 0.0f, 1.3f},
                                       velmorin_render_plan::PlanConfig{}));
}

TEST(StartupPicture, GpuAndVectorPathsAgree) {
  tavok_hal::Hal hal = make_hal();
  ASSERT_TRUE(hal.device);
  const auto plan = startup_plan();
  const CanvasRect rect{0, 0, float(kW), float(kH)};
  tavok_text::Typesetter ts;
  platform::vector::CairoRasterizer cairo;

  // GPU path: the background, the GPU painter's work, then the over layer on top.
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  const auto paint = [&](const tavok_compositor::View<Msg>& view, Picture& out) {
    auto target = make_target(hal.device, kW, kH);
    auto tv = target.create_view();
    clear(hal, tv, {kBackground.r, kBackground.g, kBackground.b, 1});
    auto enc = hal.device.create_command_encoder();
    (*view.node().rare_or_default().gpu_painter)(hal.device, hal.queue, enc, tv, rect, kW, kH);
    hal.queue.submit(enc.finish());
    auto frame = g::read_texture(hal.device, hal.queue, target);
    ASSERT_TRUE(frame.has_value());
    platform::vector::Scene over;
    (*view.node().rare_or_default().over_painter)(over, ts, rect);
    auto layer = cairo.render(over, {kW, kH, {0, 0, 0, 0}});
    ASSERT_TRUE(layer.has_value());
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::uint8_t* bgra = layer->pixels + y * layer->stride + x * 4; // premultiplied
        const std::uint8_t* under = frame->at(x, y);
        std::uint8_t* o = out.at(x, y);
        const int inv = 255 - bgra[3];
        o[0] = std::uint8_t(bgra[2] + (under[0] * inv + 127) / 255);
        o[1] = std::uint8_t(bgra[1] + (under[1] * inv + 127) / 255);
        o[2] = std::uint8_t(bgra[0] + (under[2] * inv + 127) / 255);
        o[3] = 255;
      }
  };
  // The triangle batch, as on a hardware adapter.
  ::setenv("VELMORIN_MAP_RASTER", "gpu", 1);
  Picture gpu;
  paint(canvas_view_arc<Msg>(plan, kBackground, 0, 0), gpu);
  // The plan's picture, drawn as the plan job draws it and composited, as on a software one.
  ::setenv("VELMORIN_MAP_RASTER", "cpu", 1);
  const auto picture = std::make_shared<const PlanPicture>(draw_pane_picture(*plan, rect, 0, 0));
  Picture drawn;
  paint(canvas_view_arc<Msg>(plan, picture, kBackground, 0, 0), drawn);
  ::unsetenv("VELMORIN_MAP_RASTER");

  // Vector-only path: the node's background, then its one painter.
  ::setenv("VELMORIN_RENDER_LEGACY", "1", 1);
  const auto vector_view = canvas_view_arc<Msg>(plan, kBackground, 0, 0);
  ::unsetenv("VELMORIN_RENDER_LEGACY");
  platform::vector::Scene scene;
  scene.fill(platform::vector::Fill::NonZero, platform::geom::Affine{}, kBackground, std::nullopt,
             platform::vector::PrimitiveShape{platform::geom::Rect{0, 0, kW, kH}});
  (*vector_view.node().painter)(scene, ts, rect);
  Picture vec;
  {
    auto image = cairo.render(scene, {kW, kH, {0, 0, 0, 0}});
    ASSERT_TRUE(image.has_value());
    for (std::uint32_t y = 0; y < kH; ++y)
      for (std::uint32_t x = 0; x < kW; ++x) {
        const std::uint32_t c = image->rgba_at(x, y); // straight RGBA, red in the high byte
        std::uint8_t* out = vec.at(x, y);
        out[0] = std::uint8_t(c >> 24);
        out[1] = std::uint8_t(c >> 16);
        out[2] = std::uint8_t(c >> 8);
        out[3] = 255;
      }
  }
  write_png(gpu, "velmorin-startup-gpu.png");
  write_png(drawn, "velmorin-startup-picture.png");
  write_png(vec, "velmorin-startup-vector.png");

  // The picture and the batch sample the same shapes at the same points: apart from the
  // rounding of blends, only the odd pixel where a sample lies on an edge may differ.
  std::size_t off_by_more = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x)
      for (int k = 0; k < 3; ++k)
        off_by_more += std::abs(int(gpu.at(x, y)[k]) - int(drawn.at(x, y)[k])) > 2;
  EXPECT_LT(double(off_by_more) / (double(kW) * kH), 0.005) << off_by_more << " channels differ";

  // Edges antialias differently: the vector path antialiases every cell on its own, so the
  // background shows faintly along the seams between neighbouring cells, where the
  // multisampled triangles join without a seam. Single pixels along the many cell edges
  // differ; the picture as a whole must not.
  std::size_t far_off = 0, painted = 0;
  double total = 0;
  for (std::uint32_t y = 0; y < kH; ++y)
    for (std::uint32_t x = 0; x < kW; ++x) {
      int worst = 0;
      for (int k = 0; k < 3; ++k) {
        const int d = std::abs(int(gpu.at(x, y)[k]) - int(vec.at(x, y)[k]));
        worst = std::max(worst, d);
        total += d;
      }
      far_off += worst > 48;
      painted += gpu.at(x, y)[0] != std::uint8_t(kBackground.r * 255 + 0.5f);
    }
  const double pixels = double(kW) * kH;
  EXPECT_GT(painted, std::size_t(pixels / 2)); // the terrain fills most of the window
  EXPECT_LT(double(far_off) / pixels, 0.02) << far_off << " pixels differ by more than 48";
  EXPECT_LT(total / (pixels * 3), 6.0);
}

} // namespace
} // namespace velmorin_canvas_tavok
