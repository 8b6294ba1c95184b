#pragma once
// Bounds on the numbers that enter layout. A style, a measured size or an available space
// holding NaN, an infinity or a number near the float's limit would turn sums into NaN
// and keep the flex algorithm from ever freezing its items; bounded here, every number
// layout computes with stays finite, and so does every box it produces.

#include <algorithm>
#include <cmath>

#include "platform/flexgrid/style.h"

namespace platform::flexgrid::detail {

// NaN reads as 0; anything else is held within +-kMaxMagnitude.
inline float bounded_length(float v) {
  return std::isnan(v) ? 0.0f : std::clamp(v, -kMaxMagnitude, kMaxMagnitude);
}

// The style with every number finite and bounded: a number that is not finite reads as
// its field's default (auto, 0, no aspect ratio, an auto track side); finite numbers are
// clamped, and flex factors, fr counts, scrollbar widths and aspect ratios kept positive.
Style bounded_style(Style style);

// A definite space that is not finite is no limit at all: it reads as max-content.
AvailableSpace bounded_space(AvailableSpace space);

} // namespace platform::flexgrid::detail
