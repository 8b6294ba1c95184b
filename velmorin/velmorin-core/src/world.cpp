#include "velmorin_core/world.h"

#include "velmorin_core/fatal.h"

namespace velmorin_core {

World World::make(std::size_t width, std::size_t height) {
  return World{.grid = Grid::make(width, height)};
}

float World::relieve_at(std::size_t cell, const SimParams& params) const {
  if (cell >= grid.width * grid.height)
    fatal("relieve_at: cell index out of range");
  const auto& w = params.relieve;
  return w[0] * grid.materia[cell] + w[1] * grid.psique[cell] + w[2] * grid.poder[cell] +
         w[3] * grid.oro[cell] + w[4] * grid.degradacion[cell];
}

} // namespace velmorin_core
