#pragma once
// A laid-out text as plain data: lines, glyph runs and positioned glyphs. Copies are
// independent; a layout keeps its fonts alive.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geom/color.h"
#include "platform/vector/brush.h"
#include "platform/vector/encoding.h"

namespace tavok_text {

// The colour of a rich-text run.
struct RunBrush {
  platform::geom::Color color{0, 0, 0, 1};
  friend bool operator==(const RunBrush&, const RunBrush&) = default;
};

// Decoration metrics of a run's font, in pixels: offsets are distances above the
// baseline of the bar's top edge (negative: below), sizes are bar thicknesses.
struct FontDecorationMetrics {
  float underline_offset = 0;
  float underline_size = 1;
  float strikethrough_offset = 0;
  float strikethrough_size = 1;
};

struct RunStyle {
  bool underline = false;
  bool strikethrough = false;
  // Set only when the style overrides the font's own metrics.
  std::optional<float> underline_offset;
  std::optional<float> underline_size;
  std::optional<float> strikethrough_offset;
  std::optional<float> strikethrough_size;
  RunBrush brush;
};

struct GlyphRunInfo {
  platform::vector::Font font;
  float font_size = 0;
  std::uint32_t glyph_start = 0, glyph_end = 0; // into Layout::glyphs
  std::size_t text_start = 0, text_end = 0;     // bytes of the text it shows
  float offset = 0;                             // x of the run's start in layout coordinates
  float advance = 0;                            // sum of the glyph advances
  float baseline = 0;                           // y of the line's baseline
  FontDecorationMetrics metrics;
  RunStyle style;
};

struct LineInfo {
  std::size_t text_start = 0, text_end = 0; // bytes of the text on the line
  float x = 0, y = 0;                       // top-left of the line box (x after alignment)
  float width = 0, height = 0;              // logical size of the line
  float baseline = 0;                       // y of the baseline
  std::uint32_t run_start = 0, run_end = 0; // into Layout::runs
};

struct Layout {
  float width = 0;      // widest line, trailing whitespace excluded
  float full_width = 0; // widest line, trailing whitespace included
  float height = 0;
  std::vector<LineInfo> lines;
  std::vector<GlyphRunInfo> runs;
  // Positions in layout coordinates: x along the line, y at the baseline.
  std::vector<platform::vector::Glyph> glyphs;
};

} // namespace tavok_text
