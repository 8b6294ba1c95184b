// A wheel zoom on the picture path: its plan job does not wait for one under way, an older
// job's result never replaces a newer one, and until the zoom's plan lands the map shows the
// plan before it stretched to the new scale, where the new plan then draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "fixture.h"
#include "platform/vector/cairo_rasterizer.h"
#include "tavok_testing/gpu.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_fixture/startup_world.h"

namespace velmorin_app_tavok {
namespace {

namespace g = platform::gpu;

struct PictureRaster {
  PictureRaster() { ::setenv("VELMORIN_MAP_RASTER", "cpu", 1); }
  ~PictureRaster() { ::unsetenv("VELMORIN_MAP_RASTER"); }
};

TEST(ZoomPlanJob, StartsAtOnceAndAnOlderResultNeverReplacesANewerOne) {
  PictureRaster cpu;
  // Either job may finish first.
  for (const bool older_first : {true, false}) {
    SCOPED_TRACE(older_first ? "the tick's job lands first" : "the zoom's job lands first");
    auto inbox = std::make_shared<testing::Inbox>();
    const auto handle = testing::recording_handle(inbox);
    auto m = Velmorin::update(testing::small_model(), Msg::Tick{}, handle);
    ASSERT_TRUE(m.plan_in_flight);
    const auto tick_request = m.plan_request;
    m = Velmorin::update(std::move(m), Msg::Zoom{1}, handle);
    ASSERT_EQ(m.plan_request, tick_request + 1) << "the zoom's job waits for the tick's";
    EXPECT_TRUE(m.plan_superseded_running);

    auto a = inbox->take<Msg::PlanReady>(), b = inbox->take<Msg::PlanReady>();
    ASSERT_TRUE(a && b);
    if (a->request > b->request)
      std::swap(a, b);
    ASSERT_EQ(a->request, tick_request);
    ASSERT_TRUE(b->plan && b->picture);
    const auto zoom_plan = b->plan;
    if (older_first) {
      m = Velmorin::update(std::move(m), *a, handle);
      // The tick's job may have got past its check before the zoom came.
      if (m.plan_shown_request == a->request) {
        EXPECT_EQ(m.plan_scale, 3.0f);
      }
      m = Velmorin::update(std::move(m), *b, handle);
    } else {
      m = Velmorin::update(std::move(m), *b, handle);
      m = Velmorin::update(std::move(m), *a, handle);
    }
    EXPECT_EQ(m.plan, zoom_plan);
    EXPECT_EQ(m.plan_scale, m.projector.scale);
    EXPECT_FALSE(m.plan_in_flight);
    EXPECT_FALSE(m.plan_superseded_running);
    // An older job's plan landing last (had it not given up) is not shown either.
    auto late = *b;
    late.request = tick_request;
    late.plan = std::make_shared<const velmorin_render_plan::RenderPlan>();
    m = Velmorin::update(std::move(m), late, handle);
    EXPECT_EQ(m.plan, zoom_plan);
  }
}

TEST(ZoomPlanJob, AtMostOneSupersededJobRunsOn) {
  PictureRaster cpu;
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  auto m = Velmorin::update(testing::small_model(), Msg::Tick{}, handle);
  m = Velmorin::update(std::move(m), Msg::Zoom{1}, handle);
  const auto zoom_request = m.plan_request;
  // Further notches while the tick's job still runs wait for a job to land.
  m = Velmorin::update(std::move(m), Msg::Zoom{1}, handle);
  m = Velmorin::update(std::move(m), Msg::Zoom{1}, handle);
  EXPECT_EQ(m.plan_request, zoom_request);
  // Whatever order the jobs land in, the plan on show only ever gets newer, and once they
  // are all in it is of the last scale.
  std::uint64_t shown = 0;
  while (m.plan_in_flight || m.plan_superseded_running) {
    auto ready = inbox->take<Msg::PlanReady>();
    ASSERT_TRUE(ready);
    m = Velmorin::update(std::move(m), *ready, handle);
    EXPECT_GE(m.plan_shown_request, shown);
    shown = m.plan_shown_request;
  }
  ASSERT_TRUE(m.plan && m.plan_picture);
  EXPECT_EQ(m.plan_scale, m.projector.scale);
  EXPECT_EQ(m.plan_shown_request, m.plan_request);
}

// The start-up world in the program's 1120 × 720 window.
Model startup_model() {
  auto factory = [](std::uint64_t seed) {
    return velmorin_core::worldgen::seed(seed, 40, 120, velmorin_core::Conceptos{});
  };
  velmorin_sim::Sim sim(velmorin_fixture::startup_world(), velmorin_fixture::startup_params(),
                        velmorin_fixture::kStartupSeed, 200, 24, 30, true, factory);
  auto m = make_model(std::move(sim), start_zweights(), tavok_theme::Theme::default_theme());
  m.window_w = 1120;
  m.window_h = 720;
  return m;
}

// Straight RGB, rows top first, of the map's pane only.
struct Frame {
  std::uint32_t w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const {
    return &rgb[(std::size_t(y) * w + x) * 3];
  }
};

// Share of the frames' pixels that differ by more than 48 in some channel.
double far_off(const Frame& a, const Frame& b) {
  std::size_t n = 0;
  for (std::uint32_t y = 0; y < a.h; ++y)
    for (std::uint32_t x = 0; x < a.w; ++x) {
      int worst = 0;
      for (int k = 0; k < 3; ++k)
        worst = std::max(worst, std::abs(int(a.at(x, y)[k]) - int(b.at(x, y)[k])));
      n += worst > 48;
    }
  return double(n) / (double(a.w) * a.h);
}

struct ZoomFrames : ::testing::Test {
  tavok_hal::Hal hal = tavok_testing::make_hal();
  tavok_text::Typesetter ts;
  platform::vector::CairoRasterizer cairo;
  void SetUp() override { ASSERT_TRUE(hal.device); }

  // The map's pane as the compositor puts it together: the canvas's background, the GPU
  // painter's work, then the over layer (sprites and glyphs) on top.
  Frame paint(const Model& model) {
    const auto rect = map_pane_rect(model);
    const auto w = std::uint32_t(model.window_w), h = std::uint32_t(model.window_h);
    const auto pane = canvas_with_handlers(model);
    const auto& canvas = pane.node().children.at(0);
    auto target = tavok_testing::make_target(hal.device, w, h);
    auto tv = target.create_view();
    tavok_testing::clear(hal, tv, {0.07, 0.08, 0.10, 1});
    auto enc = hal.device.create_command_encoder();
    (*canvas.rare_or_default().gpu_painter)(hal.device, hal.queue, enc, tv, rect, w, h);
    hal.queue.submit(enc.finish());
    const auto under = g::read_texture(hal.device, hal.queue, target);
    platform::vector::Scene over;
    (*canvas.rare_or_default().over_painter)(over, ts, rect);
    const auto layer = cairo.render(over, {w, h, {0, 0, 0, 0}});
    Frame f{std::uint32_t(rect.w), std::uint32_t(rect.h), {}};
    if (!under || !layer) {
      ADD_FAILURE() << "no frame";
      return f;
    }
    f.rgb.resize(std::size_t(f.w) * f.h * 3);
    for (std::uint32_t y = 0; y < f.h; ++y)
      for (std::uint32_t x = 0; x < f.w; ++x) {
        const auto sx = x + std::uint32_t(rect.x), sy = y + std::uint32_t(rect.y);
        const std::uint8_t* bgra = layer->pixels + sy * layer->stride + sx * 4; // premultiplied
        const std::uint8_t* below = under->at(sx, sy);
        const int inv = 255 - bgra[3];
        for (int k = 0; k < 3; ++k)
          f.rgb[(std::size_t(y) * f.w + x) * 3 + k] =
              std::uint8_t(bgra[2 - k] + (below[k] * inv + 127) / 255);
      }
    return f;
  }
};

TEST_F(ZoomFrames, TheFrameAfterAZoomShowsTheNewScaleBeforeItsPlanLands) {
  PictureRaster cpu;
  auto inbox = std::make_shared<testing::Inbox>();
  const auto handle = testing::recording_handle(inbox);
  // Panned, so the zoom's fixed point is not the pane's centre.
  auto m = Velmorin::update(startup_model(), Msg::Pan{60, -40}, handle);
  auto ready = inbox->take<Msg::PlanReady>();
  ASSERT_TRUE(ready && ready->picture);
  m = Velmorin::update(std::move(m), *ready, handle);
  ASSERT_FALSE(m.plan_in_flight);

  for (const float notches : {1.0f, -1.0f}) {
    const Frame before = paint(m);
    m = Velmorin::update(std::move(m), Msg::Zoom{notches}, handle);
    ASSERT_TRUE(m.plan_in_flight);
    const Frame stretched = paint(m); // the zoom's plan has not landed
    ready = inbox->take<Msg::PlanReady>();
    ASSERT_TRUE(ready);
    m = Velmorin::update(std::move(m), *ready, handle);
    ASSERT_EQ(m.plan_scale, m.projector.scale);
    const Frame landed = paint(m);
    // One notch moves nearly every edge of the terrain by several pixels; the stretched
    // picture has them where the new plan draws them, softer, and the agents' fixed-size
    // dots a tenth larger or smaller.
    EXPECT_GT(far_off(before, landed), 0.25) << notches;
    EXPECT_LT(far_off(stretched, landed), 0.04) << notches;
  }
}

} // namespace
} // namespace velmorin_app_tavok
