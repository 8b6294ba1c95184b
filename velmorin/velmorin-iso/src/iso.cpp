/*
 * Builds the fixed 30-degree projector from the core library's single-precision cosine and sine of
 * pi / 6; the tests expect exactly 0.8660254f and 0.5f.
 */
#include "velmorin_iso/iso.h"

#include "velmorin_core/trig.h"

namespace velmorin_iso {

namespace {
// pi / 6 in single precision.
constexpr float kAngle = 0.5235988f;
} // namespace

IsoProjector IsoProjector::make(float scale, float z_scale) {
  return IsoProjector{
      .cos_a = velmorin_core::cos_f32(kAngle),
      .sin_a = velmorin_core::sin_f32(kAngle),
      .scale = scale,
      .z_scale = z_scale,
  };
}

} // namespace velmorin_iso
