#include "velmorin_core/grid.h"

#include <cmath>
#include <cstdint>

#include "velmorin_core/fatal.h"
#include "velmorin_core/saturate.h"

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

namespace {

std::size_t clamp_axis(float v, std::size_t extent) {
  const std::int64_t c = saturating_i64(std::floor(v));
  if (c <= 0) return 0;
  const auto last = extent - 1;
  return static_cast<std::uint64_t>(c) > last ? last : static_cast<std::size_t>(c);
}

} // namespace

std::pair<std::size_t, std::size_t> Grid::clamp_cell(float x, float y) const {
  if (width == 0 || height == 0) fatal("clamp_cell: the grid has no cells");
  return {clamp_axis(x, width), clamp_axis(y, height)};
}

std::vector<float>& Grid::layer(std::size_t index) {
  switch (index) {
  case 0: return materia;
  case 1: return psique;
  case 2: return poder;
  case 3: return oro;
  case 4: return degradacion;
  }
  fatal("Grid::layer: index out of range");
}

const std::vector<float>& Grid::layer(std::size_t index) const {
  return const_cast<Grid*>(this)->layer(index);
}

} // namespace velmorin_core
