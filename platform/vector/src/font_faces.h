#pragma once
// The Cairo faces and font options glyph runs are drawn with, shared by the replay and by
// the measure of what a glyph run covers.

#include <cairo.h>

#include <optional>
#include <span>
#include <vector>

#include "platform/geom/shapes.h"
#include "platform/vector/brush.h"
#include "platform/vector/encoding.h"

namespace platform::vector::detail {

// The process-wide face of a font; null when FreeType cannot read it.
cairo_font_face_t* font_face_for(const Font& font);
// A box in ems, y down from the baseline, that holds every glyph of the font (the face's own
// box and a margin, as some fonts state theirs too small); none when FreeType cannot read it.
std::optional<geom::Rect> font_em_box(const Font& font);
// Grey antialiasing, no hinting: what every glyph is drawn and measured with. Made once for the
// process and only read.
const cairo_font_options_t* glyph_font_options();

// Glyphs as Cairo draws and measures them.
inline std::vector<cairo_glyph_t> cairo_glyphs(std::span<const Glyph> glyphs) {
  std::vector<cairo_glyph_t> out(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    out[i] = {glyphs[i].id, glyphs[i].x, glyphs[i].y};
  return out;
}

} // namespace platform::vector::detail
