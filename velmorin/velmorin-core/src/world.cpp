/*
 * Creates a world whose only explicitly set member is its width by height grid.
 */
#include "velmorin_core/world.h"

namespace velmorin_core {

World World::make(std::size_t width, std::size_t height) {
  return World{.grid = Grid::make(width, height)};
}

} // namespace velmorin_core
