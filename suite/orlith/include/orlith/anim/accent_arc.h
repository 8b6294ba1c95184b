#pragma once
// The accent-gradient arc: hue stops centred on the emblem's top-arm hue (23° + giro).

#include "orlith/anim/color.h"

#include <cstddef>
#include <vector>

namespace orlith::anim {

// n stops (2 when n < 3) from hue giro + 23 + arc/2 down to giro + 23 − arc/2, each at
// value 0.84 and saturation 0.9, rounded to bytes.
[[nodiscard]] std::vector<Rgb8> acento_gradiente_arco(float giro, std::size_t n, float arc);
// The same over an arc of 60°.
[[nodiscard]] std::vector<Rgb8> acento_gradiente(float giro, std::size_t n);

} // namespace orlith::anim
