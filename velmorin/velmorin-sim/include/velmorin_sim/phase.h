// Phase-diagram sweeps: one order parameter of the society over a grid of two parameters,
// mean and deviation over replica worlds per grid cell, comparison with a baseline, and
// text renderings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_core/world.h"

namespace velmorin_sim::phase {

// The quantity measured on each finished replica world.
struct OrderParam {
  // The numbering is also the index into the label column.
  enum Kind : std::uint8_t {
    PolarOrder = 0,   // Esteban-Ray polarisation of the order trait
    PolarMean = 1,    // mean polarisation of the four traits
    MoranOrder = 2,   // Moran's I (radius 6) of the order trait
    MoranMean = 3,    // mean Moran's I of the four traits
    Population = 4,    // number of agents
    Gini = 5,         // Gini coefficient of energy
    LargestTribe = 6, // share of the agents in the largest k-means tribe
  };
  Kind kind = PolarOrder;

  // Case-insensitive (ASCII) lookup among the parse names, e.g. "polarization", "gini",
  // "tribu".
  [[nodiscard]] static std::expected<OrderParam, std::string> parse(std::string_view text);
  // The order parameter of a world.
  [[nodiscard]] float extract(const velmorin_core::World& world) const;
  // The name a matrix records, e.g. "polar[ORDEN]", "gini_E".
  [[nodiscard]] std::string_view label() const;

  bool operator==(const OrderParam&) const = default;
};

// Input of a sweep.
struct PhaseSpec {
  std::string x_param; // a name of the override table (`apply_param_override`)
  std::string y_param;
  std::uint32_t x_steps = 2; // grid points along x, both ends included; at least 2
  std::uint32_t y_steps = 2;
  std::uint32_t reps = 1;  // replica worlds per cell; 0 counts as 1
  std::uint64_t ticks = 0; // ticks per replica; 0 measures the fresh world
  std::uint64_t base_seed = 0;
  float x_min = 0;
  float x_max = 1;
  float y_min = 0;
  float y_max = 1;
  OrderParam order;
};

struct PhaseDiff;

// Result of a sweep. Rows are y indices, columns x indices.
struct PhaseMatrix {
  std::vector<std::vector<float>> mean; // y_steps rows of x_steps
  std::vector<std::vector<float>> std;  // deviation over the replicas, same shape
  std::string x_param;
  std::string y_param;
  std::string order_label;
  std::uint32_t x_steps = 0;
  std::uint32_t y_steps = 0;
  std::uint32_t reps = 1; // after the 0-to-1 rule
  float x_min = 0;
  float x_max = 0;
  float y_min = 0;
  float y_max = 0;
  float min = 0;     // smallest finite mean; 0 when there is none
  float max = 1;     // largest finite mean; 1 when there is none
  float max_std = 0; // largest finite deviation, at least 0

  // Sets `min`, `max` and `max_std` from the cells.
  void recompute_range();
  // The mean at (ix, iy) scaled to [0, 1] over [min, max]; 0 when the range is empty.
  [[nodiscard]] float norm_at(std::size_t ix, std::size_t iy) const;
  // The deviation at (ix, iy) over `max_std`, in [0, 1]; 0 when every deviation is ~0.
  [[nodiscard]] float norm_std_at(std::size_t ix, std::size_t iy) const;
  // This matrix minus a baseline with the same axes, grid and order (ranges and reps may
  // differ).
  [[nodiscard]] std::expected<PhaseDiff, std::string> diff(const PhaseMatrix& baseline) const;

  // One header line, then "x,y,mean,std" per cell, rows outer, six decimals.
  [[nodiscard]] std::string to_csv_long() const;
  // A character picture of the means, highest y at the top, with axes and the ramp.
  [[nodiscard]] std::string to_ascii() const;
};

// A matrix minus its baseline, cell by cell.
struct PhaseDiff {
  std::vector<std::vector<float>> delta; // y_steps rows of x_steps
  std::string x_param;
  std::string y_param;
  std::string order_label;
  std::uint32_t x_steps = 0;
  std::uint32_t y_steps = 0;
  float x_min = 0;
  float x_max = 0;
  float y_min = 0;
  float y_max = 0;
  float max_abs = 0; // largest finite |delta|, at least 0

  // The difference at (ix, iy) over `max_abs`, in [-1, 1]; 0 when every difference is ~0.
  [[nodiscard]] float norm_signed_at(std::size_t ix, std::size_t iy) const;
};

// Called after each finished grid row with (cells done, total cells), in row order, on the
// thread that runs the sweep.
using PhaseProgress = std::function<void(std::size_t done, std::size_t total)>;

// Sets the parameter field a sweep name stands for: the names the parameter table gives
// (`velmorin_core::set_swept_param`), e.g. "move_cost", "psi_modulation" or "policy_period"
// (rounded to whole ticks, clamped to the u32 range). An unknown name lists the others.
[[nodiscard]] std::expected<void, std::string>
apply_param_override(velmorin_core::SimParams& params, std::string_view name, float value);

// Runs up to `ticks` ticks (stopping once no agent is left) and measures the world.
[[nodiscard]] float simulate_order(velmorin_core::World world,
                                   const velmorin_core::SimParams& params, std::uint64_t ticks,
                                   OrderParam order);

// Sweeps the grid `spec` describes: per cell, `reps` fresh 40 x 40 worlds of 120 agents (with
// `concepts` installed when given) run and measured. Cells and replicas run on `threads`
// workers (one per hardware thread when absent); the result does not depend on the count.
// Fails on a grid below 2 x 2 or an unknown parameter name before any world is built.
[[nodiscard]] std::expected<PhaseMatrix, std::string>
compute_phase(const PhaseSpec& spec, const velmorin_core::SimParams& base,
              const std::optional<velmorin_core::Conceptos>& concepts,
              const PhaseProgress& progress, std::optional<std::size_t> threads = std::nullopt);

} // namespace velmorin_sim::phase
