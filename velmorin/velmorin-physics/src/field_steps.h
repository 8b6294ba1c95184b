#pragma once

#include "velmorin_core/grid.h"
#include "velmorin_core/params.h"

namespace velmorin_physics::detail {

// Tick steps 3 to 5 in one sweep: diffusion of materia, psique and poder at the
// season-scaled rates, regrowth of materia, saturation of all five layers. Pointwise steps
// ride on the diffusion's write, so the bits equal those of three separate passes.
void diffuse_regrow_saturate(velmorin_core::Grid& grid, const velmorin_core::SimParams& params,
                             float season);

} // namespace velmorin_physics::detail
