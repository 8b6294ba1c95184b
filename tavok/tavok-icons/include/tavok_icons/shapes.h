#pragma once
// Shape builders shared by several icons and by the clock that shows a given time.

#include <platform/geom/path.h>

#include <cstdint>

namespace tavok_icons {

// A polygonal circle of n segments: n + 1 points from the rightmost one, clockwise on
// screen, the last on the first, with no close element.
[[nodiscard]] platform::geom::BezPath path_circle(double cx, double cy, double r, int n);

// The `clock` face with its hands at hour mod 12 (advanced by the minutes) and minute mod 60.
[[nodiscard]] platform::geom::BezPath path_clock_at(std::uint8_t hour, std::uint8_t minute);

} // namespace tavok_icons
