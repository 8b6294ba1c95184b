#include "tavok_compositor/anim_specs.h"

#include <algorithm>

namespace tavok_compositor::anim {

float linear(float t) { return std::clamp(t, 0.0f, 1.0f); }

float ease_out_cubic(float t) {
  const float u = 1.0f - std::clamp(t, 0.0f, 1.0f);
  return 1.0f - u * u * u;
}

}  // namespace tavok_compositor::anim
