#pragma once
// How far a draw step may reach, worked out cheaply enough to ask for every step of every band.

#include <cstddef>

#include "draw_walk.h"
#include "platform/geom/shapes.h"

namespace platform::vector::detail {

// A device box holding every pixel the step may change (empty when it draws nothing), as the
// object bounds work it out but for glyph runs, whose glyphs are each given the font's em
// box rather than measured. A BeginClip's box is its clip's. `glyph_run` is the run of a
// glyph step.
[[nodiscard]] geom::Rect step_reach(const Encoding& encoding, const DrawStep& step,
                                    std::size_t glyph_run);

} // namespace platform::vector::detail
