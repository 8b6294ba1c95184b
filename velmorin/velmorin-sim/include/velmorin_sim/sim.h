#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"
#include "velmorin_sim/history.h"
#include "velmorin_sim/ring.h"

namespace velmorin_sim {

// Makes a replacement world for a seed. It may keep and change state of its own.
using WorldFactory = std::function<velmorin_core::World(std::uint64_t seed)>;

// Agent positions of one tick, in agent order.
using TrailFrame = std::vector<std::pair<float, float>>;

// Drives the live world tick by tick and keeps what an interactive viewer needs around it:
// whole-world snapshots to rewind through, agent-position frames for trails, the tribes'
// cluster labels, and the replacement of the world on extinction or on request.
struct Sim {
  // Seed steps of a new epoch (both wrap modulo 2^64).
  static constexpr std::uint64_t kExtinctionMultiplier = 0x27BB2EE687B0B0FDull;
  static constexpr std::uint64_t kReseedIncrement = 0x9E3779B9ull;

  velmorin_core::World world;
  velmorin_core::SimParams params;    // the owner and the stability controller edit these
  std::uint64_t seed = 0;             // seed of the current world
  std::uint64_t ticks = 0;            // ticks since the current world was made
  std::uint64_t epoch = 0;            // world replacements since construction
  WorldHistory history;               // snapshots, oldest first
  Ring<TrailFrame> trails;            // oldest first
  std::vector<std::uint8_t> labels;   // cluster per agent of the last refresh; empty if none
  std::uint32_t cluster_period = 0;   // minimum ticks between automatic label refreshes
  std::uint64_t last_cluster_tick = 0;
  std::uint32_t scrub = 0; // 0 shows the live world; k >= 1 the snapshot k steps back
  bool running = false;    // kept for the owner; the driver never reads it
  WorldFactory factory;

  // Capacities must be at least 1 (a broken precondition aborts).
  Sim(velmorin_core::World world, velmorin_core::SimParams params, std::uint64_t seed,
      std::size_t history_cap, std::size_t trail_cap, std::uint32_t cluster_period, bool running,
      WorldFactory factory);

  // One tick, then extinction handling, a snapshot, a trail frame and, when `clusters` is
  // set and the period has passed, a refresh of the labels.
  void advance(bool clusters);
  // A new epoch with the factory's world for the next seed; the rings are emptied.
  void reseed();
  // The live world, or the snapshot `scrub` steps back (the oldest one at most).
  [[nodiscard]] const velmorin_core::World& displayed_world() const;
  // Recomputes the labels now.
  void refresh_clusters();
  void push_snapshot();
  void push_trail_frame();
};

} // namespace velmorin_sim
