/*
 * Links four font files into the binary's read-only data at build time and exposes them as a
 * static table of file name, family name and bytes. The assembler macro places a start and an end
 * label around each file, so each size is the distance between the two symbols.
 */
#include <array>

#include "tavok_text/fonts.h"

// The zero byte comes after the _end label, so it is not counted in the size; .previous returns to
// the section that was current before. `path` must be a string literal supplied by the build.
#define TAVOK_INCBIN(sym, path)                                                                    \
  __asm__(".section .rodata\n"                                                                     \
          ".global " #sym "\n"                                                                     \
          ".balign 16\n" #sym ":\n"                                                                \
          ".incbin \"" path "\"\n"                                                                 \
          ".global " #sym "_end\n" #sym "_end:\n"                                                  \
          ".byte 0\n"                                                                              \
          ".previous\n");                                                                          \
  extern "C" const std::uint8_t sym[];                                                             \
  extern "C" const std::uint8_t sym##_end[];

TAVOK_INCBIN(tavok_font_inter, TAVOK_FONT_INTER)
TAVOK_INCBIN(tavok_font_dejavu_sans, TAVOK_FONT_DEJAVU_SANS)
TAVOK_INCBIN(tavok_font_liberation_mono, TAVOK_FONT_LIBERATION_MONO)
TAVOK_INCBIN(tavok_font_liberation_mono_bold, TAVOK_FONT_LIBERATION_MONO_BOLD)

namespace tavok_text {
namespace {

// The size is the distance between the two labels; an empty file gives 0.
std::span<const std::uint8_t> bytes(const std::uint8_t* b, const std::uint8_t* e) {
  return {b, static_cast<std::size_t>(e - b)};
}

} // namespace

std::span<const EmbeddedFont> embedded_fonts() {
  // Built once on first call; the returned span refers to it for the rest of the process. Order
  // matters: font setup uses entry 0's family as the preferred sans-serif and entry 1's as the
  // last fallback, and two entries share one family.
  static const std::array<EmbeddedFont, 4> fonts{{
      {"Inter-Regular.otf", "Inter", bytes(tavok_font_inter, tavok_font_inter_end)},
      {"DejaVuSans.ttf", "DejaVu Sans", bytes(tavok_font_dejavu_sans, tavok_font_dejavu_sans_end)},
      {"LiberationMono-Regular.ttf", "Liberation Mono",
       bytes(tavok_font_liberation_mono, tavok_font_liberation_mono_end)},
      {"LiberationMono-Bold.ttf", "Liberation Mono",
       bytes(tavok_font_liberation_mono_bold, tavok_font_liberation_mono_bold_end)},
  }};
  return fonts;
}

} // namespace tavok_text
