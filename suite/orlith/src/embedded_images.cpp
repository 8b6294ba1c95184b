/*
 * Links the four brand PNG files into read-only data at build time and hands them out as byte
 * spans. ORLITH_INCBIN emits a 16-byte-aligned start symbol, the file's bytes read from
 * ORLITH_BRAND_DIR, an end symbol and one extra zero byte, then declares both symbols to C++ as
 * byte arrays. Each accessor measures its span as end minus start.
 */
#include "orlith/brand.h"

#define ORLITH_INCBIN(sym, file)                                                                   \
  __asm__(".section .rodata\n"                                                                     \
          ".global " #sym "\n"                                                                     \
          ".balign 16\n" #sym ":\n"                                                                \
          ".incbin \"" ORLITH_BRAND_DIR "/" file "\"\n"                                            \
          ".global " #sym "_end\n" #sym "_end:\n"                                                  \
          ".byte 0\n"                                                                              \
          ".previous\n");                                                                          \
  extern "C" const std::uint8_t sym[];                                                             \
  extern "C" const std::uint8_t sym##_end[];

ORLITH_INCBIN(orlith_png_suite, "suite.png")
ORLITH_INCBIN(orlith_png_brastel, "brastel.png")
ORLITH_INCBIN(orlith_png_nurel, "nurel.png")
ORLITH_INCBIN(orlith_png_wallpaper, "wallpaper.png")

namespace orlith {
namespace {

// The length is end minus begin, so the zero byte placed after each end symbol is never part of
// the span.
std::span<const std::uint8_t> bytes(const std::uint8_t* b, const std::uint8_t* e) {
  return {b, static_cast<std::size_t>(e - b)};
}

} // namespace

std::span<const std::uint8_t> embedded_wallpaper() {
  return bytes(orlith_png_wallpaper, orlith_png_wallpaper_end);
}

// Any value outside the three cases falls through the switch to an empty span.
std::span<const std::uint8_t> embedded_image(Brand brand) {
  switch (brand) {
  case Brand::Suite:
    return bytes(orlith_png_suite, orlith_png_suite_end);
  case Brand::Brastel:
    return bytes(orlith_png_brastel, orlith_png_brastel_end);
  case Brand::Nurel:
    return bytes(orlith_png_nurel, orlith_png_nurel_end);
  }
  return {};
}

} // namespace orlith
