// Writes the embedded brand images: the suite logo, the two application icons and the
// desktop wallpaper, as 8-bit RGBA PNG files into the folder given as the only argument.
// The build runs it and compiles the files into the library.

#include "orlith/anim/backgrounds.h"
#include "orlith/anim/emblem.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using orlith::anim::Rgb8;

// Blue-green-red-alpha rows to red-green-blue-alpha.
std::vector<std::uint8_t> to_rgba(std::vector<std::uint8_t> bgra) {
  for (std::size_t i = 0; i + 3 < bgra.size(); i += 4)
    std::swap(bgra[i], bgra[i + 2]);
  return bgra;
}

bool write_png(const std::filesystem::path& file, const std::vector<std::uint8_t>& rgba,
               std::uint32_t width, std::uint32_t height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "orlith: %s: %s\n", file.c_str(), image.message);
    return false;
  }
  return true;
}

// A flat, opaque application icon: a background, a disc and a mark in the shape of a
// rotated square, each in one colour.
std::vector<std::uint8_t> flat_icon(Rgb8 back, Rgb8 disc, Rgb8 mark) {
  constexpr int kSize = 256;
  std::vector<std::uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double dx = x + 0.5 - 128, dy = y + 0.5 - 128;
      Rgb8 c = back;
      if (dx * dx + dy * dy <= 92.0 * 92.0)
        c = disc;
      if (std::fabs(dx) + std::fabs(dy) <= 52)
        c = mark;
      std::uint8_t* p = &rgba[(y * kSize + x) * 4];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  }
  return rgba;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);

  bool ok = write_png(out / "suite.png", to_rgba(orlith::anim::logo_suite(256)), 256, 256);
  ok &= write_png(out / "brastel.png", flat_icon({74, 46, 30}, {122, 78, 46}, {232, 140, 70}), 256,
                  256);
  ok &= write_png(out / "nurel.png", flat_icon({28, 64, 40}, {46, 110, 64}, {150, 214, 140}), 256,
                  256);
  // The static background with the still emblem, at the start of its animation.
  ok &= write_png(out / "wallpaper.png", to_rgba(orlith::anim::animated_frame(0, 2560, 1440)), 2560,
                  1440);
  return ok ? 0 : 1;
}
