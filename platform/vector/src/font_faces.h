#pragma once
// The Cairo faces and font options glyph runs are drawn with, shared by the replay and by
// the measure of what a glyph run covers.

#include <cairo.h>

#include "platform/vector/brush.h"

namespace platform::vector::detail {

// The process-wide face of a font; null when FreeType cannot read it.
cairo_font_face_t* font_face_for(const Font& font);
// Grey antialiasing, no hinting: what every glyph is drawn and measured with.
void set_glyph_font_options(cairo_font_options_t* options);

} // namespace platform::vector::detail
