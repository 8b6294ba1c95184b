#pragma once

// Stable ordering of plan primitives by ascending depth. Depths that are NaN compare equal
// to everything, so they never move an item past another.

#include <span>
#include <vector>

#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// Stable sort by depth; from 1024 items on, a bucket pass over the depth range first (near
// linear for grid plans, whose depths span about width + height units).
void ordenar_por_depth(std::vector<Quad>& items);
void ordenar_por_depth(std::vector<Polygon>& items);

// The plain stable sort (insertion sort up to 20 items, merge sort above), no bucket pass.
void stable_sort_by_depth(std::span<Quad> items);
void stable_sort_by_depth(std::span<Polygon> items);

} // namespace velmorin_render_plan
