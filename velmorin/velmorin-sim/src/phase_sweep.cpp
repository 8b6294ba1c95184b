#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "velmorin_core/worldgen.h"
#include "velmorin_physics/tick.h"
#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

using velmorin_core::Conceptos;
using velmorin_core::SimParams;
using velmorin_core::World;

// Replica worlds are small on purpose: it keeps a lab sweep interactive.
constexpr std::size_t kReplicaSize = 40;
constexpr std::size_t kReplicaAgents = 120;

float grid_value(float lo, float hi, std::uint32_t steps, std::size_t i) {
  return lo + static_cast<float>(i) / static_cast<float>(steps - 1) * (hi - lo);
}

// Everything a replica needs, fixed before the first one runs; read-only while workers run.
struct Sweep {
  const PhaseSpec& spec;
  const SimParams& base;
  const std::optional<Conceptos>& concepts;
  std::uint32_t reps;
  std::vector<float> xs; // grid value per column
  std::vector<float> ys; // grid value per row

  [[nodiscard]] std::size_t cells_per_row() const { return spec.x_steps; }
  [[nodiscard]] std::size_t items() const {
    return static_cast<std::size_t>(spec.x_steps) * spec.y_steps * reps;
  }

  // Replica r of cell (ix, iy), as item (iy * x_steps + ix) * reps + r.
  [[nodiscard]] float run_item(std::size_t item) const {
    const std::size_t cell = item / reps;
    const std::uint64_t r = item % reps;
    const std::size_t iy = cell / spec.x_steps;
    const std::size_t ix = cell % spec.x_steps;
    const std::uint64_t seed = spec.base_seed + static_cast<std::uint64_t>(cell) * 1000u + r;

    World world = velmorin_core::worldgen::seed(seed, kReplicaSize, kReplicaAgents, Conceptos{});
    if (concepts)
      world.conceptos = *concepts;
    SimParams params = base;
    // The names were checked before the sweep started.
    (void)apply_param_override(params, spec.x_param, xs[ix]);
    (void)apply_param_override(params, spec.y_param, ys[iy]);
    return simulate_order(std::move(world), params, spec.ticks, spec.order);
  }
};

// Mean and deviation of one cell's replica values, summed in order in double.
void reduce_cell(std::span<const float> values, float& mean, float& deviation) {
  double sum = 0.0;
  double sum_sq = 0.0;
  for (float v : values) {
    const double w = v;
    sum += w;
    sum_sq += w * w;
  }
  const double n = static_cast<double>(values.size());
  const double m = sum / n;
  mean = static_cast<float>(m);
  deviation = static_cast<float>(std::sqrt(std::max(sum_sq / n - m * m, 0.0)));
}

// Runs every item on up to `workers` threads, claiming items in grid order. The calling
// thread waits for each row in turn, reduces it and reports it, so progress stays in row
// order and is never reported concurrently. False, with nothing run, when no thread could be
// started.
bool run_parallel(const Sweep& sweep, std::size_t workers, std::vector<float>& values,
                  const std::function<void(std::size_t row)>& row_done) {
  const std::size_t rows = sweep.spec.y_steps;
  const std::size_t per_row = sweep.cells_per_row() * sweep.reps;
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable row_finished;
  std::vector<std::size_t> finished(rows, 0); // items done per row, under `mutex`

  // Declared last, so leaving the scope (also through a throwing callback) first asks the
  // workers to stop after their current item and joins them.
  std::vector<std::jthread> pool;
  pool.reserve(workers);
  for (std::size_t w = 0; w < workers; ++w) {
    try {
      pool.emplace_back([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
          const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
          if (item >= values.size())
            return;
          values[item] = sweep.run_item(item);
          const std::size_t row = item / per_row;
          std::lock_guard lock(mutex);
          if (++finished[row] == per_row)
            row_finished.notify_all();
        }
      });
    } catch (const std::system_error&) {
      break; // the threads already started share the work
    }
  }
  if (pool.empty())
    return false;

  for (std::size_t row = 0; row < rows; ++row) {
    {
      std::unique_lock lock(mutex);
      row_finished.wait(lock, [&] { return finished[row] == per_row; });
    }
    row_done(row);
  }
  return true;
}

} // namespace

float simulate_order(World world, const SimParams& params, std::uint64_t ticks, OrderParam order) {
  for (std::uint64_t t = 0; t < ticks; ++t) {
    velmorin_physics::tick::tick(world, params);
    if (world.lemmings.empty())
      break;
  }
  return order.extract(world);
}

std::expected<PhaseMatrix, std::string> compute_phase(const PhaseSpec& spec, const SimParams& base,
                                                      const std::optional<Conceptos>& concepts,
                                                      const PhaseProgress& progress,
                                                      std::optional<std::size_t> threads) {
  // 1-2. Refuse a degenerate grid and unknown names before any world is built.
  if (spec.x_steps < 2 || spec.y_steps < 2) {
    return std::unexpected("x_steps e y_steps deben ser ≥ 2 (recibí " +
                           std::to_string(spec.x_steps) + "×" + std::to_string(spec.y_steps) + ")");
  }
  SimParams probe = base;
  if (auto ok = apply_param_override(probe, spec.x_param, spec.x_min); !ok) {
    return std::unexpected(ok.error());
  }
  if (auto ok = apply_param_override(probe, spec.y_param, spec.y_min); !ok) {
    return std::unexpected(ok.error());
  }

  // 3. The grid.
  Sweep sweep{spec, base, concepts, std::max<std::uint32_t>(spec.reps, 1), {}, {}};
  for (std::size_t ix = 0; ix < spec.x_steps; ++ix) {
    sweep.xs.push_back(grid_value(spec.x_min, spec.x_max, spec.x_steps, ix));
  }
  for (std::size_t iy = 0; iy < spec.y_steps; ++iy) {
    sweep.ys.push_back(grid_value(spec.y_min, spec.y_max, spec.y_steps, iy));
  }
  PhaseMatrix matrix{
      .mean = std::vector(spec.y_steps, std::vector<float>(spec.x_steps, 0.0f)),
      .std = std::vector(spec.y_steps, std::vector<float>(spec.x_steps, 0.0f)),
      .x_param = spec.x_param,
      .y_param = spec.y_param,
      .order_label = std::string(spec.order.label()),
      .x_steps = spec.x_steps,
      .y_steps = spec.y_steps,
      .reps = sweep.reps,
      .x_min = spec.x_min,
      .x_max = spec.x_max,
      .y_min = spec.y_min,
      .y_max = spec.y_max,
      .min = 0.0f,
      .max = 1.0f,
      .max_std = 0.0f,
  };

  // 4. Every replica of every cell, then per row the cell statistics and the progress.
  std::vector<float> values(sweep.items(), 0.0f);
  const std::size_t total_cells = static_cast<std::size_t>(spec.x_steps) * spec.y_steps;
  const auto row_done = [&](std::size_t iy) {
    for (std::size_t ix = 0; ix < spec.x_steps; ++ix) {
      const std::size_t first = (iy * spec.x_steps + ix) * sweep.reps;
      reduce_cell(std::span<const float>(values).subspan(first, sweep.reps), matrix.mean[iy][ix],
                  matrix.std[iy][ix]);
    }
    if (progress)
      progress((iy + 1) * spec.x_steps, total_cells);
  };

  std::size_t workers = threads.value_or(std::thread::hardware_concurrency());
  workers = std::clamp<std::size_t>(workers, 1, values.size());
  if (workers == 1 || !run_parallel(sweep, workers, values, row_done)) {
    for (std::size_t item = 0; item < values.size(); ++item) {
      values[item] = sweep.run_item(item);
      if ((item + 1) % (spec.x_steps * sweep.reps) == 0)
        row_done(item / (spec.x_steps * sweep.reps));
    }
  }

  // 5. The range.
  matrix.recompute_range();
  return matrix;
}

} // namespace velmorin_sim::phase
