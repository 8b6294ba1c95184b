#pragma once

// The little vector icons of concepts, by sprite id: 1 church, 2 bank, 3 house,
// 4 laboratory flask, 5 sun, 6 moon, 7 star, 8 cross emblem. Shapes are fixed offsets from
// the centre in units of `s`; any other id has no shape.

#include <cstdint>
#include <vector>

#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// A fresh list of primitives, in painting order; empty for an id without a shape. Only the
// flask's bubble, the moon's cover and the emblem's centre take `given`.
[[nodiscard]] std::vector<SpritePrim> sprite_prims(std::uint32_t sprite_id, float cx, float cy,
                                                   float s, const Rgba& given);

} // namespace velmorin_render_plan
