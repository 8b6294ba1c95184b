/*
 * Builds a grid of five float layers, each width × height cells and filled with zeros, and maps
 * layer indices 0 to 4 onto them in a fixed order. The const lookup forwards to the non-const one
 * so that both share a single switch.
 */
#include "velmorin_core/grid.h"

#include <platform/log/log.h>

namespace velmorin_core {

Grid Grid::make(std::size_t width, std::size_t height) {
  const std::size_t n = width * height;
  return Grid{
      .materia = std::vector<float>(n, 0.0f),
      .psique = std::vector<float>(n, 0.0f),
      .poder = std::vector<float>(n, 0.0f),
      .oro = std::vector<float>(n, 0.0f),
      .degradacion = std::vector<float>(n, 0.0f),
      .width = width,
      .height = height,
  };
}

std::vector<float>& Grid::layer(std::size_t index) {
  switch (index) {
  case 0:
    return materia;
  case 1:
    return psique;
  case 2:
    return poder;
  case 3:
    return oro;
  case 4:
    return degradacion;
  }
  // Any index of five or more is fatal, so there is no fallback reference to return.
  platform::log::fatal("velmorin_core", "Grid::layer: index out of range");
}

const std::vector<float>& Grid::layer(std::size_t index) const {
  // The const_cast only reaches the shared switch, and the reference it returns is made const
  // again.
  return const_cast<Grid*>(this)->layer(index);
}

} // namespace velmorin_core
