#pragma once
// Easing curves handed to animation routines as plain function values. Progress outside
// [0, 1] is clamped; a NaN passes through.

namespace tavok_theme::motion {

// 1 − (1 − t)³.
[[nodiscard]] float ease_out_cubic(float t);
[[nodiscard]] float linear(float t);

} // namespace tavok_theme::motion
