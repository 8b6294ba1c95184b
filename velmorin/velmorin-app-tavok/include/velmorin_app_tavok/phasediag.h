#pragma once
// The phase lab: which two parameters a sweep spans, its grid, ticks and replicas, the
// order parameter, the last result and an A/B baseline.
#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velmorin_core/conceptos.h"
#include "velmorin_core/params.h"
#include "velmorin_sim/phase.h"

namespace velmorin_app_tavok::phasediag {

// The sweepable parameters, by the names the sweep accepts.
inline constexpr std::array<std::string_view, 11> PHASE_PARAMS{
    "psi_modulation", "contagion_rate", "social_radius",   "homophily_threshold",
    "policy_period",  "regrowth_rate",  "metabolic_cost",  "carrying_capacity",
    "extract_rate",   "move_cost",      "season_amplitude"};

// Upper end of a sweep axis (the lower end is 0); 1 for any other name.
[[nodiscard]] float param_range(std::string_view name);

// Positions and radii × 1/6: the main 240-cell grid onto the 40-cell grids of the lab.
[[nodiscard]] velmorin_core::Conceptos scaled_conceptos(const velmorin_core::Conceptos& pack);

enum class PhaseView : std::uint8_t { Mean = 0, Sigma = 1, Diff = 2 };

struct PhaseLab {
  std::optional<std::pair<std::size_t, std::size_t>> progress; // (done, total) while running
  std::optional<velmorin_sim::phase::PhaseMatrix> current;
  std::optional<velmorin_sim::phase::PhaseMatrix> baseline;
  std::size_t x_axis = 1; // index into PHASE_PARAMS
  std::size_t y_axis = 3;
  std::uint32_t steps = 10;
  std::uint64_t ticks = 120;
  std::uint32_t reps = 1;
  bool with_concepts = false;
  PhaseView view = PhaseView::Mean;
  velmorin_sim::phase::OrderParam order{};
  std::optional<std::string> error; // why the last sweep failed; cleared by the next run

  void bump_steps(std::int32_t delta);
  void bump_ticks(std::int32_t delta);
  void bump_reps(std::int32_t delta);
  void cycle_order();
  // The next index after `axis` that is not `other`, modulo 11.
  [[nodiscard]] static std::size_t next_axis(std::size_t axis, std::size_t other);
  [[nodiscard]] std::vector<PhaseView> available_views() const;
  void toggle_view();
  void freeze_baseline() { baseline = current; }
  void clear_baseline();
  [[nodiscard]] bool has_compatible_baseline() const;
  [[nodiscard]] velmorin_sim::phase::PhaseSpec spec(std::uint64_t base_seed) const;
};

// The sweep job's body: runs the sweep, reporting (done, total) after each row, and returns
// the result, or the failure's text after printing it.
[[nodiscard]] std::expected<velmorin_sim::phase::PhaseMatrix, std::string>
run_sweep(const velmorin_sim::phase::PhaseSpec& spec, const velmorin_core::SimParams& params,
          const std::optional<velmorin_core::Conceptos>& concepts,
          const std::function<void(std::size_t, std::size_t)>& progress);

} // namespace velmorin_app_tavok::phasediag
