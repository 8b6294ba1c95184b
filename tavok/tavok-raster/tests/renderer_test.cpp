/*
 * GPU tests of Renderer on the headless context from make_hal. They check the adapter notice that
 * Renderer::create prints to standard output, pixels read back from a render target, the kinds and
 * text of RasterError, and how the renderer tracks images across successive frames drawn to one
 * view.
 */
#include <gtest/gtest.h>

#include <tavok_testing/gpu.h>
#include "tavok_raster/renderer.h"

using namespace tavok_testing;
using namespace tavok_raster;
using namespace platform::vector;

TEST(Renderer, AnnouncesTheAdapterAndRendersIntoTheView) {
  auto hal = make_hal();
  ASSERT_TRUE(hal.device);
  ::testing::internal::CaptureStdout();
  auto renderer = Renderer::create(hal);
  std::string notice = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(renderer.has_value()) << renderer.error().display();
  EXPECT_EQ(notice.rfind(std::string("tavok-raster: ") + kRendererLabel + " sobre Gl · ", 0), 0u)
      << notice;
  EXPECT_NE(notice.find(" (Cpu)\n"), std::string::npos) << notice;

  auto target = make_target(hal.device, 64, 48);
  Scene s;
  s.fill(Fill::NonZero, Affine{}, Color{1, 0, 0, 1}, std::nullopt,
         platform::geom::Rect{0, 0, 32, 48});
  s.fill(Fill::NonZero, Affine{}, Color{0, 0, 1, 0.5f}, std::nullopt,
         platform::geom::Rect{32, 0, 64, 24});
  auto view = target.create_view();
  // The clear colour is opaque green, so any pixel that no fill covers reads (0,255,0,255).
  ASSERT_TRUE(renderer->render_to_view(hal, s, view, 64, 48, {0, 1, 0, 1}).has_value());
  auto img = g::read_texture(hal.device, hal.queue, target);
  ASSERT_TRUE(img.has_value()) << img.error();
  EXPECT_TRUE(near(px(*img, 5, 5), {255, 0, 0, 255}));
  EXPECT_TRUE(near(px(*img, 40, 40), {0, 255, 0, 255}));   // base colour
  // Half-alpha blue over green gives 0.5·255 ≈ 127.5 for both green and blue, so 128 and 127 pass
  // within near's default tolerance of 3.
  EXPECT_TRUE(near(px(*img, 40, 10), {0, 128, 127, 255})); // blue at half over green
  // The bottom-right corner lies right of the red fill and below the blue one, which spans y from
  // 0 to 24, so only the clear colour shows there.
  EXPECT_TRUE(near(px(*img, 63, 47), {0, 255, 0, 255}));
}

TEST(Renderer, ErrorsCarryTheRendererMessage) {
  RasterError init{RasterError::Kind::Init, "boom"};
  RasterError render{RasterError::Kind::Render, "bad"};
  EXPECT_EQ(init.display(), "cairo init: boom");
  EXPECT_EQ(render.debug(), "Render(\"bad\")");
  auto hal = make_hal();
  ASSERT_TRUE(hal.device);
  auto renderer = Renderer::create(hal);
  ASSERT_TRUE(renderer.has_value());
  auto target = make_target(hal.device, 4, 4);
  // A width of 0 on a 4-by-4 target must fail with a Render error instead of drawing.
  auto r = renderer->render_to_view(hal, Scene{}, target.create_view(), 0, 4, {});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().kind, RasterError::Kind::Render);
  // A lost device cannot get a renderer; the notice is written first.
  hal.device.destroy();
  ::testing::internal::CaptureStdout();
  // Creation must fail with Kind::Init, yet the captured text still holds the adapter prefix.
  auto lost = Renderer::create(hal);
  std::string notice = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(lost.has_value());
  EXPECT_EQ(lost.error().kind, RasterError::Kind::Init);
  EXPECT_NE(notice.find("tavok-raster: "), std::string::npos);
}

TEST(Renderer, ImagesAreMarkedDirtyOncePerAppearance) {
  auto hal = make_hal();
  ASSERT_TRUE(hal.device);
  auto renderer = Renderer::create(hal);
  ASSERT_TRUE(renderer.has_value());
  auto target = make_target(hal.device, 8, 8);
  auto view = target.create_view();
  Image img = Image::rgba8(std::vector<std::uint8_t>(16, 200), 2, 2);
  Scene with_image;
  with_image.draw_image(img, Affine{});
  auto draw = [&](const Scene& s) {
    ASSERT_TRUE(renderer->render_to_view(hal, s, view, 8, 8, {}).has_value());
  };
  draw(with_image);
  // The second frame shows the same image, so the dirty count stays at 1.
  draw(with_image);
  EXPECT_EQ(renderer->images_marked_dirty(), 1u);
  draw(Scene{}); // no patches at all: the list is emptied
  EXPECT_TRUE(renderer->seen_images().empty());
  // After a frame without it, the image counts as new again, raising the count to 2.
  draw(with_image);
  EXPECT_EQ(renderer->images_marked_dirty(), 2u);
}

TEST(Renderer, SeenImagesStayBoundedWhileTextIsOnScreen) {
  auto hal = make_hal();
  ASSERT_TRUE(hal.device);
  auto renderer = Renderer::create(hal);
  ASSERT_TRUE(renderer.has_value());
  auto target = make_target(hal.device, 8, 8);
  auto view = target.create_view();
  Font font{Blob(std::vector<std::uint8_t>{0}), 0};
  Glyph glyph[] = {{1, 0, 4}};
  for (int frame = 0; frame < 50; ++frame) {
    Scene s;
    s.draw_glyphs(font).draw(Fill::NonZero, glyph); // a glyph-run patch in every frame
    // A new Image every frame, so each of the 50 frames marks one image dirty, while the seen list
    // and the rasterizer's image cache must never exceed one entry.
    s.draw_image(Image::rgba8(std::vector<std::uint8_t>(16, 9), 2, 2), Affine{});
    ASSERT_TRUE(renderer->render_to_view(hal, s, view, 8, 8, {}).has_value());
    EXPECT_LE(renderer->seen_images().size(), 1u);
  }
  EXPECT_EQ(renderer->images_marked_dirty(), 50u);
  EXPECT_LE(renderer->rasterizer().cached_images(), 1u);
}
