#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "tavok_raster/gpu.h"
#include "tavok_raster/gpu_atlas.h"
#include "tavok_raster/gpu_composite.h"
#include <platform/gpu/testing.h>
#include <tavok_testing/gpu.h>

using namespace tavok_testing;
using namespace tavok_raster::gpu;
using tavok_raster::gpu_atlas::AtlasTextura;

namespace {

constexpr Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

struct BatchFixture : ::testing::Test {
  tavok_hal::Hal hal = make_hal();
  std::shared_ptr<const GpuPipelines> pipes;
  void SetUp() override {
    ASSERT_TRUE(hal.device);
    pipes = pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm);
  }
  // Flushes onto a target first cleared white and reads it back.
  g::Image run(GpuBatch&& batch, std::uint32_t w = 100, std::uint32_t h = 100) {
    auto target = make_target(hal.device, w, h);
    auto view = target.create_view();
    auto enc = hal.device.create_command_encoder();
    {
      auto pass = enc.begin_render_pass(
          {"clear", {{&view, nullptr, g::LoadOp::Clear, g::StoreOp::Store, {1, 1, 1, 1}}}});
      pass.end();
    }
    flush(std::move(batch), hal.device, hal.queue, enc, view, float(w), float(h), {});
    hal.queue.submit(enc.finish());
    auto img = g::read_texture(hal.device, hal.queue, target);
    EXPECT_TRUE(img.has_value());
    return img ? *img : g::Image{};
  }
};

} // namespace

TEST(Chunking, RecordsPerChunkNeverSplitATriangle) {
  EXPECT_EQ(units_per_chunk(24, 100, 3), 3u);
  EXPECT_EQ(units_per_chunk(36, 100, 1), 2u);
  EXPECT_EQ(units_per_chunk(48, 10, 1), 1u); // at least one group
  EXPECT_EQ(units_per_chunk(24, 10, 3), 3u);
  EXPECT_EQ(units_per_chunk(0, 5, 0), 5u);
  EXPECT_EQ(units_per_chunk(1, ~0ull, 1), 4294967295u);
}

TEST(ScratchRect, EvenCornerAndClipping) {
  EXPECT_EQ(scratch_rect(100, 100, std::nullopt), (ScratchRect{0, 0, 100, 100}));
  EXPECT_EQ(scratch_rect(100, 100, DirtyRect{5, 7, 10, 10}), (ScratchRect{4, 6, 11, 11}));
  EXPECT_EQ(scratch_rect(100, 100, DirtyRect{120, 0, 10, 10}), std::nullopt);
  EXPECT_EQ(scratch_rect(100, 100, DirtyRect{10, 10, 0, 5}), std::nullopt);
  EXPECT_EQ(scratch_rect(100, 100, DirtyRect{95, 95, 50, 50}), (ScratchRect{94, 94, 6, 6}));
  EXPECT_EQ(target_extent(0.4f), 1u);
  EXPECT_EQ(target_extent(-5), 1u);
  EXPECT_EQ(target_extent(99.6f), 100u);
}

TEST(BatchRecords, SizesAndHelpers) {
  GpuBatch b(nullptr);
  b.add_tri(0, 0, 1, 0, 0, 1, kRed, kRed, kRed);
  b.line_width = 3;
  b.add_line(0, 0, 1, 1, kRed);
  Point2 one[] = {{0, 0}};
  Point2 four[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  b.add_polyline(one, kRed);
  b.add_polyline(four, kRed);
  b.add_rect(0, 0, 1, 1, kRed);
  b.add_disc(0, 0, 1, kRed);
  b.add_ring(0, 0, 1, -2, kRed);
  b.add_ring(0, 0, 1, std::nanf(""), kRed);
  b.add_glyph(0, 0, 1, 1, 0, 0, 1, 1, kRed);
  EXPECT_EQ(b.triangles.size(), 3 * 24u);
  EXPECT_EQ(b.n_lines, 4u);
  EXPECT_EQ(b.lines.size(), 4 * 36u);
  float width;
  std::memcpy(&width, b.lines.data() + 32, 4);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(b.rects.size(), 32u);
  EXPECT_EQ(b.discs.size(), 3 * 32u);
  float stroke;
  std::memcpy(&stroke, b.discs.data() + 32 + 12, 4);
  EXPECT_EQ(stroke, 0);
  std::memcpy(&stroke, b.discs.data() + 64 + 12, 4);
  EXPECT_EQ(stroke, 0);
  EXPECT_EQ(b.quads.size(), 48u);
  b.max_buffer_bytes(0);
  EXPECT_EQ(b.max_buffer_bytes_cap, 1u);
}

TEST_F(BatchFixture, DrawsEveryKindInOrderOverTheTarget) {
  GpuBatch b(pipes);
  b.add_rect(10, 10, 30, 30, kRed);
  b.add_tri(20, 20, 60, 20, 20, 60, kGreen, kGreen, kGreen); // over the rectangle
  b.add_disc(75, 75, 15, kBlue);
  b.add_ring(75, 25, 15, 4, kBlue);
  b.line_width = 4;
  b.add_line(0, 90, 50, 90, Color{0, 0, 0, 1});
  auto img = run(std::move(b));
  EXPECT_TRUE(near(px(img, 12, 12), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 25, 25), {0, 255, 0, 255})); // triangles after rectangles
  EXPECT_TRUE(near(px(img, 75, 75), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(img, 75, 25), {255, 255, 255, 255})); // the ring's hole
  EXPECT_TRUE(near(px(img, 75 + 13, 25), {0, 0, 255, 255}, 40));
  EXPECT_TRUE(near(px(img, 25, 90), {0, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 5, 5), {255, 255, 255, 255}));
  // Anti-aliased disc edge: partly covered.
  auto edge = px(img, 75, 60);
  EXPECT_GT(edge.r, 10);
  EXPECT_LT(edge.r, 245);
}

TEST_F(BatchFixture, SmallBuffersDrawTheSameAsOne) {
  auto draw = [&](std::optional<std::uint64_t> cap) {
    GpuBatch b(pipes);
    if (cap)
      b.max_buffer_bytes(*cap);
    for (int i = 0; i < 10; ++i) {
      float x = float(i * 10);
      b.add_tri(x, 0, x + 10, 0, x, 50, kRed, kGreen, kBlue);
    }
    return run(std::move(b));
  };
  auto one = draw(std::nullopt);
  auto many = draw(100);
  EXPECT_EQ(one.bytes, many.bytes);
  auto chunks =
      chunked_buffers(hal.device, hal.queue, "t", std::vector<std::byte>(10 * 3 * 24), 24, 3, 100);
  ASSERT_EQ(chunks.size(), 10u);
  EXPECT_EQ(chunks[0].size, 72u);
  EXPECT_EQ(chunks[0].records, 3u);
  EXPECT_TRUE(chunked_buffers(hal.device, hal.queue, "t", {}, 24, 3, 100).empty());
}

// Buffers and targets go from one flush to the next, but never inside one submit: two
// batches recorded into one encoder each keep their own vertices and scratch picture, and a
// later frame draws its own batch, not what the recycled buffer held before.
TEST_F(BatchFixture, FlushesOfOneSubmitNeverShareRecycledResources) {
  const auto frame = [&](Color left_colour, Color right_colour) {
    auto left = make_target(hal.device, 40, 40), right = make_target(hal.device, 40, 40);
    auto left_view = left.create_view(), right_view = right.create_view();
    auto enc = hal.device.create_command_encoder();
    for (auto [view, colour] : {std::pair{&left_view, left_colour}, {&right_view, right_colour}}) {
      GpuBatch b(pipes);
      b.add_tri(0, 0, 40, 0, 0, 40, colour, colour, colour);
      b.add_tri(40, 0, 40, 40, 0, 40, colour, colour, colour);
      flush(std::move(b), hal.device, hal.queue, enc, *view, 40, 40, {g::Color{1, 1, 1, 1}});
    }
    hal.queue.submit(enc.finish());
    return std::pair{g::read_texture(hal.device, hal.queue, left),
                     g::read_texture(hal.device, hal.queue, right)};
  };
  for (auto [a, b] : {std::pair{kRed, kGreen}, {kBlue, kRed}, {kGreen, kBlue}}) {
    auto [left, right] = frame(a, b);
    ASSERT_TRUE(left && right);
    const auto rgba = [](Color c) {
      return Px{std::uint8_t(c.r * 255), std::uint8_t(c.g * 255), std::uint8_t(c.b * 255), 255};
    };
    EXPECT_TRUE(near(px(*left, 20, 20), rgba(a)));
    EXPECT_TRUE(near(px(*right, 20, 20), rgba(b)));
  }
}

TEST_F(BatchFixture, DirtyRectangleLimitsDrawingAndCompositing) {
  GpuBatch b(pipes);
  b.add_rect(0, 0, 100, 100, kRed);
  b.dirty = DirtyRect{5, 7, 10, 10};
  auto img = run(std::move(b));
  EXPECT_TRUE(near(px(img, 4, 6), {255, 0, 0, 255})); // the even corner
  EXPECT_TRUE(near(px(img, 14, 16), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 15, 17), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 3, 6), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 50, 50), {255, 255, 255, 255}));

  GpuBatch outside(pipes);
  outside.add_rect(0, 0, 100, 100, kRed);
  outside.dirty = DirtyRect{120, 0, 10, 10};
  auto untouched = run(std::move(outside));
  EXPECT_TRUE(near(px(untouched, 50, 50), {255, 255, 255, 255}));
}

// A 20 × 20 texture, red on its left half and blue on its right, drawn 1:1 at (10, 30) over a
// white target: only inside the clip, the rest of the target kept.
TEST_F(BatchFixture, CompositedTextureLandsOneToOneInsideItsClip) {
  auto source = make_target(hal.device, 20, 20);
  std::vector<std::uint8_t> halves(20 * 20 * 4);
  for (std::size_t i = 0; i < 20 * 20; ++i) {
    const bool left = i % 20 < 10;
    halves[4 * i] = left ? 255 : 0;
    halves[4 * i + 2] = left ? 0 : 255;
    halves[4 * i + 3] = 255;
  }
  hal.queue.write_texture({&source}, std::as_bytes(std::span(halves)), {0, 20 * 4, 20},
                          {20, 20, 1});
  const auto source_view = source.create_view();
  const auto composite = [&](DirtyRect clip) {
    auto target = make_target(hal.device, 100, 100);
    auto view = target.create_view();
    clear(hal, view, {1, 1, 1, 1});
    auto enc = hal.device.create_command_encoder();
    composite_texture(*pipes, hal.device, hal.queue, enc, view, 100, 100, source_view, 10, 30, 20,
                      20, clip);
    hal.queue.submit(enc.finish());
    auto img = g::read_texture(hal.device, hal.queue, target);
    EXPECT_TRUE(img.has_value());
    return img ? *img : g::Image{};
  };
  const Px red{255, 0, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
  const struct {
    const char* name;
    DirtyRect clip;
    Px left, right, outside;
  } cases[] = {
      {"the whole target", {0, 0, 100, 100}, red, blue, white},
      {"the left part only", {0, 0, 20, 100}, red, white, white},
      {"a clip reaching past the target", {15, 0, 500, 500}, white, blue, white},
      {"a clip outside the target", {120, 0, 10, 10}, white, white, white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto img = composite(c.clip);
    EXPECT_TRUE(near(px(img, 12, 35), c.left));    // source (2, 5)
    EXPECT_TRUE(near(px(img, 27, 45), c.right));   // source (17, 15)
    EXPECT_TRUE(near(px(img, 12, 55), c.outside)); // below the source
    EXPECT_TRUE(near(px(img, 5, 35), white));      // left of it
  }
}

TEST_F(BatchFixture, TrianglesReachingFarPastTheScratchAreCutAtItsEdges) {
  // The pass draws into a viewport larger than its scratch target: what lies past the
  // target's edges, near them or thousands of pixels away, must still be cut there.
  GpuBatch b(pipes);
  b.dirty = DirtyRect{20, 20, 40, 40};
  b.add_tri(-5000, 22, 5000, 22, -5000, 30, kBlue, kBlue, kBlue); // a sliver across everything
  b.add_tri(0, 40, 70, 40, 0, 110, kRed, kRed, kRed);             // x + y = 110 crosses the rect
  b.add_tri(70, 0, 90, 0, 80, 100, kGreen, kGreen, kGreen);       // wholly right of the rect
  auto img = run(std::move(b));
  EXPECT_TRUE(near(px(img, 25, 25), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(img, 59, 24), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(img, 19, 24), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 61, 24), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 40, 50), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 59, 59), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 30, 59), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(img, 30, 61), {255, 255, 255, 255}));
  EXPECT_TRUE(near(px(img, 80, 50), {255, 255, 255, 255}));
}

TEST_F(BatchFixture, GlyphQuadsNeedAnAtlasAndTakeItsCoverage) {
  GpuBatch without(pipes);
  without.add_glyph(0, 0, 100, 100, 0, 0, 1, 1, kBlue);
  auto img = run(std::move(without));
  EXPECT_TRUE(near(px(img, 50, 50), {255, 255, 255, 255}));

  auto atlas = AtlasTextura::create(hal.device, *pipes, 4);
  // Left half full coverage, right half none.
  std::vector<std::uint8_t> cov = {255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0};
  EXPECT_TRUE(atlas.subir(hal.queue, cov, 0, 0, 4, 4));
  EXPECT_FALSE(atlas.subir(hal.queue, std::span(cov).first(15), 0, 0, 4, 4));
  EXPECT_TRUE(atlas.subir(hal.queue, cov, 9, 0, 4, 4)); // outside: nothing happens
  GpuBatch with(pipes);
  with.set_atlas(atlas);
  with.add_glyph(0, 0, 100, 100, 0, 0, 1, 1, kBlue);
  auto drawn = run(std::move(with));
  EXPECT_TRUE(near(px(drawn, 20, 50), {0, 0, 255, 255}));
  EXPECT_TRUE(near(px(drawn, 80, 50), {255, 255, 255, 255}));
}

TEST_F(BatchFixture, PipelinesAreRebuiltForANewDevice) {
  auto again = pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm);
  EXPECT_EQ(again.get(), pipes.get());
  auto other = make_hal();
  ASSERT_TRUE(other.device);
  auto rebuilt = pipelines_for(other.device, g::TextureFormat::Rgba8Unorm);
  EXPECT_NE(rebuilt.get(), pipes.get());
  EXPECT_TRUE(rebuilt->belongs_to(other.device));
  EXPECT_FALSE(rebuilt->belongs_to(hal.device));
}

// Shared while held, and kept by nothing else: once their last holder lets go, the device
// they drew with goes with them, its compile thread joined, long before the process's exit
// (whose teardown of the driver's state a compile still under way would run into).
TEST(BatchPipelines, GoWithTheirLastHolderAndTakeTheirDevice) {
  const auto devices = g::testing::live_devices();
  {
    auto hal = make_hal();
    ASSERT_TRUE(hal.device);
    auto held = pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm);
    EXPECT_EQ(pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm), held);
    auto other_format = pipelines_for(hal.device, g::TextureFormat::Bgra8Unorm);
    EXPECT_NE(other_format, held);
    EXPECT_EQ(pipelines_for(hal.device, g::TextureFormat::Bgra8Unorm), other_format);
    struct Kept {
      int value = 0;
    };
    held->state<Kept>().value = 7;
    EXPECT_EQ(pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm)->state<Kept>().value, 7);
    EXPECT_EQ(other_format->state<Kept>().value, 0);
    // Let go while the compile thread may still be building them.
    const std::weak_ptr<const GpuPipelines> watched = held;
    held.reset();
    other_format.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(g::testing::live_devices(), devices + 1);
  }
  EXPECT_EQ(g::testing::live_devices(), devices);
}

TEST_F(BatchFixture, PipelinesOfAnotherDeviceDrawNothing) {
  auto other = make_hal();
  ASSERT_TRUE(other.device);
  auto foreign = std::make_shared<const GpuPipelines>(
      GpuPipelines::create(other.device, g::TextureFormat::Rgba8Unorm));
  GpuBatch b(foreign);
  b.add_rect(0, 0, 100, 100, kRed);
  auto img = run(std::move(b));
  EXPECT_TRUE(near(px(img, 50, 50), {255, 255, 255, 255}));
}

namespace {

tavok_hal::Window open_window() {
  return tavok_hal::Window(
      SDL_CreateWindow("batch", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
      SDL_DestroyWindow);
}

// One frame of a painter: its batch fills the target with `colour`, then the target is read.
g::Image paint_frame(const tavok_hal::Hal& hal, const g::Texture& target, Color colour) {
  GpuBatch batch(pipelines_for(hal.device, g::TextureFormat::Rgba8Unorm));
  batch.add_rect(0, 0, 40, 40, colour);
  auto view = target.create_view();
  auto encoder = hal.device.create_command_encoder();
  flush(std::move(batch), hal.device, hal.queue, encoder, view, 40, 40, {g::Color{1, 1, 1, 1}});
  hal.queue.submit(encoder.finish());
  auto image = g::read_texture(hal.device, hal.queue, target);
  EXPECT_TRUE(image.has_value());
  return image ? *image : g::Image{};
}

} // namespace

// Pipelines of the device that drew before (a window's that closed, or a headless one) are
// still held when the next window's device first asks for its own, and let go while that
// device draws; its frames show each their own colour.
TEST(BatchOnSeveralDevices, TheNextWindowsDeviceDrawsEachFramesColour) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  for (const bool first_windowed : {true, false}) {
    SCOPED_TRACE(first_windowed ? "after a window's device" : "after a headless device");
    std::shared_ptr<const GpuPipelines> earlier;
    {
      tavok_hal::Window window;
      std::optional<tavok_hal::Hal> hal;
      if (first_windowed) {
        window = open_window();
        ASSERT_TRUE(window) << SDL_GetError();
        if (auto made = tavok_hal::Hal::new_con_display(window))
          hal = std::move(*made);
      } else {
        hal = make_hal();
      }
      ASSERT_TRUE(hal && hal->device);
      earlier = pipelines_for(hal->device, g::TextureFormat::Rgba8Unorm);
      auto target = make_target(hal->device, 40, 40);
      EXPECT_TRUE(near(px(paint_frame(*hal, target, kRed), 20, 20), {255, 0, 0, 255}));
    }
    auto window = open_window();
    ASSERT_TRUE(window) << SDL_GetError();
    auto hal = tavok_hal::Hal::new_con_display(window);
    ASSERT_TRUE(hal.has_value());
    // Made before the batch's pipelines are asked for, as a window's surface textures are.
    const g::Texture surface[] = {make_target(hal->device, 40, 40),
                                  make_target(hal->device, 40, 40)};
    auto target = make_target(hal->device, 40, 40);
    const auto pipelines = pipelines_for(hal->device, g::TextureFormat::Rgba8Unorm);
    earlier.reset();
    const std::pair<Color, Px> frames[] = {
        {kGreen, {0, 255, 0, 255}}, {kBlue, {0, 0, 255, 255}}, {kRed, {255, 0, 0, 255}}};
    for (const auto& [colour, shown] : frames)
      EXPECT_TRUE(near(px(paint_frame(*hal, target, colour), 20, 20), shown));
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
