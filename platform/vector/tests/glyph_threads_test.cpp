// Glyph runs drawn and measured on many threads at once. Cairo 1.16 aborts
// ("! scaled_font->cache_frozen") when one thread drops a scaled font to no reference while
// another finds it in Cairo's font map and uses it: the replay and the glyph boxes must never
// let one of theirs go while another thread may ask for it.
//
// The race needs a thread stopped between two instructions, so it shows by chance: measuring
// on many more threads than cores, two to a font, shows it within a second or so; drawing
// shows it more rarely. VELMORIN_GLYPH_STRESS_ROUNDS sets the rounds each drawing thread draws
// (the suite's default is short; 2000 is the long form).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"
#include "platform/vector/scene.h"
#include "platform/vector/testing.h"

#include "../src/font_faces.h"
#include "../src/scaled_fonts.h"
#include "glyphs_of.h"

using namespace platform::vector;
namespace detail = platform::vector::detail;
using platform::vector::testing::glyphs_of;

namespace {

constexpr std::uint32_t kWidth = 200, kHeight = 1200;
constexpr int kThreads = 8;
constexpr int kDefaultRounds = 300;

int rounds() {
  if (const char* v = std::getenv("VELMORIN_GLYPH_STRESS_ROUNDS"))
    if (int n = std::atoi(v); n > 0)
      return n;
  return kDefaultRounds;
}

// 64 lines of three words each at 9 to 15 px: 192 glyph runs, enough to be drawn in bands,
// every size in every band.
Scene lines_of_text(const Font& font) {
  Scene s;
  const char* words[] = {"Mean", "field", "agents"};
  float y = 14;
  for (int line = 0; line < 64; ++line, y += 18.5f) {
    const float size = 9 + float(line % 7);
    float x = 3;
    for (const char* word : words) {
      const std::vector<Glyph> glyphs = glyphs_of(font, word, x, y, size * 0.62f);
      x += float(glyphs.size()) * size * 0.62f + size * 0.5f;
      s.draw_glyphs(font)
          .font_size(size)
          .brush(Color{0.1f, 0.1f, 0.15f, 1})
          .draw(Fill::NonZero, glyphs);
    }
  }
  return s;
}

bool same_pixels(const RasterImage& a, const std::vector<std::uint8_t>& b) {
  for (std::uint32_t y = 0; y < a.height; ++y)
    if (std::memcmp(a.pixels + std::size_t(y) * a.stride, b.data() + std::size_t(y) * a.width * 4,
                    std::size_t(a.width) * 4) != 0)
      return false;
  return true;
}

// Eight rasterizers of four bands each on eight threads, every other one also measuring the
// runs' boxes as a damage pass does: no abort, and every picture the one a single band draws.
TEST(GlyphThreads, RasterizersOnManyThreadsDrawAndMeasureTheSameRuns) {
  auto font = platform::vector::testing::system_dejavu_sans();
  if (!font)
    GTEST_SKIP() << "DejaVu Sans not installed";
  const Scene scene = lines_of_text(*font);
  const RenderParams params{kWidth, kHeight, {1, 1, 1, 1}};
  std::vector<std::uint8_t> expected;
  {
    CairoRasterizer alone(1);
    auto image = alone.render(scene, params);
    ASSERT_TRUE(image.has_value());
    for (std::uint32_t y = 0; y < image->height; ++y)
      expected.insert(expected.end(), image->pixels + std::size_t(y) * image->stride,
                      image->pixels + std::size_t(y) * image->stride + std::size_t(kWidth) * 4);
  }
  std::vector<DrawObject> objects;
  list_draw_objects(scene.encoding(), objects);
  const int n = rounds();
  const std::uint64_t runs_without_lease = detail::glyph_runs_drawn_without_lease();
  std::atomic<int> failed{0}, differing{0}, unbounded{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        CairoRasterizer raster(4);
        for (int round = 0; round < n; ++round) {
          auto image = raster.render(scene, params);
          if (!image)
            ++failed;
          else if (!same_pixels(*image, expected))
            ++differing;
          if (t % 2 == 1) {
            BoundsCache cache;
            ObjectBounds bounds(scene.encoding(), objects, cache);
            for (std::size_t i = 0; i < objects.size(); ++i)
              if (bounds(i).is_empty())
                ++unbounded;
          }
        }
      });
  }
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(differing.load(), 0);
  EXPECT_EQ(unbounded.load(), 0);
  EXPECT_EQ(detail::glyph_runs_drawn_without_lease(), runs_without_lease);
}

// Glyph boxes measured on 64 threads, two to each font size, so that a font often goes to no
// reference on one thread while the other asks for it.
TEST(GlyphThreads, GlyphBoxesMeasuredOnManyThreadsAtOnce) {
  auto font = platform::vector::testing::system_dejavu_sans();
  if (!font)
    GTEST_SKIP() << "DejaVu Sans not installed";
  constexpr int kMeasurers = 64, kMeasures = 200'000;
  const std::vector<Glyph> glyphs = glyphs_of(*font, "Gini 0.31 people", 4, 20, 7.5f);
  std::vector<Scene> scenes;
  for (int size = 0; size < kMeasurers / 2; ++size) {
    Scene s;
    s.draw_glyphs(*font).font_size(8 + 0.25f * float(size)).draw(Fill::NonZero, glyphs);
    scenes.push_back(std::move(s));
  }
  std::vector<platform::geom::Rect> expected;
  for (const Scene& s : scenes) {
    std::vector<DrawObject> objects;
    list_draw_objects(s.encoding(), objects);
    BoundsCache cache;
    expected.push_back(ObjectBounds(s.encoding(), objects, cache)(0));
    ASSERT_FALSE(expected.back().is_empty());
  }
  std::atomic<int> wrong{0};
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kMeasurers; ++t)
      threads.emplace_back([&, t] {
        const Scene& scene = scenes[std::size_t(t / 2)];
        std::vector<DrawObject> objects;
        list_draw_objects(scene.encoding(), objects);
        for (int i = 0; i < kMeasures; ++i) {
          BoundsCache cache;
          if (ObjectBounds(scene.encoding(), objects, cache)(0) != expected[std::size_t(t / 2)])
            ++wrong;
        }
      });
  }
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(detail::scaled_fonts_kept(), detail::kMostScaledFonts);
}

// Glyph runs placed every way the replay sets Cairo's matrices and targets up: Cairo draws
// each with the very font the cache keeps for it, whole or in bands, redrawn in boxes.
TEST(GlyphThreads, EveryRunIsDrawnWithTheFontTheCacheKeeps) {
  auto font = platform::vector::testing::system_dejavu_sans();
  if (!font)
    GTEST_SKIP() << "DejaVu Sans not installed";
  struct Placement {
    const char* name;
    Affine transform;
    std::optional<Affine> glyph_transform;
    Brush brush;
    std::optional<Stroke> stroke;
    int layer; // 0 none, 1 a faded group, 2 a luminance mask
  };
  const Brush ink = Color{0.1f, 0.2f, 0.3f, 1};
  const Brush ramp =
      Gradient::linear({0, 0}, {120, 0}).with_stops({{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}});
  const Placement placements[] = {
      {"plain", Affine{}, std::nullopt, ink, std::nullopt, 0},
      {"rotated and scaled", Affine::rotate(0.37) * Affine::scale(1.3), std::nullopt, ink,
       std::nullopt, 0},
      {"mirrored", Affine::scale(-1, 1) * Affine::translate(-190, 0), std::nullopt, ink,
       std::nullopt, 0},
      {"slanted, moved glyphs", Affine{}, Affine{1, 0, -0.3, 1, 0.25, -0.5}, ink, std::nullopt, 0},
      {"gradient", Affine{}, std::nullopt, ramp, std::nullopt, 0},
      {"stroked", Affine::scale(1.7), std::nullopt, ink, Stroke{.width = 0.7}, 0},
      {"in a faded group", Affine::rotate(-0.2), std::nullopt, ink, std::nullopt, 1},
      {"in a luminance mask", Affine{}, std::nullopt, ramp, std::nullopt, 2},
  };
  Scene scene;
  float y = 20;
  for (int line = 0; line < 24; ++line, y += 45) {
    const Placement& p = placements[line % std::size(placements)];
    const platform::geom::Rect row{0, y - 30, double(kWidth), y + 15};
    if (p.layer == 1)
      scene.push_layer({}, 0.6f, Affine::translate(0.5, 0.25), row);
    else if (p.layer == 2)
      scene.push_luminance_mask_layer(0.8f, Affine{}, row);
    for (int word = 0; word < 6; ++word) {
      const std::vector<Glyph> glyphs =
          glyphs_of(*font, "Wave 7", 4.5f + float(word % 2) * 70, y - float(word / 2), 9);
      auto run = scene.draw_glyphs(*font)
                     .font_size(10.5f + float(word))
                     .transform(Affine::translate(0, y) * p.transform * Affine::translate(0, -y))
                     .brush(p.brush);
      if (p.glyph_transform)
        run.glyph_transform(*p.glyph_transform);
      if (p.stroke)
        run.draw(*p.stroke, glyphs);
      else
        run.draw(Fill::NonZero, glyphs);
    }
    if (p.layer != 0)
      scene.pop_layer();
  }
  const RenderParams params{kWidth, kHeight, {1, 1, 1, 1}};
  const std::uint64_t runs_without_lease = detail::glyph_runs_drawn_without_lease();
  for (std::size_t bands : {1, 4}) {
    CairoRasterizer raster(bands);
    ASSERT_TRUE(raster.render(scene, params));
    const platform::geom::PixelBox boxes[] = {{10, 100, 120, 300}, {0, 700, 200, 333}};
    const std::vector<std::uint8_t> all(scene.encoding().draw_tags.size(), 1);
    ASSERT_TRUE(raster.render_within(scene, params, boxes, all));
  }
  EXPECT_EQ(detail::glyph_runs_drawn_without_lease(), runs_without_lease);
}

detail::ScaledFontKey key_of_size(cairo_font_face_t* face, double size) {
  cairo_matrix_t font_matrix, ctm;
  cairo_matrix_init_scale(&font_matrix, size, size);
  cairo_matrix_init_identity(&ctm);
  return {face, font_matrix, ctm, detail::glyph_font_options()};
}

// Twice the bound of fonts leased and given back one after another, while one stays leased:
// the cache keeps no more than its bound, the leased one is never let go, and a key leased
// again finds its font.
TEST(GlyphThreads, TheCacheIsBoundedAndKeepsEveryLeasedFont) {
  auto font = platform::vector::testing::system_dejavu_sans();
  if (!font)
    GTEST_SKIP() << "DejaVu Sans not installed";
  cairo_font_face_t* face = detail::font_face_for(*font);
  ASSERT_NE(face, nullptr);
  const detail::ScaledFontLease held = detail::lease_scaled_font(key_of_size(face, 13.25));
  ASSERT_NE(held.font(), nullptr);
  {
    const detail::ScaledFontLease again = detail::lease_scaled_font(key_of_size(face, 13.25));
    EXPECT_EQ(again.font(), held.font());
  }
  for (std::size_t i = 0; i < 2 * detail::kMostScaledFonts; ++i) {
    const detail::ScaledFontLease lease =
        detail::lease_scaled_font(key_of_size(face, 20 + double(i) / 8));
    ASSERT_NE(lease.font(), nullptr);
    EXPECT_LE(detail::scaled_fonts_kept(), detail::kMostScaledFonts + 2);
  }
  EXPECT_LE(detail::scaled_fonts_kept(), detail::kMostScaledFonts);
  // The cache's reference and the lease's own stay.
  EXPECT_EQ(detail::lease_scaled_font(key_of_size(face, 13.25)).font(), held.font());
  EXPECT_GE(cairo_scaled_font_get_reference_count(held.font()), 1u);
  EXPECT_EQ(cairo_scaled_font_status(held.font()), CAIRO_STATUS_SUCCESS);
}

} // namespace
