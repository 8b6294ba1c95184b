#pragma once
// The scene as plain data: a set of streams that the rasterizer replays and that
// fingerprints are computed over.
//
// Every draw object has exactly one path in the path streams, closed by PathTag::Path,
// and one draw tag with its draw data. Tags Transform and Style in the path-tag stream
// make the next transform or style current; a scene's first path always carries both,
// so streams can be appended as they are.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/vector/brush.h"

namespace platform::vector {

enum class PathTag : std::uint8_t {
  MoveTo = 1,    // data: x, y
  LineTo = 2,    // data: x, y
  QuadTo = 3,    // data: control, end
  CubicTo = 4,   // data: control 1, control 2, end
  Close = 5,     // no data
  Transform = 6, // takes the next entry of the transform stream
  Style = 7,     // takes the next entry of the style stream
  Glyphs = 8,    // the path is the outline of the next glyph run
  Path = 9,      // ends the current draw object's path
};

enum class DrawTag : std::uint32_t {
  Color = 1,          // r, g, b, a (straight alpha)
  LinearGradient = 2, // ramp slot, extend, x0, y0, x1, y1, brush transform (6)
  RadialGradient = 3, // ramp slot, extend, x0, y0, r0, x1, y1, r1, brush transform (6)
  SweepGradient = 4,  // ramp slot, extend, cx, cy, start angle, end angle, brush transform (6)
  Image = 5, // image slot, quality | x extend << 8 | y extend << 16, alpha, brush transform (6)
  BlurredRoundedRect = 6, // r, g, b, a, x0, y0, x1, y1, radius, standard deviation
  BeginClip = 7,          // blend word, alpha
  EndClip = 8,            // blend word, alpha
};

// Blend word of a luminance-mask layer (no blend mode has it).
inline constexpr std::uint32_t kLuminanceMaskBlend = 0xffff'ffffu;
[[nodiscard]] constexpr std::uint32_t blend_word(BlendMode b) {
  return (std::uint32_t(b.mix) << 8) | std::uint32_t(b.compose);
}

// Six coefficients (a, b, c, d, e, f) in 32-bit floats.
struct Transform32 {
  std::array<float, 6> m{1, 0, 0, 1, 0, 0};
  static Transform32 from(const Affine& a);
  [[nodiscard]] Affine to_affine() const { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }
  friend bool operator==(const Transform32&, const Transform32&) = default;
};

// Two words. flags: bit 0 even-odd, bit 1 stroke, bits 2-3 join, 4-5 start cap, 6-7 end
// cap, bits 16-31 the miter limit in 1/64ths. line_width: stroke width bits (0 for fills).
struct Style {
  std::uint32_t flags = 0;
  std::uint32_t line_width = 0;
  static Style fill(Fill rule);
  static Style stroke(const Stroke& s);
  [[nodiscard]] bool is_stroke() const { return flags & 2u; }
  [[nodiscard]] Fill fill_rule() const { return (flags & 1u) ? Fill::EvenOdd : Fill::NonZero; }
  friend bool operator==(const Style&, const Style&) = default;
};

enum class PatchKind : std::uint8_t { Ramp, GlyphRun, Image };

struct Patch {
  PatchKind kind = PatchKind::Ramp;
  std::uint32_t draw_data_offset = 0;           // Ramp, Image: the slot word in the draw data
  std::uint32_t stops_start = 0, stops_end = 0; // Ramp
  Extend extend = Extend::Pad;                  // Ramp
  std::uint32_t glyph_run = 0;                  // GlyphRun: index into glyph_runs
  Image image;                                  // Image: identity, size and format hashed
};

struct Glyph {
  std::uint32_t id = 0;
  float x = 0;
  float y = 0;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

struct GlyphRun {
  Font font;
  Transform32 transform;
  std::optional<Transform32> glyph_transform;
  float font_size = 16;
  bool hint = false;
  std::uint32_t glyphs_start = 0, glyphs_end = 0;
  std::uint32_t coords_start = 0, coords_end = 0;
  Style style;
  std::vector<double> dash_pattern; // strokes only
  double dash_offset = 0;
};

struct Resources {
  std::vector<Patch> patches;
  std::vector<ColorStop> color_stops;
  std::vector<Glyph> glyphs;
  std::vector<GlyphRun> glyph_runs;
  std::vector<std::int16_t> normalized_coords;
};

struct Encoding {
  std::vector<std::uint8_t> path_tags;
  std::vector<std::uint32_t> path_data;
  std::vector<std::uint32_t> draw_tags;
  std::vector<std::uint32_t> draw_data;
  std::vector<Transform32> transforms;
  std::vector<Style> styles;
  Resources resources;
  std::uint32_t n_paths = 0;
  std::uint32_t n_path_segments = 0;
  std::uint32_t n_clips = 0;
  std::uint32_t n_open_clips = 0;
  std::uint32_t flags = 0; // kFlagLuminanceMask, kFlagBlur: features the scene uses
};

inline constexpr std::uint32_t kFlagLuminanceMask = 1;
inline constexpr std::uint32_t kFlagBlur = 2;

} // namespace platform::vector

namespace platform::vector {

// Number of draw-data words that follow a draw tag.
[[nodiscard]] constexpr std::uint32_t draw_data_size(DrawTag tag) {
  switch (tag) {
  case DrawTag::Color:
    return 4;
  case DrawTag::LinearGradient:
    return 12;
  case DrawTag::RadialGradient:
    return 14;
  case DrawTag::SweepGradient:
    return 12;
  case DrawTag::Image:
    return 9;
  case DrawTag::BlurredRoundedRect:
    return 10;
  case DrawTag::BeginClip:
    return 2;
  case DrawTag::EndClip:
    return 2;
  }
  return 0;
}

// Offset of the brush transform within a brush's draw data, or none for tags without one.
[[nodiscard]] constexpr std::optional<std::uint32_t> brush_transform_offset(DrawTag tag) {
  switch (tag) {
  case DrawTag::LinearGradient:
    return 6;
  case DrawTag::RadialGradient:
    return 8;
  case DrawTag::SweepGradient:
    return 6;
  case DrawTag::Image:
    return 3;
  default:
    return std::nullopt;
  }
}

} // namespace platform::vector
