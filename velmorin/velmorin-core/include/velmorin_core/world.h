#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/grid.h"
#include "velmorin_core/lemmings.h"
#include "velmorin_core/params.h"
#include <platform/log/log.h>

namespace velmorin_core {

// From this population on, the context caches the poorest agents and the spatial buckets.
inline constexpr std::size_t kIndexedPopulation = 256;

// Per-tick context, rebuilt just before the agents act and updated by births during their
// turns; stale at every other moment. It describes the agents as they were at the rebuild:
// an agent that moves stays in the block and bucket of its rebuild position.
struct TickCtx {
  std::optional<std::size_t> poorest;        // present only when n >= 256
  std::optional<std::size_t> second_poorest; // present only when n >= 256
  std::vector<std::uint32_t> density;        // agents per density block, row-major
  std::size_t density_cols = 0;
  std::uint32_t density_block = 0;                 // block edge in cells; 0 means no density data
  std::vector<std::vector<std::uint32_t>> buckets; // agent indices per bucket, row-major
  std::size_t bucket_cols = 0;
  std::size_t bucket_rows = 0;
  std::uint32_t bucket_cell = 0; // bucket edge in cells; 0 means not in use

  bool operator==(const TickCtx&) const = default;

  // Index of the density block of cell (cx, cy); density data must be present.
  [[nodiscard]] std::size_t density_index(std::size_t cx, std::size_t cy) const {
    return block_of(cx, density_block) + block_of(cy, density_block) * density_cols;
  }
  // Index of the bucket of cell (cx, cy); buckets must be in use.
  [[nodiscard]] std::size_t bucket_index(std::size_t cx, std::size_t cy) const {
    return block_of(cx, bucket_cell) + block_of(cy, bucket_cell) * bucket_cols;
  }
  // c / edge; a 32-bit division when the cell fits, which is several times quicker.
  [[nodiscard]] static std::size_t block_of(std::size_t c, std::uint32_t edge) {
    if (c <= 0xffffffffu)
      return static_cast<std::uint32_t>(c) / edge;
    return c / edge;
  }
};

// A world: grid, agents, placed concepts, tick counter and per-tick context. A plain value;
// copying it copies everything.
struct World {
  Grid grid;
  Lemmings lemmings;
  Conceptos conceptos;
  std::uint64_t tick = 0; // ticks run; saturates at the largest u64
  TickCtx ctx;

  // An empty world of the given size: zero layers, no agents, no concepts, tick 0.
  [[nodiscard]] static World make(std::size_t width, std::size_t height);

  // Relief of cell index `cell`: the `relieve`-weighted sum of the five layers, left to right.
  // Aborts when the cell is outside the grid.
  [[nodiscard]] float relieve_at(std::size_t cell, const SimParams& params) const {
    if (cell >= grid.width * grid.height)
      platform::log::fatal("velmorin_core", "relieve_at: cell index out of range");
    const auto& w = params.relieve;
    return w[0] * grid.materia[cell] + w[1] * grid.psique[cell] + w[2] * grid.poder[cell] +
           w[3] * grid.oro[cell] + w[4] * grid.degradacion[cell];
  }

  // Recomputes the whole context from the current agents.
  void rebuild_tick_ctx(const SimParams& params);
  // The nearest other agent: through the buckets when they are in use (candidates by their
  // rebuild position, distances by current position), otherwise `Lemmings::nearest`.
  [[nodiscard]] std::optional<std::size_t> nearest_indexed(std::size_t i) const;

  // Agent i's turn: abundance replication, then the action of its code.
  void step_lemming(std::size_t i, const SimParams& params);
  void act_mover(std::size_t i, const SimParams& params);
  void act_extraer(std::size_t i, const SimParams& params);
  void act_sincronizar(std::size_t i, const SimParams& params);
  void act_intercambiar(std::size_t i, const SimParams& params);
  void act_replicar(std::size_t i, const SimParams& params);
  void act_degradar(std::size_t i, const SimParams& params);

  bool operator==(const World&) const = default;
};

// The action chosen from four psi traits: highest weighted score, ties to the lower code,
// NaN scores never win.
[[nodiscard]] std::uint8_t select_action_argmax(const Psi& psi, const SimParams& params);
// The five-trait form: adds `action_weights_ext[k] * psi5` to each score.
[[nodiscard]] std::uint8_t select_action_argmax5(const Psi& psi, float psi5,
                                                 const SimParams& params);

} // namespace velmorin_core
