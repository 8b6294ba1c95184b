// The frame pipeline on real GL (SDL's offscreen driver, llvmpipe): frames read back from the
// window surface's target, the fast path, the acquisition policy and the GPU rebuild with
// scripted failures, over-layers, a GPU painter under a separate overlay, the triangle batch
// around its late warm-up, the start-up perf marks, and the drag ghost.
#include "gl_frame.h"

#include <platform/gpu/adapter_type.h>
#include <platform/gpu/gpu.h>
#include <platform/gpu/testing.h>
#include <tavok_ui/timing.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavok_ui {
namespace {

using namespace fakes;
using R = PairedRuntime<TestApp>;
using Kind = tavok_hal::SurfaceError::Kind;

TEST_F(GLFrame, UnchangedFramesArePresentedWithoutViewOrRaster) {
  redraw_now();
  auto img = draw_frame();
  color(img, 20, 20, {255, 0, 0});
  color(img, 100, 100, {0, 0, 0});
  EXPECT_EQ(g_views, 1);
  EXPECT_EQ(test_hooks::rasterizations(g()), 1u);
  EXPECT_EQ(runtime.state->last_gpu_work, false);

  // No message: the kept raster is presented again, twice.
  const auto retained = eventloop::perf::RETENIDOS.load();
  redraw_now();
  redraw_now();
  EXPECT_EQ(g_views, 1);
  EXPECT_EQ(eventloop::perf::RETENIDOS.load(), retained + 2);
  EXPECT_EQ(test_hooks::rasterizations(g()), 1u);
  color(draw_frame(), 20, 20, {255, 0, 0});

  // A message that changes nothing on screen: built in full, same fingerprint, no raster.
  runtime.dispatch_model(loop, "m");
  redraw_now();
  EXPECT_EQ(g_views, 2);
  EXPECT_EQ(test_hooks::rasterizations(g()), 1u);
  ASSERT_TRUE(runtime.state->scene_fingerprint);

  // A resize forces the full path without a message.
  SDL_SetWindowSize(loop.window.get(), 200, 150);
  loop.size = {200, 150};
  runtime.window_event(loop, 1, ev::Resized{200, 150});
  redraw_now();
  EXPECT_EQ(g_views, 3);
  EXPECT_EQ(test_hooks::rasterizations(g()), 2u);
  img = draw_frame();
  EXPECT_EQ(img.width, 200u);
  color(img, 20, 20, {255, 0, 0});
}

// A message that changes one node rasterises and uploads only the boxes it covered and
// covers; the frame equals a whole raster of the same view, byte for byte.
Color g_block_color = Color::rgba8(255, 0, 0);
float g_block_x = 10;

View<Msg> panels(const TestApp::Model&) {
  ++g_views;
  std::vector<View<Msg>> h;
  h.push_back(rect(0, 0, kWidth, kHeight, Color::rgba8(40, 44, 52)));
  h.push_back(View<Msg>{}
                  .absolute(pt(4), pt(60))
                  .size(pt(150), pt(50))
                  .fill(Color::rgba8(200, 200, 190))
                  .corner_radius(6));
  h.push_back(rect(g_block_x, 10, 40, 30, g_block_color).corner_radius(5));
  h.push_back(rect(110, 70, 30, 30, Color::rgba8(0, 120, 255, 180)).corner_radius(15));
  return root(std::move(h));
}

TEST_F(GLFrame, AChangedNodeIsRasterisedAloneAndTheFrameEqualsAWholeRaster) {
  g_block_color = Color::rgba8(255, 0, 0);
  g_block_x = 10;
  TestApp::view_fn = panels;
  redraw_now();
  const std::uint64_t whole = std::uint64_t{kWidth} * kHeight;
  EXPECT_EQ(test_hooks::raster_pixels(g()), whole);

  struct Change {
    const char* name;
    void (*apply)();
  };
  const Change changes[] = {
      {"colour", [] { g_block_color = Color::rgba8(0, 200, 0); }},
      {"move", [] { g_block_x = 100; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.apply();
    const auto before = test_hooks::raster_pixels(g());
    runtime.dispatch_model(loop, "m");
    redraw_now();
    const auto drawn = test_hooks::raster_pixels(g()) - before;
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, whole / 2);
    const auto partial = draw_frame();

    test_hooks::forget_raster(g());
    runtime.dispatch_model(loop, "m");
    redraw_now();
    EXPECT_EQ(test_hooks::raster_pixels(g()) - before - drawn, whole);
    const auto full = draw_frame();
    ASSERT_EQ(partial.bytes.size(), full.bytes.size());
    EXPECT_TRUE(partial.bytes == full.bytes);
  }
  // Nothing changed: nothing is rasterised.
  const auto before = test_hooks::raster_pixels(g());
  runtime.dispatch_model(loop, "m");
  redraw_now();
  EXPECT_EQ(test_hooks::raster_pixels(g()), before);
}

// Input between frames lays out at the size the surface has now: after a resize and a
// message, with no frame in between, a click in the grown part of the window lands.
TEST_F(GLFrame, InputBetweenFramesUsesTheResizedSurface) {
  using tavok_compositor::pct;
  TestApp::view_fn = [](const TestApp::Model&) {
    // The bottom-right quarter of the window, whatever its size.
    std::vector<View<Msg>> h;
    h.push_back(View<Msg>{}.absolute(pct(50), pct(50)).size(pct(50), pct(50)).on_click("clic"));
    return View<Msg>{}.size(pct(100), pct(100)).children(std::move(h));
  };
  redraw_now();
  SDL_SetWindowSize(loop.window.get(), 320, 240);
  loop.size = {320, 240};
  runtime.window_event(loop, 1, ev::Resized{320, 240});
  runtime.dispatch_model(loop, "m");
  runtime.window_event(loop, 1, ev::CursorMoved{300, 200});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, true});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(runtime.model->messages, (std::vector<std::string>{"m", "clic"}));
}

TEST_F(GLFrame, HoverPaintsAndRipplesKeepFramesComing) {
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<View<Msg>> h;
    h.push_back(rect(10, 10, 40, 30, Color::rgba8(0, 0, 255))
                    .hover_fill(Color::rgba8(0, 255, 0))
                    .ripple({Color::rgba8(255, 255, 255), 7, std::chrono::milliseconds(200)}));
    return root(std::move(h));
  };
  runtime.state->cursor_x = 20;
  runtime.state->cursor_y = 20;
  redraw_now();
  color(draw_frame(), 45, 35, {0, 255, 0});

  runtime.state->ripples.trigger(7, 5, 5, Color::rgba8(255, 255, 255),
                                 std::chrono::milliseconds(200), loop.current_time);
  runtime.dispatch_model(loop, "m");
  int requests = loop.total_redraws();
  redraw_now();
  EXPECT_TRUE(runtime.state->last_ripples);
  EXPECT_EQ(loop.total_redraws(), requests + 1);
  // The ripple is over: the frame asks for no other, and the next one is re-presented.
  loop.current_time += std::chrono::seconds(1);
  requests = loop.total_redraws();
  redraw_now();
  EXPECT_FALSE(runtime.state->last_ripples);
  EXPECT_EQ(loop.total_redraws(), requests);
  const auto retained = eventloop::perf::RETENIDOS.load();
  redraw_now();
  EXPECT_EQ(eventloop::perf::RETENIDOS.load(), retained + 1);
}

TEST_F(GLFrame, ExitAnimationLeavesAFadingGhost) {
  TestApp::view_fn = [](const TestApp::Model& m) {
    std::vector<View<Msg>> h;
    if (m.messages.empty())
      h.push_back(rect(10, 10, 40, 30, Color::rgba8(255, 0, 0))
                      .animated_inout(5, std::chrono::milliseconds(300)));
    return root(std::move(h));
  };
  redraw_now();
  loop.current_time += std::chrono::seconds(1);
  runtime.dispatch_model(loop, "nada"); // the model changes, the view does not
  runtime.model->messages.clear();
  redraw_now(); // settled, and its picture recorded
  color(draw_frame(), 20, 20, {255, 0, 0});
  EXPECT_FALSE(runtime.state->last_animating);

  // The node leaves: its picture stays as a ghost at full opacity when the exit starts.
  runtime.dispatch_model(loop, "fuera");
  int requests = loop.total_redraws();
  redraw_now();
  color(draw_frame(), 20, 20, {255, 0, 0}, 8);
  EXPECT_TRUE(runtime.state->last_animating);
  EXPECT_EQ(loop.total_redraws(), requests + 1);

  loop.current_time += std::chrono::seconds(1);
  requests = loop.total_redraws();
  redraw_now();
  color(draw_frame(), 20, 20, {0, 0, 0});
  EXPECT_FALSE(runtime.state->last_animating);
  EXPECT_EQ(loop.total_redraws(), requests);
}

TEST_F(GLFrame, AcquireFailuresSkipThenRebuild) {
  redraw_now();
  runtime.dispatch_model(loop, "m");
  const int before = loop.total_redraws();
  std::string output;
  {
    OutputCapture capture;
    test_hooks::script_acquire(g(), std::vector(8, tavok_hal::SurfaceError{Kind::Timeout}));
    for (int i = 0; i < 7; ++i)
      redraw_now();
    EXPECT_EQ(runtime.state->acquire_failures, 7u);
    redraw_now(); // the eighth: rebuild
    output = capture.text();
  }
  EXPECT_NE(output.find("tavok-ui: acquire falló (Timeout), salteo el frame (1/8)\n"
                        "tavok-ui: acquire falló (Timeout), salteo el frame (2/8)\n"
                        "tavok-ui: acquire falló (Timeout), salteo el frame (3/8)\n"
                        "tavok-ui: 8 acquire fallidos seguidos (último: Timeout) → rehago el "
                        "stack GPU\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("tavok-ui: stack GPU reconstruido tras DeviceLost "
                        "(device+surface+renderer+compositores+0 secundaria/s).\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(runtime.state->acquire_failures, 0u);
  EXPECT_FALSE(runtime.state->device_lost);
  EXPECT_FALSE(runtime.state->last_gpu_work);
  EXPECT_EQ(loop.total_redraws(), before + 7 + 1); // seven retries, one after the rebuild

  // The next frame is built in full on the new device.
  const int views = g_views;
  redraw_now();
  EXPECT_EQ(g_views, views + 1);
  color(draw_frame(), 20, 20, {255, 0, 0});

  // A success in between starts the count again; an occluded window drops the frame quietly.
  runtime.dispatch_model(loop, "m");
  test_hooks::script_acquire(g(), std::vector(3, tavok_hal::SurfaceError{Kind::OutOfMemory}));
  for (int i = 0; i < 4; ++i)
    redraw_now();
  EXPECT_EQ(runtime.state->acquire_failures, 0u);
  runtime.dispatch_model(loop, "m");
  const auto occluded = eventloop::perf::OCLUIDOS.load();
  const int requests = loop.total_redraws();
  test_hooks::script_acquire(g(), {tavok_hal::SurfaceError{Kind::Occluded}});
  {
    OutputCapture capture;
    redraw_now();
    EXPECT_EQ(capture.text(), "");
  }
  EXPECT_EQ(eventloop::perf::OCLUIDOS.load(), occluded + 1);
  EXPECT_EQ(loop.total_redraws(), requests);
}

TEST_F(GLFrame, FailedRebuildRetriesOnTheNextFrame) {
  redraw_now();
  test_hooks::script_acquire(g(), {tavok_hal::SurfaceError{Kind::DeviceLost}});
  test_hooks::script_rebuild(g(), {tavok_hal::HalError{tavok_hal::HalError::Kind::NoAdapter}});
  runtime.dispatch_model(loop, "m");
  const int before = loop.total_redraws();
  std::string output;
  {
    OutputCapture capture;
    redraw_now();
    output = capture.text();
  }
  EXPECT_EQ(output, "tavok-ui: rebuild de device tras DeviceLost falló: no GPU adapter "
                    "available; reintento al próximo frame\n");
  EXPECT_TRUE(runtime.state->device_lost);
  EXPECT_EQ(loop.total_redraws(), before + 1);

  // The old surface was released: the next attempt reports the loss and rebuilds for real.
  redraw_now();
  EXPECT_FALSE(runtime.state->device_lost);
  redraw_now();
  color(draw_frame(), 20, 20, {255, 0, 0});
  color(draw_frame(), 100, 100, {0, 0, 0});
}

TEST_F(GLFrame, OverLayerIsCroppedCachedAndComposited) {
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<View<Msg>> h;
    h.push_back(rect(0, 0, kWidth, kHeight, Color::rgba8(0, 0, 255)));
    h.push_back(rect(40, 20, 30, 20, Color::rgba8(0, 255, 0)).over_layer());
    return root(std::move(h));
  };
  redraw_now();
  auto img = draw_frame();
  color(img, 50, 30, {0, 255, 0});
  color(img, 120, 100, {0, 0, 255});
  // Box (32, 12)-(78, 48) snapped to (32, 0)-(96, 64).
  auto over = test_hooks::read_over(g());
  ASSERT_TRUE(over);
  EXPECT_EQ(over->width, 64u);
  EXPECT_EQ(over->height, 64u);
  EXPECT_EQ(test_hooks::over_renders(g()), 1u);
  EXPECT_EQ(runtime.state->last_gpu_work, true);

  // GPU work rules out the fast path; the same over scene is composited without a render.
  redraw_now();
  EXPECT_EQ(test_hooks::over_renders(g()), 1u);
  EXPECT_EQ(test_hooks::rasterizations(g()), 1u); // the main scene too comes from the kept raster
  img = draw_frame();
  color(img, 50, 30, {0, 255, 0});
  color(img, 120, 100, {0, 0, 255});

  // The lost device's scratch texture is released with it; the next frame makes a new one.
  test_hooks::script_acquire(g(), {tavok_hal::SurfaceError{Kind::DeviceLost}});
  {
    OutputCapture capture;
    redraw_now();
  }
  EXPECT_FALSE(test_hooks::read_over(g()));
  redraw_now();
  EXPECT_EQ(test_hooks::over_renders(g()), 2u);
  color(draw_frame(), 50, 30, {0, 255, 0});
  color(draw_frame(), 120, 100, {0, 0, 255});
}

TEST_F(GLFrame, SeparateOverlayLiesAboveGpuPainters) {
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<View<Msg>> h;
    h.push_back(View<Msg>{}
                    .size(pt(kWidth), pt(kHeight))
                    .gpu_paint_with([](const platform::gpu::Device&, const platform::gpu::Queue&,
                                       platform::gpu::CommandEncoder& enc,
                                       const platform::gpu::TextureView& target,
                                       tavok_compositor::PaintRect, std::uint32_t, std::uint32_t) {
                      platform::gpu::RenderPassColorAttachment c{
                          &target, nullptr, platform::gpu::LoadOp::Clear,
                          platform::gpu::StoreOp::Store, platform::gpu::Color{0, 0, 1, 1}};
                      enc.begin_render_pass({"pintor", {c}, std::nullopt}).end();
                    }));
    return root(std::move(h));
  };
  TestApp::overlay_view = [](const TestApp::Model&) {
    std::vector<View<Msg>> h;
    h.push_back(rect(10, 10, 20, 20, Color::rgba8(255, 0, 0)));
    return root(std::move(h));
  };
  redraw_now();
  auto img = draw_frame();
  color(img, 15, 15, {255, 0, 0});
  color(img, 100, 100, {0, 0, 255});
  EXPECT_TRUE(runtime.state->last_overlay);
  EXPECT_TRUE(runtime.state->render_cache->overlay);
}

// What a view puts after a GPU painter's node, over its rectangle (a toast over the map), is
// drawn above what the painter draws, and a click there finds it.
TEST_F(GLFrame, ContentAfterAGpuPainterIsDrawnAboveIt) {
  TestApp::view_fn = [](const TestApp::Model&) {
    std::vector<View<Msg>> h;
    h.push_back(batch_filled(20, 20, 60, 40, Color::rgba8(0, 0, 255)));
    h.push_back(rect(60, 30, 50, 20, Color::rgba8(0, 255, 0)).on_click("toast"));
    return root(std::move(h));
  };
  redraw_now();
  auto img = draw_frame();
  color(img, 30, 30, {0, 0, 255});
  color(img, 65, 35, {0, 255, 0});
  color(img, 100, 35, {0, 255, 0});
  runtime.window_event(loop, 1, ev::CursorMoved{65, 35});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, true});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, false});
  EXPECT_EQ(runtime.model->messages, std::vector<std::string>{"toast"});
  // The frame after the click keeps it above the painter.
  redraw_now();
  color(draw_frame(), 65, 35, {0, 255, 0});
}

// On a software adapter the triangle batch's code is built once the loop is idle after a
// frame, not during bring-up nor while work waits: a first frame that draws with the batch
// builds it itself, and the build after it leaves the next frames as they were.
TEST_F(GLFrame, TheBatchDrawsRightBeforeAndAfterItsLateWarmUp) {
  const bool software =
      platform::gpu::adapter_type(g().hal.device) == platform::gpu::DeviceType::Cpu;
  EXPECT_EQ(g().batch_warm_pending, software);
  (void)runtime.about_to_wait(loop); // idle, but no frame yet
  EXPECT_EQ(g().batch_warm_pending, software);
  Color fill = Color::rgba8(0, 0, 255);
  TestApp::view_fn = [&fill](const TestApp::Model& m) { return painted_block(m, fill); };
  redraw_now();
  auto img = draw_frame();
  color(img, 50, 40, {0, 0, 255});
  color(img, 10, 10, {255, 0, 0});
  color(img, 135, 15, {255, 0, 0});
  EXPECT_EQ(g().batch_warm_pending, software);
  loop.waiting = true;
  (void)runtime.about_to_wait(loop);
  EXPECT_EQ(g().batch_warm_pending, software);
  loop.waiting = false;
  (void)runtime.about_to_wait(loop);
  EXPECT_FALSE(g().batch_warm_pending);
  fill = Color::rgba8(255, 255, 0);
  runtime.dispatch_model(loop, "otro");
  redraw_now();
  img = draw_frame();
  color(img, 135, 15, {0, 255, 0});
  color(img, 50, 40, {255, 255, 0});
  color(img, 10, 10, {255, 0, 0});
  color(img, 100, 100, {255, 0, 0});
}

// A GPU painter on the next device (a window made again, or the stack rebuilt after a lost
// device) shows each frame's own colour; the device before, with the batch's pipelines its
// graphics kept, is gone with them.
TEST_F(GLFrame, APainterOnTheNextDeviceDrawsEachFramesColour) {
  Color fill = Color::rgba8(0, 0, 255);
  TestApp::view_fn = [&fill](const TestApp::Model& m) { return painted_block(m, fill); };
  const auto frames_show_their_colour = [&] {
    for (const Color next :
         {Color::rgba8(255, 255, 0), Color::rgba8(0, 255, 255), Color::rgba8(0, 0, 255)}) {
      fill = next;
      runtime.dispatch_model(loop, "otro");
      redraw_now();
      const auto img = draw_frame();
      color(img, 50, 40,
            {int(std::lround(fill.r * 255)), int(std::lround(fill.g * 255)),
             int(std::lround(fill.b * 255))});
      color(img, 10, 10, {255, 0, 0});
    }
  };
  redraw_now();
  color(draw_frame(), 50, 40, {0, 0, 255});

  {
    SCOPED_TRACE("a window made again");
    const auto devices = platform::gpu::testing::live_devices();
    runtime.suspended(loop);
    EXPECT_EQ(platform::gpu::testing::live_devices(), devices - 1);
    runtime.resumed(loop); // a new window: the one before is destroyed
    ASSERT_TRUE(runtime.state->graphics);
    frames_show_their_colour();
  }
  {
    SCOPED_TRACE("after a device rebuild");
    const auto devices = platform::gpu::testing::live_devices();
    OutputCapture capture;
    test_hooks::script_acquire(g(), std::vector(8, tavok_hal::SurfaceError{Kind::Timeout}));
    for (int i = 0; i < 8; ++i)
      redraw_now();
    EXPECT_NE(capture.text().find("stack GPU reconstruido"), std::string::npos);
    EXPECT_EQ(platform::gpu::testing::live_devices(), devices);
    frames_show_their_colour();
  }
}

// Under TAVOK_PERF a mark asked for while a frame is built is written once, after that frame
// is presented; a second ask for the same mark writes nothing.
[[noreturn]] void marks_of_two_frames(R& runtime, GLLoop& loop) {
  setenv("TAVOK_PERF", "60", 1);
  std::string output;
  {
    OutputCapture capture;
    perf_mark_run();
    TestApp::view_fn = [](const TestApp::Model& m) {
      perf_mark_at_present("mark");
      return red_block(m);
    };
    runtime.window_event(loop, 1, ev::RedrawRequested{});
    std::fprintf(stdout, "entre cuadros\n");
    std::fflush(stdout);
    runtime.dispatch_model(loop, "otro");
    runtime.window_event(loop, 1, ev::RedrawRequested{});
    output = capture.text();
  }
  std::fprintf(stderr, "%s", output.c_str());
  std::exit(0);
}

TEST_F(GLFrame, PerfMarkIsWrittenOnceAfterItsFrameIsPresented) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(marks_of_two_frames(runtime, loop), ::testing::ExitedWithCode(0),
              "^\\[tavok-perf\\] run steady_us=[0-9]+\n"
              "\\[tavok-perf\\] mark steady_us=[0-9]+ from-run_ms=[0-9]+\\.[0-9]\n"
              "entre cuadros\n$");
}

TEST_F(GLFrame, ColourFilterRunsOverTheRenderedNode) {
  TestApp::view_fn = [](const TestApp::Model&) {
    // Red becomes green: output green takes the input's red.
    std::array<float, 20> m{};
    m[5] = 1;
    m[12] = 1;
    m[18] = 1;
    std::vector<View<Msg>> h;
    h.push_back(rect(10, 10, 40, 30, Color::rgba8(255, 0, 0))
                    .filters({tavok_compositor::ColorMatrixFilter{m}}));
    h.push_back(rect(80, 10, 40, 30, Color::rgba8(255, 0, 0)));
    return root(std::move(h));
  };
  redraw_now();
  auto img = draw_frame();
  color(img, 20, 20, {0, 255, 0});
  color(img, 90, 20, {255, 0, 0});
  EXPECT_EQ(runtime.state->last_gpu_work, true);
}

TEST_F(GLFrame, DragGhostFollowsThePointer) {
  TestApp::view_fn = [](const TestApp::Model&) { return root({}); };
  runtime.state->cursor_x = 20;
  runtime.state->cursor_y = 20;
  runtime.state->drag =
      eventloop::DragState{.carga = std::make_shared<const tavok_compositor::CargaArrastre>(
                               tavok_compositor::CargaArrastre{"ab", {"/a", "/b"}})};
  redraw_now();
  auto img = draw_frame();
  // The box sits at (34, 34), 26 high: its dark fill just inside the left border.
  color(img, 37, 47, {22, 22, 26}, 4);
  color(img, 30, 47, {0, 0, 0});
  // The badge's blue somewhere on the box's middle row.
  bool blue = false;
  for (std::uint32_t x = 40; x < 34 + 64 + 40 && x < img.width; ++x) {
    const auto* p = img.at(x, 47);
    blue |= p[2] > 200 && p[0] < 120;
  }
  EXPECT_TRUE(blue);
  // A drag rules out the fast path: each frame rebuilds the ghost.
  const int views = g_views;
  redraw_now();
  EXPECT_EQ(g_views, views);
  EXPECT_EQ(runtime.state->last_gpu_work, false);
}

} // namespace
} // namespace tavok_ui
