#pragma once
// A readable text of a scene's draw objects, one line each, for tests and diagnostics:
//   fill nonzero color(1 0 0 1) xf(1 0 0 1 10 20) M0,0 L10,0 L10,10 Z
//   stroke w=2 join=round caps=round/round miter=4 color(0 0 0 1) xf(...) M0,0 L5,5
//   layer blend=normal/src_over alpha=0.5 xf(...) M0,0 ...
//   luminance_mask alpha=1 xf(...) ...
//   end_layer
//   glyphs size=14 n=5 color(0 0 0 1) xf(...)
//   blur rect(0 0 10 10) radius=2 sd=3 color(0 0 0 1) xf(...)
// Gradients print as linear/radial/sweep with their geometry and stops; images as
// image(WxH).

#include <string>

#include "platform/vector/scene.h"

namespace platform::vector {

[[nodiscard]] std::string dump(const Scene& scene);

} // namespace platform::vector
