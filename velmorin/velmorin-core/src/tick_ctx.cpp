// The per-tick context: the two poorest agents, density blocks and spatial buckets, and the
// nearest-agent search that uses the buckets.

#include <cstdint>

#include "velmorin_core/world.h"

namespace velmorin_core {

namespace {

// Rounds the quotient up, so a partial block at the grid's edge still gets its own column or row:
// width 10 with blocks of 4 gives (10 + 3) / 4 = 3 columns. b must not be zero.
std::size_t ceil_div(std::size_t a, std::size_t b) {
  return (a + b - 1) / b;
}

// Below kIndexedPopulation both fields are cleared and callers get no cached answer. Otherwise one
// pass keeps the two smallest energies.
void find_poorest(const std::vector<float>& energy, TickCtx& ctx) {
  const std::size_t n = energy.size();
  if (n < kIndexedPopulation) {
    ctx.poorest.reset();
    ctx.second_poorest.reset();
    return;
  }
  // Equal energies or a NaN keep agent 0 first; strict comparisons, so NaN never replaces.
  std::size_t poorest = 0;
  std::size_t second = 1;
  if (energy[0] > energy[1]) {
    poorest = 1;
    second = 0;
  }
  for (std::size_t i = 2; i < n; ++i) {
    // A new minimum demotes the old poorest to second, so second stays the smallest energy other
    // than poorest. With energies {5, 3, 1}, the start gives poorest 1 and second 0; at i = 2, 1 <
    // 3 makes second 1 and poorest 2.
    if (energy[i] < energy[poorest]) {
      second = poorest;
      poorest = i;
    } else if (energy[i] < energy[second]) {
      second = i;
    }
  }
  ctx.poorest = poorest;
  ctx.second_poorest = second;
}

} // namespace

// Fills the context in a fixed order: the two poorest agents, then the density counts, then the
// bucket lists. Later stages read the population but not earlier stages.
void World::rebuild_tick_ctx(const SimParams& params) {
  const std::size_t n = lemmings.size();
  find_poorest(lemmings.energy, ctx);

  const std::uint32_t d = params.density_block;
  if (d == 0) {
    ctx.density.clear();
    ctx.density_cols = 0;
    ctx.density_block = 0;
  } else {
    const std::size_t cols = ceil_div(grid.width, d);
    const std::size_t rows = ceil_div(grid.height, d);
    // A zero-sized grid still gets one counter, so the vector is never empty.
    const std::size_t count = cols * rows > 0 ? cols * rows : 1;
    ctx.density.assign(count, 0);
    ctx.density_cols = cols;
    ctx.density_block = d;
    for (std::size_t i = 0; i < n; ++i) {
      const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
      ++ctx.density[ctx.density_index(cx, cy)];
    }
  }

  // Small populations skip the bucket index. bucket_cell 0 makes nearest_indexed fall back to
  // lemmings.nearest.
  if (n < kIndexedPopulation) {
    ctx.bucket_cell = 0; // the lists keep their storage for the next time they are used
    return;
  }
  // Buckets use the density block size, or 8-cell squares when density blocks are off.
  const std::uint32_t g = d == 0 ? 8 : d;
  const std::size_t cols = ceil_div(grid.width, g);
  const std::size_t rows = ceil_div(grid.height, g);
  const std::size_t count = cols * rows > 0 ? cols * rows : 1;
  // When the bucket count is unchanged, clearing keeps each list's capacity instead of
  // reallocating.
  if (ctx.buckets.size() == count) {
    for (auto& bucket : ctx.buckets)
      bucket.clear();
  } else {
    ctx.buckets.assign(count, {});
  }
  ctx.bucket_cols = cols;
  ctx.bucket_rows = rows;
  ctx.bucket_cell = g;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
    // Indices are pushed in ascending order into freshly cleared lists, so every bucket lists its
    // agents ascending.
    ctx.buckets[ctx.bucket_index(cx, cy)].push_back(static_cast<std::uint32_t>(i));
  }
}

// Searches square rings of buckets outward from the agent's own bucket. Any bucket outside the
// grid is skipped. The result is the nearest other agent by squared float distance, with the lower
// index winning ties.
std::optional<std::size_t> World::nearest_indexed(std::size_t i) const {
  if (i >= lemmings.size())
    return std::nullopt;
  if (ctx.bucket_cell == 0 || ctx.buckets.empty())
    return lemmings.nearest(i);

  const std::uint32_t g = ctx.bucket_cell;
  const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
  const auto bx = static_cast<std::int64_t>(TickCtx::block_of(cx, g));
  const auto by = static_cast<std::int64_t>(TickCtx::block_of(cy, g));
  const auto cols = static_cast<std::int64_t>(ctx.bucket_cols);
  const auto rows = static_cast<std::int64_t>(ctx.bucket_rows);
  // The largest ring covers the whole bucket grid from any starting bucket, so the loop can reach
  // every agent before it ends.
  const std::int64_t max_ring = cols > rows ? cols : rows;
  const float xi = lemmings.x[i];
  const float yi = lemmings.y[i];

  std::optional<std::size_t> best;
  float best_d2 = 0;
  const auto visit = [&](std::int64_t col, std::int64_t row) {
    if (col < 0 || col >= cols || row < 0 || row >= rows)
      return;
    const auto& bucket = ctx.buckets[static_cast<std::size_t>(col + row * cols)];
    for (const std::uint32_t j : bucket) {
      if (j == i)
        continue;
      const float dx = xi - lemmings.x[j];
      const float dy = yi - lemmings.y[j];
      const float d2 = dx * dx + dy * dy;
      // On equal distances the lower index wins, so the answer does not depend on the order in
      // which buckets are visited.
      if (!best || d2 < best_d2 || (d2 == best_d2 && j < *best)) {
        best = j;
        best_d2 = d2;
      }
    }
  };

  for (std::int64_t r = 0; r <= max_ring; ++r) {
    for (std::int64_t row = by - r; row <= by + r; ++row) {
      if (row < 0 || row >= rows)
        continue;
      // The top and bottom rows of a ring are walked in full and middle rows only at their two end
      // columns, so each bucket of the ring is visited exactly once.
      if (r == 0 || row == by - r || row == by + r) {
        for (std::int64_t col = bx - r; col <= bx + r; ++col)
          visit(col, row);
      } else {
        visit(bx - r, row);
        visit(bx + r, row);
      }
    }
    if (best) {
      // After ring r, every unvisited bucket starts more than r * g cells from the agent along one
      // axis. Once reach^2 is at least best_d2, no farther ring can hold a closer agent.
      const float reach = static_cast<float>(r) * static_cast<float>(g);
      if (reach * reach >= best_d2)
        break;
    }
  }
  return best;
}

} // namespace velmorin_core
