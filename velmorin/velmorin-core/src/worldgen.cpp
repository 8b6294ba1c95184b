// World generation from a seed: two fractal noise fields shape the terrain bands, two
// rivers cut through them, and agents are placed on habitable ground.

#include "velmorin_core/worldgen.h"

#include <array>
#include <cmath>

#include "velmorin_core/detail/float_ops.h"
#include "velmorin_core/saturate.h"
#include "velmorin_core/trig.h"

namespace velmorin_core::worldgen {

namespace {

using detail::clamp;
using detail::fmax;
using detail::fmin;

// One draw in [0, 1), exact in single precision: the top 24 bits of the next LCG state.
float draw(std::uint64_t& state) {
  // Unsigned overflow wraps, so the state advances modulo 2^64. Each call advances it exactly
  // once, so the order of draws fixes every generated value.
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<float>(state >> 40) * 0x1p-24f;
}

struct Octave {
  std::size_t lattice;
  float weight;
};
// Each octave pairs a lattice resolution with a weight. The weights sum to 1 + 0.55 + 0.3 + 0.18 =
// 2.03, the divisor applied at the end of fbm_noise.
constexpr std::array<Octave, 4> kOctaves{{{6, 1.0f}, {12, 0.55f}, {24, 0.3f}, {96, 0.18f}}};

// Lattice coordinate of sample `i` of `extent`: cell index and smoothstep weight.
struct Sample {
  std::size_t index;
  float smooth;
};

// Maps sample i onto the lattice and caps the cell index at lattice - 1, so index + 1 still fits
// the lattice row of lattice + 1 values. For extent 100, lattice 6 and i = 50, f = 3.0 gives index
// 3 and t = 0.
Sample sample(std::size_t i, std::size_t extent, std::size_t lattice) {
  const float scale = static_cast<float>(lattice) / static_cast<float>(extent);
  const float f = static_cast<float>(i) * scale;
  std::int64_t fl = saturating_i64(std::floor(f));
  if (fl < 0)
    fl = 0;
  const auto last = static_cast<std::int64_t>(lattice - 1);
  const std::int64_t index = fl < last ? fl : last;
  const float t = clamp(f - static_cast<float>(index), 0.0f, 1.0f);
  // Smoothstep 3t^2 - 2t^3, which is 0 at t = 0, 0.5 at t = 0.5 and 1 at t = 1.
  return {static_cast<std::size_t>(index), (3.0f - 2.0f * t) * (t * t)};
}

// Elevation of a cell from the first noise value and the cell's distance from the centre.
float elevation(float n1, float d) {
  // d is 0 at the centre and 1 at the border, so edges sink by 0.28. With n1 = 0, the border gives
  // 0.02, which is in the low band, and the centre gives 0.3, which is in the high band.
  return (n1 + 0.3f) + d * -0.28f;
}

} // namespace

std::vector<float> fbm_noise(std::uint64_t seed, std::size_t width, std::size_t height) {
  std::vector<float> out(width * height, 0.0f);
  // One state runs through all octaves, so each lattice continues the previous octave's draws.
  std::uint64_t state = seed;
  std::vector<float> lattice;
  std::vector<Sample> columns(width);
  for (const Octave& octave : kOctaves) {
    const std::size_t o = octave.lattice;
    const std::size_t stride = o + 1;
    // The lattice holds (o + 1)^2 values in [-1, 1), so the right and lower neighbours of cell
    // index o - 1 exist.
    lattice.resize(stride * stride);
    for (float& v : lattice)
      v = draw(state) * 2.0f - 1.0f;
    for (std::size_t x = 0; x < width; ++x)
      columns[x] = sample(x, width, o);
    for (std::size_t y = 0; y < height; ++y) {
      const Sample sy = sample(y, height, o);
      const float* top_row = &lattice[sy.index * stride];
      const float* bottom_row = &lattice[(sy.index + 1) * stride];
      for (std::size_t x = 0; x < width; ++x) {
        const Sample sx = columns[x];
        const float a = top_row[sx.index];
        const float b = top_row[sx.index + 1];
        const float c = bottom_row[sx.index];
        const float d = bottom_row[sx.index + 1];
        const float top = a * (1.0f - sx.smooth) + b * sx.smooth;
        const float bottom = c * (1.0f - sx.smooth) + d * sx.smooth;
        // Bilinear blend of the four corners with smoothstep weights. The result stays within the
        // corners' range, [-1, 1).
        const float v = top * (1.0f - sy.smooth) + bottom * sy.smooth;
        out[y * width + x] += v * octave.weight;
      }
    }
  }
  // Dividing by the weight total keeps every value's magnitude below 1.
  for (float& v : out)
    v /= 2.03f;
  return out;
}

void carve_river(World& world, std::uint64_t& state, RiverDirection direction, std::size_t steps,
                 float half_width, float amplitude) {
  // All three draws happen before the half-width check, so the state advances by three even when
  // nothing is carved, and the next river's draws stay in step.
  const float r1 = draw(state);
  const float r2 = draw(state);
  const float r3 = draw(state);
  Grid& grid = world.grid;
  const float width = static_cast<float>(grid.width);
  const float height = static_cast<float>(grid.height);
  const bool vertical = direction == RiverDirection::Vertical;
  // The river's centre line across its cross axis, in [0, width) for a vertical river or [0,
  // height) for a horizontal one.
  const float offset = r1 * (vertical ? width : height);
  // Phase in [0, 2pi).
  const float phase = r2 * 6.2831855f;
  // Frequency in [0.06, 0.11).
  const float frequency = r3 * 0.05f + 0.06f;

  // A half-width that is not above 0 carves nothing: the falloff 1 - dist / half-width
  // would divide by zero and stamp NaN into the centre cell.
  if (!(half_width > 0.0f))
    return;
  // Offsets are scanned over the square that encloses the disc: a half-width of 2.4 gives reach 3.
  const std::int64_t reach = saturating_i64(std::ceil(half_width));

  for (std::size_t i = 0; i < steps; ++i) {
    const float meander = sin_f32(frequency * static_cast<float>(i) + phase) * amplitude;
    const float along = static_cast<float>(i);
    // A vertical river places x at the meandering centre and moves y by height / steps per step. A
    // horizontal river swaps the two roles.
    const float c = vertical ? meander + offset : along * width / static_cast<float>(steps);
    const float y0 = vertical ? along * height / static_cast<float>(steps) : meander + offset;
    for (std::int64_t dy = -reach; dy <= reach; ++dy) {
      const float y = y0 + static_cast<float>(dy);
      // Rejecting negative and too-large floats before flooring keeps the cell index inside the
      // grid.
      if (y >= height || y < 0.0f)
        continue;
      for (std::int64_t dx = -reach; dx <= reach; ++dx) {
        const float x = c + static_cast<float>(dx);
        if (x >= width || x < 0.0f)
          continue;
        const float fdx = static_cast<float>(dx);
        const float fdy = static_cast<float>(dy);
        // The distance uses only the integer offsets, not the fractional centre, so every step
        // stamps the same disc shape.
        const float dist = std::sqrt(fdx * fdx + fdy * fdy);
        if (dist > half_width)
          continue;
        // t falls from 1 at the centre to 0 at the half-width. With half-width 2.4 and dist 1, t
        // is about 0.583, so psique gains about 75.8, capped at 180.
        const float t = 1.0f - dist / half_width;
        const std::size_t k = static_cast<std::size_t>(std::floor(y)) * grid.width +
                              static_cast<std::size_t>(std::floor(x));
        grid.psique[k] = fmin(grid.psique[k] + t * 130.0f, 180.0f);
        // At the centre, t = 1, so materia keeps 5% and oro, poder and degradacion keep 20%, 20%
        // and 10%.
        grid.materia[k] *= 1.0f + t * -0.95f;
        grid.oro[k] *= 1.0f + t * -0.8f;
        grid.poder[k] *= 1.0f + t * -0.8f;
        grid.degradacion[k] *= 1.0f + t * -0.9f;
      }
    }
  }
}

// Order of work: two noise fields, the cell pass, two rivers, then agents. Everything after the
// noise draws from one state started at seed. The noise seeds are XORed with different constants,
// so the two fields differ.
World seed(std::uint64_t seed, std::size_t size, std::size_t agents, Conceptos concepts) {
  World world = World::make(size, size);
  const std::vector<float> n1 = fbm_noise(seed ^ 0x0E1E7A57ull, size, size);
  const std::vector<float> n2 = fbm_noise(seed ^ 0x4D0157CEull, size, size);
  Grid& grid = world.grid;
  const float s = static_cast<float>(size);
  std::uint64_t state = seed;

  // Cell pass: each cell falls into the first elevation band whose bound it is below.
  for (std::size_t i = 0; i < size; ++i) {
    for (std::size_t j = 0; j < size; ++j) {
      const std::size_t k = i * size + j;
      // Chebyshev distance from the centre, scaled so j = 0 or i = 0 gives 1 and the middle gives
      // 0.
      const float d = fmax(std::fabs(static_cast<float>(j) / s * 2.0f - 1.0f),
                           std::fabs(static_cast<float>(i) / s * 2.0f - 1.0f));
      const float e = elevation(n1[k], d);
      if (e < -0.18f) { // deep
        grid.psique[k] = draw(state) * 30.0f + 180.0f;
        grid.degradacion[k] = 2.0f;
      } else if (e < -0.05f) { // shore
        grid.psique[k] = draw(state) * 20.0f + 110.0f;
        grid.materia[k] = draw(state) * 4.0f;
        grid.degradacion[k] = 1.0f;
      } else if (e < 0.08f) { // low
        grid.materia[k] = (fmax(n2[k], 0.0f) * 30.0f + 45.0f) + draw(state) * 6.0f;
        grid.psique[k] = draw(state) * 8.0f + 18.0f;
        // Bands take different numbers of draws, and some draws depend on earlier ones, so the
        // state's position after each cell depends on the terrain so far.
        if (draw(state) > 0.94f)
          grid.oro[k] = draw(state) * 18.0f;
      } else if (e < 0.30f) { // hill
        const float f = clamp(n2[k] * 0.5f + 0.5f, 0.2f, 1.0f);
        grid.materia[k] = (f * 50.0f + 50.0f) + draw(state) * 5.0f;
        if (draw(state) > 0.92f)
          grid.oro[k] = draw(state) * 24.0f;
      } else if (e < 0.42f) { // high
        // g runs from 0 at e = 0.30 to 1 at e = 0.42: materia fades out as poder rises to 9.
        const float g = (e - 0.3f) / 0.12f;
        grid.materia[k] = (1.0f - g) * 35.0f + draw(state) * 4.0f;
        grid.poder[k] = g * 9.0f;
        if (draw(state) > 0.82f)
          grid.oro[k] = draw(state) * 30.0f;
      } else { // peak
        // g reaches 1 at e = 0.82 and is clamped above that, capping poder at 24 and degradacion
        // at 15.5.
        const float g = clamp((e - 0.42f) / 0.4f, 0.0f, 1.0f);
        grid.poder[k] = g * 18.0f + 6.0f;
        grid.degradacion[k] = g * g * 14.0f + 1.5f;
        if (draw(state) > 0.97f)
          grid.oro[k] = draw(state) * 35.0f;
      }
    }
  }

  // Each river gets one step per row or column. The vertical river is carved first and is wider
  // with a larger meander.
  carve_river(world, state, RiverDirection::Vertical, size, 2.4f, 0.18f * s);
  carve_river(world, state, RiverDirection::Horizontal, size, 1.8f, 0.14f * s);

  // Start actions cycle every 20 agents: six of code 1, six of code 3, four of code 0, three of
  // code 4 and one of code 2.
  static constexpr std::uint8_t kStartAction[20] = {
      1, 1, 1, 1, 1, 1, // Extraer
      3, 3, 3, 3, 3, 3, // Intercambiar
      0, 0, 0, 0,       // Mover
      4, 4, 4,          // Replicar
      2,                // Sincronizar
  };
  Lemmings& lemmings = world.lemmings;
  for (std::size_t a = 0; a < agents; ++a) {
    float x = 0;
    float y = 0;
    for (int attempt = 1; attempt <= 65; ++attempt) {
      // Positions lie in [0, s - 1), so their floors index the grid. On an empty grid they are
      // negative, which is why that case breaks before any lookup.
      x = draw(state) * (s - 1.0f);
      y = draw(state) * (s - 1.0f);
      // The 65th position is taken untested; so is every position on an empty grid, whose
      // noise field has no value to test against.
      if (attempt == 65 || size == 0)
        break;
      const auto fx = static_cast<std::size_t>(std::floor(x));
      const auto fy = static_cast<std::size_t>(std::floor(y));
      const float d = fmax(std::fabs(x / s * 2.0f - 1.0f), std::fabs(y / s * 2.0f - 1.0f));
      const float e = elevation(n1[fy * size + fx], d);
      // Accepts elevations strictly between -0.05 and 0.45. This rejects deep and shore cells and
      // the upper peak, and keeps low, hill, high and peaks below 0.45.
      if (-0.05f < e && e < 0.45f)
        break;
    }
    // Traits and energy are drawn after the position, so a retried position shifts every later
    // agent's values.
    Psi psi{};
    for (float& trait : psi)
      trait = draw(state);
    // Starting energy lies in [40, 80).
    const float energy = draw(state) * 40.0f + 40.0f;
    const std::size_t index = lemmings.spawn_big5(x, y, energy, psi, 0.5f);
    lemmings.action[index] = kStartAction[a % 20];
  }

  world.conceptos = std::move(concepts);
  return world;
}

} // namespace velmorin_core::worldgen
