#pragma once

#include <span>

#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan::detail {

// Widens `b` by every quad: its left and top edges can lower the minima, its right and
// bottom edges raise the maxima; an edge that is NaN leaves its side as it was.
void widen_by_quads(Bounds& b, std::span<const Quad> quads);

} // namespace velmorin_render_plan::detail
