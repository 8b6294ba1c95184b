#include "velmorin_physics/social.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "velmorin_physics/spatial.h"

namespace velmorin_physics::social {

using velmorin_core::Psi;
using velmorin_core::SimParams;
using velmorin_core::World;

namespace {

// Per-thread storage so that a steady tick allocates nothing here.
struct Scratch {
  std::vector<Psi> psi;    // snapshot of psi
  std::vector<float> psi5; // snapshot of psi5 (five-trait mode)
  std::vector<Psi> new_psi;
  std::vector<float> new_psi5;
  spatial::CellIndex index;
  std::vector<std::uint32_t> candidates;
  std::vector<std::uint32_t> everyone; // 0 .. n-1, the plain scan's candidates
  std::vector<std::uint64_t> marks;    // one bit per agent, all clear between uses
};
thread_local Scratch t_scratch;

struct Rule {
  float radius2;
  double rate;
  bool psi_filter;
  float homophily2;
  bool five;
};

// New psi of agent i from its candidates (ascending, i possibly among them). Both search
// paths run exactly this, so equal candidate lists give equal bits.
//
// The loop is branch-free, since whether a candidate counts is unpredictable: one that does
// not count adds +0.0 (its value masked to all-zero bits), which leaves a sum unchanged bit
// for bit (a sum that starts at +0.0 never becomes -0.0 under rounding to nearest), and the
// count grows by the test's outcome.
inline double masked(float v, std::uint64_t mask) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(static_cast<double>(v)) & mask);
}

template <bool kFilter, bool kFive>
void blend(std::size_t i, const std::vector<std::uint32_t>& candidates, const World& world,
           Scratch& s, const Rule& rule) {
  const float* xs = world.lemmings.x.data();
  const float* ys = world.lemmings.y.data();
  const Psi* psi = s.psi.data();
  const float* psi5 = s.psi5.data();
  const float xi = xs[i];
  const float yi = ys[i];
  const Psi pi = psi[i];
  const float p5i = kFive ? psi5[i] : 0.0f;
  double sum0 = 0, sum1 = 0, sum2 = 0, sum3 = 0, sum5 = 0;
  std::size_t count = 0;
  for (const std::uint32_t j : candidates) {
    const float dx = xs[j] - xi;
    const float dy = ys[j] - yi;
    const float d2 = dx * dx + dy * dy;
    const Psi& pj = psi[j];
    bool counts = (j != i) & !(d2 > rule.radius2);
    if constexpr (kFilter) {
      float h = 0.0f;
      for (std::size_t t = 0; t < 4; ++t) {
        const float d = pj[t] - pi[t];
        h += d * d;
      }
      if constexpr (kFive) {
        const float d = psi5[j] - p5i;
        h += d * d;
      }
      counts &= !(h > rule.homophily2);
    }
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(counts);
    sum0 += masked(pj[0], mask);
    sum1 += masked(pj[1], mask);
    sum2 += masked(pj[2], mask);
    sum3 += masked(pj[3], mask);
    if constexpr (kFive)
      sum5 += masked(psi5[j], mask);
    count += counts;
  }
  if (count == 0)
    return;
  const double c = static_cast<double>(count);
  const double sum[4] = {sum0, sum1, sum2, sum3};
  Psi& out = s.new_psi[i];
  for (std::size_t t = 0; t < 4; ++t) {
    const double old = pi[t];
    out[t] = static_cast<float>(old + rule.rate * (sum[t] / c - old));
  }
  if constexpr (kFive) {
    const double old = p5i;
    s.new_psi5[i] = static_cast<float>(old + rule.rate * (sum5 / c - old));
  }
}

// The agents of the 3 x 3 index cells around cell (gx, gy), ascending: the list that
// `CellIndex::candidates_sorted` gives for any position in that cell. The cells' lists are
// concatenated, then put in order through a bit per agent when the indices are dense
// enough for that to beat a sort (a small radius among many agents leaves them sparse).
void gather_sorted(const spatial::CellIndex& index, std::size_t gx, std::size_t gy,
                   std::vector<std::uint64_t>& marks, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::size_t row_first = gy > 0 ? gy - 1 : 0;
  const std::size_t row_last = gy + 1 < index.rows ? gy + 1 : index.rows - 1;
  const std::size_t col_first = gx > 0 ? gx - 1 : 0;
  const std::size_t col_last = gx + 1 < index.cols ? gx + 1 : index.cols - 1;
  for (std::size_t row = row_first; row <= row_last; ++row) {
    for (std::size_t col = col_first; col <= col_last; ++col) {
      const auto& cell = index.cells[col + row * index.cols];
      out.insert(out.end(), cell.begin(), cell.end());
    }
  }
  if (out.empty())
    return;
  std::size_t lowest = marks.size();
  std::size_t highest = 0;
  for (const std::uint32_t j : out) {
    const std::size_t word = j / 64;
    lowest = word < lowest ? word : lowest;
    highest = word > highest ? word : highest;
  }
  if (highest - lowest + 1 > 2 * out.size()) {
    std::sort(out.begin(), out.end());
    return;
  }
  std::uint64_t* words = marks.data();
  for (const std::uint32_t j : out)
    words[j / 64] |= std::uint64_t{1} << (j % 64);
  std::uint32_t* next = out.data(); // each agent sits in exactly one cell: same count
  for (std::size_t word = lowest; word <= highest; ++word) {
    std::uint64_t bits = words[word];
    words[word] = 0;
    while (bits != 0) {
      *next++ = static_cast<std::uint32_t>(word * 64 + std::countr_zero(bits));
      bits &= bits - 1;
    }
  }
}

using BlendFn = void (*)(std::size_t, const std::vector<std::uint32_t>&, const World&, Scratch&,
                         const Rule&);

BlendFn blend_for(const Rule& rule) {
  if (rule.psi_filter)
    return rule.five ? blend<true, true> : blend<true, false>;
  return rule.five ? blend<false, true> : blend<false, false>;
}

} // namespace

void apply_social_contagion(World& world, const SimParams& params) {
  apply_social_contagion(world, params, NeighbourSearch::ByPopulation);
}

void apply_social_contagion(World& world, const SimParams& params, NeighbourSearch search) {
  const float radius = params.social_radius;
  const float rate = params.contagion_rate;
  auto& agents = world.lemmings;
  const std::size_t n = agents.size();
  if (!(radius > 0.0f) || !(rate > 0.0f) || n <= 1)
    return;

  const float h = params.homophily_threshold;
  const Rule rule{
      .radius2 = radius * radius,
      .rate = static_cast<double>(rate),
      .psi_filter = h > 0.0f,
      .homophily2 = h * h,
      .five = params.big_five && agents.psi5_complete(),
  };

  Scratch& s = t_scratch;
  s.psi.assign(agents.psi.begin(), agents.psi.end());
  s.new_psi.assign(agents.psi.begin(), agents.psi.end());
  if (rule.five) {
    s.psi5.assign(agents.psi5.begin(), agents.psi5.end());
    s.new_psi5.assign(agents.psi5.begin(), agents.psi5.end());
  }

  const bool indexed =
      search == NeighbourSearch::CellIndex ||
      (search == NeighbourSearch::ByPopulation && n >= velmorin_core::kIndexedPopulation);
  const BlendFn blend = blend_for(rule);
  if (!indexed) {
    s.everyone.resize(n);
    for (std::size_t j = 0; j < n; ++j)
      s.everyone[j] = static_cast<std::uint32_t>(j);
    for (std::size_t i = 0; i < n; ++i)
      blend(i, s.everyone, world, s, rule);
  } else {
    // Cells are at least one cell of the grid wide: a radius far below that would make
    // (width / radius)^2 cell lists. Wider cells still hold every neighbour within the
    // radius in the 3 x 3 block, and the distance test keeps the same neighbours.
    const float cell = radius > 1.0f ? radius : 1.0f;
    const float far_x = static_cast<float>(world.grid.width) - 1.0f;
    const float far_y = static_cast<float>(world.grid.height) - 1.0f;
    s.index.rebuild(agents.x, agents.y, 0.0f, 0.0f, far_x > radius ? far_x : radius,
                    far_y > radius ? far_y : radius, cell);
    // Every agent of one index cell has the same candidates: gather them once per cell.
    // The update reads only the snapshot, so visiting agents by cell changes nothing.
    s.marks.assign((n + 63) / 64, 0);
    for (std::size_t gy = 0; gy < s.index.rows; ++gy) {
      for (std::size_t gx = 0; gx < s.index.cols; ++gx) {
        const auto& members = s.index.cells[gx + gy * s.index.cols];
        if (members.empty())
          continue;
        gather_sorted(s.index, gx, gy, s.marks, s.candidates);
        for (const std::uint32_t i : members)
          blend(i, s.candidates, world, s, rule);
      }
    }
  }

  // Copied back rather than swapped, so the agent lists keep their own (grown) storage.
  std::copy(s.new_psi.begin(), s.new_psi.end(), agents.psi.begin());
  if (rule.five)
    std::copy(s.new_psi5.begin(), s.new_psi5.end(), agents.psi5.begin());
}

} // namespace velmorin_physics::social
