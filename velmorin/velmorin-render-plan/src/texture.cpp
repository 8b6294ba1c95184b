/*
 * Scatters small square specks over a cell's diamond according to the amounts in its five layers.
 * texture_unit hashes a cell position and a salt to a value in [0, 1), so the same cell and the
 * same inputs always give the same specks. add_texture uses a fixed salt for each speck to place
 * it and pushes it a little above the cell's depth.
 */
#include <algorithm>

#include "velmorin_render_plan/builder.h"

namespace velmorin_render_plan {
namespace {

constexpr float kSpread = 0.7f; // specks stay within 0.7 units of the diamond centre

struct Speck {
  std::uint32_t salt; // of x; y uses salt + 1
  float size;         // in units
  Rgba rgba;
};

} // namespace

// Mixes the three inputs with multiplies and shifts in wrapping 32-bit arithmetic. It keeps the
// top 24 bits and scales them by 2^-24, so the result lies in [0, 1) and is exact in a float.
// Inputs (0, 0, 0) give 0.
float texture_unit(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
  std::uint32_t v = x * 0x9E3779B1u + y * 0x85EBCA6Bu + salt * 0xC2B2AE35u;
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  v ^= v >> 16;
  return float(v >> 8) * 0x1p-24f;
}

// The layer tests use >, so a NaN amount adds no speck. Each speck centre lies within ±0.7·u of
// (cx, cy) on each axis, its side is size·u, and its depth is depth + 0.05.
void add_texture(std::vector<Quad>& quads, const velmorin_core::Grid& grid, std::size_t cell,
                 std::uint32_t x, std::uint32_t y, float cx, float cy, float u, float depth,
                 const Palette& palette) {
  const float materia = grid.materia.at(cell), psique = grid.psique.at(cell),
              poder = grid.poder.at(cell), oro = grid.oro.at(cell),
              degradacion = grid.degradacion.at(cell);
  const auto scaled = [](Rgba c, float f) { return Rgba{c.r * f, c.g * f, c.b * f, c.a}; };
  const auto put = [&](const Speck& s) {
    const float px = cx + (2 * texture_unit(x, y, s.salt) - 1) * kSpread * u;
    const float py = cy + (2 * texture_unit(x, y, s.salt + 1) - 1) * kSpread * u;
    const float side = s.size * u;
    quads.push_back({s.rgba, px - side / 2, py - side / 2, side, side, depth + 0.05f});
  };

  if (materia > 8) {
    // For example, materia 30 gives two tufts, with salts 11 and 18.
    const int tufts = materia > 50 ? 3 : materia > 20 ? 2 : 1;
    const Rgba tuft = scaled(palette.layers[0], 0.45f);
    for (int j = 0; j < tufts; ++j)
      put({std::uint32_t(11 + 7 * j), 0.18f, tuft});
  }
  if (oro > 4) {
    const Rgba o = palette.layers[3];
    put({41,
         0.16f,
         {std::min(o.r + 0.2f, 1.0f), std::min(o.g + 0.2f, 1.0f), std::max(o.b * 0.4f, 0.0f), 1}});
  }
  if (degradacion > 0.5f) {
    const Rgba mark = scaled(palette.layers[4], 0.55f);
    put({57, 0.22f, mark});
    if (degradacion > 2)
      put({71, 0.16f, mark});
  }
  if (psique > 8) {
    const Rgba p = palette.layers[1];
    put({83, 0.22f, {p.r, p.g, p.b, 0.55f}});
  }
  if (poder > 6)
    put({97, 0.14f, scaled(palette.layers[2], 0.85f)});
}

} // namespace velmorin_render_plan
