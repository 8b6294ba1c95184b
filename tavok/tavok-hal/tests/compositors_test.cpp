// The compositors on real GL with no display, checked by reading the target back.
#include <tavok_hal/compositors.h>

#include <platform/gpu/readback.h>

#include "../src/steps.h"
#include "common.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace tavok_hal {
namespace {

using test_support::Environment;
using F = gpu::TextureFormat;

// Four bytes in R, G, B, A order, the layout of an Rgba8Unorm texel, so a value can be memcpy'd
// straight into upload bytes; the defaulted == lets EXPECT_EQ compare whole pixels.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Each test gets its own surfaceless context; SetUp asserts the bring-up, so a test never runs on
// a default-constructed `hal`.
class CompositorTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto made = test_support::hal_without_window();
    ASSERT_TRUE(made) << made.error().display();
    hal = *made;
  }

  // Makes a w × h Rgba8Unorm texture that can be sampled, rendered to, copied from and written,
  // filled row-major from `color(x, y)`.
  gpu::Texture texture_before(std::uint32_t w, std::uint32_t h,
                       const std::function<Rgba(std::uint32_t, std::uint32_t)>& color) {
    auto t = hal.device.create_texture(
        {"t",
         {w, h, 1},
         1,
         1,
         gpu::TextureDimension::D2,
         F::Rgba8Unorm,
         gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment |
             gpu::TextureUsage::CopySrc | gpu::TextureUsage::CopyDst});
    // Widening to size_t before multiplying keeps w * h * 4 from wrapping in 32 bits; an 8 × 8
    // texture needs 256 bytes.
    std::vector<std::uint8_t> bytes(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const auto c = color(x, y);
        // Texel (x, y) starts at (y * w + x) * 4: x = 3, y = 1 in a width of 8 gives byte 44.
        std::memcpy(&bytes[(std::size_t{y} * w + x) * 4], &c, 4);
      }
    }
    // Offset 0, w * 4 bytes per row and h rows per image describe the tightly packed buffer
    // exactly, with no row padding.
    hal.queue.write_texture({&t}, std::as_bytes(std::span(bytes)), {0, w * 4, h}, {w, h, 1});
    return t;
  }
  gpu::Image read_back(const gpu::Texture& t) {
    // A failed read is recorded as a test failure and an empty Image is returned, so the test
    // continues to its remaining checks.
    auto image = gpu::read_texture(hal.device, hal.queue, t);
    EXPECT_TRUE(image) << image.error();
    return image.value_or(gpu::Image{});
  }
  static Rgba pixel_at(const gpu::Image& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
  }
  // Everything recorded on the encoder runs in one submission, which is what lets several draws
  // share a frame.
  void submit_frame(gpu::CommandEncoder& encoder) { hal.queue.submit(encoder.finish()); }

  Hal hal;
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// clip_rect clamps to a 100 × 100 target, and both edges round down: 10.7 → 10 and 10.7 + 5.9 =
// 16.6 → 16. A start past the edge keeps x0 = 200 above x1 = 100, which counts as empty.
// blur_radius fits three sigma rounded up, capped at 32: 1 → 3, 0.5 → 1.5 → 2, 20 → 60 → 32.
TEST(CompositorGeometry, ClippingAndRadius) {
  struct Case {
    float x, y, w, h;
    ClippedRect expected;
  };
  const Case cases[] = {
      {-5, 2, 10, 3, {0, 2, 5, 5}},
      {90, 95, 50, 50, {90, 95, 100, 100}},
      {10.7f, 0.2f, 5.9f, 1.9f, {10, 0, 16, 2}},
      {200, 0, 10, 10, {200, 0, 100, 10}}, // starts past the edge: empty
      {NAN, 0, 10, 10, {0, 0, 100, 10}},   // NaN falls out of min and max
  };
  for (const auto& c : cases) {
    const auto r = clip_rect(c.x, c.y, c.w, c.h, 100, 100);
    EXPECT_EQ(r.x0, c.expected.x0);
    EXPECT_EQ(r.y0, c.expected.y0);
    EXPECT_EQ(r.x1, c.expected.x1);
    EXPECT_EQ(r.y1, c.expected.y1);
  }
  EXPECT_TRUE(clip_rect(200, 0, 10, 10, 100, 100).empty());
  EXPECT_EQ(blur_radius(20.0f), 32u);
  EXPECT_EQ(blur_radius(1.0f), 3u);
  EXPECT_EQ(blur_radius(0.5f), 2u);
}

// Unsetting the blend variable gives the default mode. A rectangle (0, 0, 8, 8) on an 8 × 8 target
// must give the same bytes as a plain composite.
TEST_F(CompositorTest, OverlayRectCoveringTheTargetDrawsLikeComposite) {
  Environment env("TAVOK_OVERLAY_BLEND", nullptr);
  auto overlay = OverlayCompositor::create(hal.device);
  auto source = texture_before(8, 8, [](auto x, auto y) {
    return Rgba{static_cast<std::uint8_t>(x * 30), static_cast<std::uint8_t>(y * 30), 0, 255};
  });
  auto a = texture_before(8, 8, [](auto, auto) { return kBlack; });
  auto b = texture_before(8, 8, [](auto, auto) { return kBlack; });
  auto vf = source.create_view(), va = a.create_view(), vb = b.create_view();
  auto encoder = hal.device.create_command_encoder();
  overlay.composite(hal.device, hal.queue, encoder, va, vf);
  overlay.composite_rect(hal.device, hal.queue, encoder, vb, vf, 0, 0, 8, 8, 8, 8);
  submit_frame(encoder);
  const auto ia = read_back(a), ib = read_back(b);
  EXPECT_EQ(ia.bytes, ib.bytes);
  // Source red is x * 30, so x = 7 gives 210; finding it in row 0 shows there is no vertical flip.
  EXPECT_EQ(pixel_at(ia, 7, 0), (Rgba{210, 0, 0, 255})); // texture (0, 0) lands top-left
  EXPECT_EQ(pixel_at(ia, 0, 7), (Rgba{0, 210, 0, 255}));
}

// Target size 0 × 0 is treated as 1 × 1, so a 1 × 1 rectangle stretches the white texel over all
// 16 pixels.
TEST_F(CompositorTest, OverlayTargetSizeZeroCountsAsOne) {
  auto overlay = OverlayCompositor::create(hal.device);
  auto source = texture_before(1, 1, [](auto, auto) { return kWhite; });
  auto target = texture_before(4, 4, [](auto, auto) { return kBlack; });
  auto vf = source.create_view(), vd = target.create_view();
  auto encoder = hal.device.create_command_encoder();
  // With W = H = 1 the rectangle (0, 0, 1, 1) is the whole target.
  overlay.composite_rect(hal.device, hal.queue, encoder, vd, vf, 0, 0, 1, 1, 0, 0);
  submit_frame(encoder);
  const auto image = read_back(target);
  EXPECT_EQ(pixel_at(image, 0, 0), kWhite);
  EXPECT_EQ(pixel_at(image, 3, 3), kWhite);
}

// Source red 128 at alpha 128 over black. Unset and "premultiplied" add the colour as it is (128).
// " Straight " is trimmed and matched without case and multiplies by alpha first, giving 128 × 128
// / 255 ≈ 64. The compositor is made inside the loop, after the variable is set.
TEST_F(CompositorTest, OverlayBlendModes) {
  struct Case {
    const char* value;
    int red;
  };
  for (const auto& test_case :
       {Case{nullptr, 128}, Case{" Straight ", 64}, Case{"premultiplied", 128}}) {
    Environment env("TAVOK_OVERLAY_BLEND", test_case.value);
    auto overlay = OverlayCompositor::create(hal.device);
    auto source = texture_before(2, 2, [](auto, auto) { return Rgba{128, 0, 0, 128}; });
    auto target = texture_before(2, 2, [](auto, auto) { return kBlack; });
    auto vf = source.create_view(), vd = target.create_view();
    auto encoder = hal.device.create_command_encoder();
    overlay.composite(hal.device, hal.queue, encoder, vd, vf);
    submit_frame(encoder);
    // A tolerance of 1 absorbs rounding in the blend.
    EXPECT_NEAR(pixel_at(read_back(target), 1, 1).r, test_case.red, 1)
        << (test_case.value ? test_case.value : "unset");
  }
}

// Two composites recorded into one submission each keep their own rectangle.
TEST_F(CompositorTest, OverlayCompositesRecordedTogetherKeepTheirRectangles) {
  // Both rectangles are recorded before one submit. Each must keep its own placement rather than
  // the last one written, so (2, 2) and (17, 7) turn white and (10, 5), between them, stays black.
  auto overlay = OverlayCompositor::create(hal.device);
  auto source = texture_before(1, 1, [](auto, auto) { return kWhite; });
  auto target = texture_before(20, 10, [](auto, auto) { return kBlack; });
  auto vf = source.create_view(), vd = target.create_view();
  auto encoder = hal.device.create_command_encoder();
  overlay.composite_rect(hal.device, hal.queue, encoder, vd, vf, 0, 0, 5, 5, 20, 10);
  overlay.composite_rect(hal.device, hal.queue, encoder, vd, vf, 15, 5, 5, 5, 20, 10);
  submit_frame(encoder);
  const auto image = read_back(target);
  EXPECT_EQ(pixel_at(image, 2, 2), kWhite);
  EXPECT_EQ(pixel_at(image, 17, 7), kWhite);
  EXPECT_EQ(pixel_at(image, 10, 5), kBlack);
}

// The rectangle covers x 5–34 and y 5–24 of a 40 × 30 target. The single white column only spreads
// horizontally, so row 15 shows the 1-D kernel.
TEST_F(CompositorTest, BlurIsANormalisedGaussianInsideTheRectangleOnly) {
  auto blur = BlurCompositor::create(hal.device);
  // A white column at x = 20 on black: after the blur it spreads symmetrically.
  auto target = texture_before(40, 30, [](auto x, auto) { return x == 20 ? kWhite : kBlack; });
  auto vd = target.create_view();
  auto encoder = hal.device.create_command_encoder();
  blur.blur(hal.device, hal.queue, encoder, vd, 40, 30, 5, 5, 30, 20, 2.0f);
  submit_frame(encoder);
  const auto image = read_back(target);
  // Weights of sigma 2, radius 6, normalised.
  double sum = 0;
  for (int i = -6; i <= 6; ++i)
    sum += std::exp(-i * i / 8.0);
  // The expected value is 255 · exp(−d² / 2σ²) / sum with 2σ² = 8. The sum over −6…6 is about
  // 5.01, so the centre column is about 255 / 5.01 ≈ 51.
  for (int d = 0; d <= 4; ++d) {
    const double expected = 255.0 * std::exp(-d * d / 8.0) / sum;
    EXPECT_NEAR(pixel_at(image, 20 + d, 15).r, expected, 1.5) << d;
    EXPECT_NEAR(pixel_at(image, 20 - d, 15).r, expected, 1.5) << d;
  }
  EXPECT_EQ(pixel_at(image, 20, 2), kWhite);  // above the rectangle: untouched
  EXPECT_EQ(pixel_at(image, 20, 27), kWhite); // below it
  // x = 36 lies outside the rectangle and 16 pixels from the column, beyond radius 6.
  EXPECT_EQ(pixel_at(image, 36, 15), kBlack);
}

// A one-pixel checkerboard would change under any real blur, so identical bytes prove all four
// calls drew nothing. `before` is read before anything is recorded.
TEST_F(CompositorTest, BlurThatDoesNothing) {
  auto blur = BlurCompositor::create(hal.device);
  auto pattern = [](std::uint32_t x, std::uint32_t y) { return (x + y) % 2 ? kWhite : kBlack; };
  auto target = texture_before(16, 16, pattern);
  auto vd = target.create_view();
  const auto before = read_back(target);
  auto encoder = hal.device.create_command_encoder();
  blur.blur(hal.device, hal.queue, encoder, vd, 16, 16, 0, 0, 16, 16, 0.0f);  // sigma 0
  blur.blur(hal.device, hal.queue, encoder, vd, 16, 16, 0, 0, 16, 16, NAN);   // no sigma
  blur.blur(hal.device, hal.queue, encoder, vd, 16, 16, 20, 0, 16, 16, 3.0f); // outside
  blur.blur(hal.device, hal.queue, encoder, vd, 0, 16, 0, 0, 16, 16, 3.0f);   // width 0
  submit_frame(encoder);
  EXPECT_EQ(read_back(target).bytes, before.bytes);
}

// A second blur elsewhere must not pick up what the first left in the scratch texture.
TEST_F(CompositorTest, BlurEdgesIgnoreOldScratchContents) {
  // The first blur leaves white in the shared scratch texture. The second runs on black rows
  // 22–41, where any stale scratch texel read near the edges would lift column 16 above 0.
  auto blur = BlurCompositor::create(hal.device);
  auto white = texture_before(32, 64, [](auto, auto) { return kWhite; });
  auto vb = white.create_view();
  {
    auto encoder = hal.device.create_command_encoder();
    blur.blur(hal.device, hal.queue, encoder, vb, 32, 64, 0, 0, 32, 20, 3.0f); // rows 0–19
    submit_frame(encoder);
  }
  auto black = texture_before(32, 64, [](auto, auto) { return kBlack; });
  auto vn = black.create_view();
  {
    auto encoder = hal.device.create_command_encoder();
    blur.blur(hal.device, hal.queue, encoder, vn, 32, 64, 0, 22, 32, 20, 3.0f); // rows 22–41
    submit_frame(encoder);
  }
  const auto image = read_back(black);
  for (std::uint32_t y = 22; y < 42; ++y) {
    // ASSERT stops at the first bad row rather than reporting all twenty.
    ASSERT_EQ(pixel_at(image, 16, y), kBlack) << "row " << y;
  }
}

// Uncapped, sigma 20 would reach 60 pixels. Probe x = 50 is 35–45 pixels from the white band and
// gets nothing at the 32 cap, while x = 60 is 25 pixels from x = 85 and is reached.
TEST_F(CompositorTest, BlurLargeSigmaIsCappedAtRadius32) {
  auto blur = BlurCompositor::create(hal.device);
  // White columns 35 to 45 pixels right of the probe: reached by a radius of 60, not by 32.
  auto target =
      texture_before(128, 8, [](auto x, auto) { return x >= 85 && x <= 95 ? kWhite : kBlack; });
  auto vd = target.create_view();
  auto encoder = hal.device.create_command_encoder();
  blur.blur(hal.device, hal.queue, encoder, vd, 128, 8, 0, 0, 128, 8, 20.0f);
  submit_frame(encoder);
  const auto image = read_back(target);
  EXPECT_EQ(pixel_at(image, 50, 4).r, 0);
  EXPECT_GT(pixel_at(image, 60, 4).r, 0);
}

// The 20 floats are four rows of five: row k gives channel k from R, G, B, A, plus the offset at
// index k * 5 + 4, in 0–1 units.
TEST_F(CompositorTest, ColorFilterMatrixOffsetsAndClipping) {
  auto filter = ColorFilterCompositor::create(hal.device);
  auto color = [](std::uint32_t x, std::uint32_t y) {
    return Rgba{static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 20), 100, 255};
  };
  auto target = texture_before(12, 12, color);
  auto vd = target.create_view();
  const auto before = read_back(target);
  const std::array<float, 20> identity = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                          0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  // An offset of 1 on every row drives each channel to full, so any pixel it touches becomes
  // opaque white.
  std::array<float, 20> white = identity;
  for (int k = 0; k < 4; ++k)
    white[k * 5 + 4] = 1.0f;
  // Red from blue, blue from red, alpha kept; offset +0.2 on green.
  const std::array<float, 20> crossing = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0.2f,
                                       1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  {
    auto encoder = hal.device.create_command_encoder();
    filter.apply(hal.device, hal.queue, encoder, vd, 12, 12, 0, 0, 12, 12, identity);
    submit_frame(encoder);
    // The identity matrix must round-trip each 8-bit value exactly.
    EXPECT_EQ(read_back(target).bytes, before.bytes);
  }
  {
    auto encoder = hal.device.create_command_encoder();
    filter.apply(hal.device, hal.queue, encoder, vd, 12, 12, -3, 8, 5, 100,
                 white); // → x 0–1, y 8–11
    // This rectangle covers x 6–8 and y 0–2. At (7, 1) the original is R 140, G 20, B 100, so the
    // result is R 100, B 140 and G 20 + 0.2 × 255 ≈ 71.
    filter.apply(hal.device, hal.queue, encoder, vd, 12, 12, 6, 0, 3, 3, crossing);
    submit_frame(encoder);
  }
  const auto image = read_back(target);
  EXPECT_EQ(pixel_at(image, 0, 8), kWhite);
  EXPECT_EQ(pixel_at(image, 1, 11), kWhite);
  // x = 2 is just past the clipped x 0–1 and y = 7 just above it; both stay untouched.
  EXPECT_EQ(pixel_at(image, 2, 8), color(2, 8));
  EXPECT_EQ(pixel_at(image, 0, 7), color(0, 7));
  const auto c = pixel_at(image, 7, 1);
  EXPECT_EQ(c.r, 100);
  EXPECT_EQ(c.b, 140);
  EXPECT_NEAR(c.g, 20 + 51, 1);
  EXPECT_EQ(pixel_at(image, 9, 1), color(9, 1));
}

} // namespace
} // namespace tavok_hal
