/*
 * Rasterises icons with Cairo on white and measures their dark pixels. The cases are an icon
 * centred in a wider rectangle, nothing painted for zero, negative or NaN sides, and a contact
 * sheet of every icon, checked cell by cell and saved as a PNG in the build folder.
 */
#include "tavok_icons/paint.h"

#include <platform/vector/cairo_rasterizer.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

namespace tavok_icons {
namespace {

using platform::vector::CairoRasterizer;
using platform::vector::RasterImage;
using platform::vector::Scene;

const Color kInk = Color::rgba8(20, 20, 30);

// Bounds are half-open and start inverted, so a box with no ink keeps count 0 and x1 < x0.
struct InkBox {
  int count = 0;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};

InkBox ink_in(const RasterImage& img, int x0, int y0, int x1, int y1) {
  InkBox box;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const std::uint32_t px = img.rgba_at(x, y); // R in the high byte
      // On the white base, a pixel counts as ink when its red byte is below 160; kInk's red is 20.
      if ((px >> 24) < 160) {
        ++box.count;
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
      }
    }
  }
  return box;
}

TEST(PaintIcon, CentresTheSquareInTheRectangle) {
  Scene scene;
  // The 40 × 20 rectangle gives a 20 px square centred at x 10 to 30.
  paint_icon(scene, {0, 0, 40, 20}, Icon::Stop, kInk, 1.2f);
  CairoRasterizer raster;
  const auto img = raster.render(scene, {.width = 40, .height = 20, .base_color = {1, 1, 1, 1}});
  ASSERT_TRUE(img) << img.error().message;
  // The stop square spans 7..17 of 24 units: at a 20 px side, 10 + 5.83 to 10 + 14.17.
  const InkBox box = ink_in(*img, 0, 0, 40, 20);
  EXPECT_NEAR((box.x0 + box.x1) / 2.0, 20.0, 0.6);
  EXPECT_NEAR((box.y0 + box.y1) / 2.0, 10.0, 0.6);
  // 8.33 is 10/24 of 20 px; the 1.2 stroke, scaled by 20/24, adds 1.0 across both edges.
  EXPECT_NEAR(box.x1 - box.x0, 8.33 + 1, 1.1);
}

TEST(PaintIcon, NothingWithoutASide) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const IconRect empty[] = {{0, 0, 0, 30}, {0, 0, 30, -1}, {0, 0, nan, nan}, {nan, 0, 24, 24}};
  for (const IconRect& r : empty) {
    Scene scene;
    paint_icon(scene, r, Icon::Heart, kInk, 1.6f);
    paint_clock_at(scene, r, kInk, 1.6f, 3, 0);
    EXPECT_TRUE(scene.empty()) << r.width << " × " << r.height;
  }
  // A NaN side yields to the other.
  Scene scene;
  paint_icon(scene, {0, 0, 24, nan}, Icon::Heart, kInk, 1.6f);
  EXPECT_TRUE(scene.empty()); // the centring offset is NaN: no place to draw
  // The same scene is reused, so its turning non-empty shows that this second call drew.
  paint_icon(scene, {0, 0, 24, 24}, Icon::Heart, kInk, 1.6f);
  EXPECT_FALSE(scene.empty());
}

// Every icon in its own cell of a 12 × 10 sheet, written to the build folder for a person
// to look at. Each cell must hold ink, and none may spill into the gutters between cells.
TEST(PaintIcon, ContactSheetOfAllIcons) {
  // The 12 × 10 cells hold the 120 icons, indices 0 to 119, and each icon draws in a 40 px square
  // inset by 4 px.
  constexpr int kCell = 48, kMargin = 4, kCols = 12, kRows = 10;
  Scene scene;
  for (Icon icon : all_icons()) {
    const int i = static_cast<int>(icon);
    const float x = static_cast<float>((i % kCols) * kCell + kMargin);
    const float y = static_cast<float>((i / kCols) * kCell + kMargin);
    paint_icon(scene, {x, y, kCell - 2 * kMargin, kCell - 2 * kMargin}, icon, kInk, 1.6f);
  }
  CairoRasterizer raster;
  const auto img = raster.render(
      scene, {.width = kCell * kCols, .height = kCell * kRows, .base_color = {1, 1, 1, 1}});
  ASSERT_TRUE(img) << img.error().message;

  for (Icon icon : all_icons()) {
    const int i = static_cast<int>(icon);
    const int cx = (i % kCols) * kCell, cy = (i / kCols) * kCell;
    // inside leaves out a 1 px ring at the cell's edge; equal counts mean no ink fell in that
    // ring.
    const InkBox inside = ink_in(*img, cx + 1, cy + 1, cx + kCell - 1, cy + kCell - 1);
    EXPECT_GT(inside.count, 40) << name(icon);
    const int whole = ink_in(*img, cx, cy, cx + kCell, cy + kCell).count;
    EXPECT_EQ(whole, inside.count) << name(icon) << " spills out of its cell";
  }

  const std::filesystem::path out = std::filesystem::path(VELMORIN_BUILD_DIR) / "test-output";
  std::filesystem::create_directories(out);
  // Wraps the raster's pixels without copying them; Cairo does not own them, so destroying the
  // surface leaves img intact.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(img->pixels), CAIRO_FORMAT_ARGB32, static_cast<int>(img->width),
      static_cast<int>(img->height), static_cast<int>(img->stride));
  EXPECT_EQ(cairo_surface_write_to_png(surface, (out / "tavok_icons_contact_sheet.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

} // namespace
} // namespace tavok_icons
