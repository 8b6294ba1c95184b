/*
 * Holds the settings of the phase-diagram lab and runs its sweeps. PhaseLab keeps the axes, step
 * count, ticks, repetitions, order parameter and view, and its bump and cycle methods hold each
 * one in a fixed range. spec() turns these settings into a PhaseSpec whose two axes each run from
 * 0 to the parameter's listed maximum. run_sweep forwards to compute_phase and writes any failure
 * to stderr.
 */
#include "velmorin_app_tavok/phasediag.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace velmorin_app_tavok::phasediag {

// A linear lookup; any name not listed has a range of 1.
float param_range(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, float>, 10> kMax{{
      {"psi_modulation", 1.0f},
      {"contagion_rate", 0.5f},
      {"social_radius", 30.0f},
      {"homophily_threshold", 2.0f},
      {"policy_period", 60.0f},
      {"regrowth_rate", 0.1f},
      {"metabolic_cost", 0.5f},
      {"carrying_capacity", 100.0f},
      {"extract_rate", 6.0f},
      {"move_cost", 0.5f},
  }};
  for (const auto& [n, max] : kMax)
    if (n == name)
      return max;
  return 1.0f;
}

// Works on a copy, scaling positions and radii by a sixth; for example, pos_x 120 becomes 20.
velmorin_core::Conceptos scaled_conceptos(const velmorin_core::Conceptos& pack) {
  constexpr float kSixth = 1.0f / 6.0f;
  velmorin_core::Conceptos out = pack;
  for (auto& c : out.items) {
    c.pos_x *= kSixth;
    c.pos_y *= kSixth;
    c.radius *= kSixth;
  }
  return out;
}

void PhaseLab::bump_steps(std::int32_t delta) {
  // The step count is kept within [4, 24].
  steps = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(steps) + delta, 4, 24));
}

void PhaseLab::bump_ticks(std::int32_t delta) {
  ticks = static_cast<std::uint64_t>(
      std::clamp<std::int64_t>(static_cast<std::int64_t>(ticks) + delta, 40, 600));
}

void PhaseLab::bump_reps(std::int32_t delta) {
  reps = static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(reps) + delta, 1, 8));
}

void PhaseLab::cycle_order() {
  // Wraps around after 7 kinds.
  order.kind = static_cast<velmorin_sim::phase::OrderParam::Kind>((order.kind + 1) % 7);
}

// Skips the other axis; for example, with 10 params, axis 9 and other 0, the next axis is 1.
std::size_t PhaseLab::next_axis(std::size_t axis, std::size_t other) {
  std::size_t next = (axis + 1) % PHASE_PARAMS.size();
  if (next == other)
    next = (next + 1) % PHASE_PARAMS.size();
  return next;
}

// Mean is always offered; Sigma needs at least two repetitions, and Diff needs a compatible
// baseline.
std::vector<PhaseView> PhaseLab::available_views() const {
  std::vector<PhaseView> views{PhaseView::Mean};
  if (reps >= 2)
    views.push_back(PhaseView::Sigma);
  if (has_compatible_baseline())
    views.push_back(PhaseView::Diff);
  return views;
}

void PhaseLab::toggle_view() {
  const auto views = available_views();
  const auto at = std::find(views.begin(), views.end(), view);
  // When the current view is no longer offered, it moves to the second view, or to Mean when only
  // one is offered (1 % 1 = 0).
  if (at == views.end())
    view = views[1 % views.size()];
  else
    view = views[(static_cast<std::size_t>(at - views.begin()) + 1) % views.size()];
}

void PhaseLab::clear_baseline() {
  baseline.reset();
  if (view == PhaseView::Diff)
    view = PhaseView::Mean;
}

// Compatible means the same grid size, the same axis parameters and the same order label.
bool PhaseLab::has_compatible_baseline() const {
  return current && baseline && current->x_steps == baseline->x_steps &&
         current->y_steps == baseline->y_steps && current->x_param == baseline->x_param &&
         current->y_param == baseline->y_param && current->order_label == baseline->order_label;
}

velmorin_sim::phase::PhaseSpec PhaseLab::spec(std::uint64_t base_seed) const {
  velmorin_sim::phase::PhaseSpec s;
  // The modulo keeps any axis index within the table.
  s.x_param = std::string(PHASE_PARAMS[x_axis % PHASE_PARAMS.size()]);
  s.y_param = std::string(PHASE_PARAMS[y_axis % PHASE_PARAMS.size()]);
  s.x_steps = steps;
  s.y_steps = steps;
  s.reps = reps;
  s.ticks = ticks;
  s.base_seed = base_seed;
  s.x_min = 0.0f;
  s.x_max = param_range(s.x_param);
  s.y_min = 0.0f;
  s.y_max = param_range(s.y_param);
  s.order = order;
  return s;
}

std::expected<velmorin_sim::phase::PhaseMatrix, std::string>
run_sweep(const velmorin_sim::phase::PhaseSpec& spec, const velmorin_core::SimParams& params,
          const std::optional<velmorin_core::Conceptos>& concepts,
          const std::function<void(std::size_t, std::size_t)>& progress) {
  auto result = velmorin_sim::phase::compute_phase(spec, params, concepts, progress);
  if (!result)
    std::fprintf(stderr, "velmorin \xc2\xb7 diagrama de fases: %s\n", result.error().c_str());
  return result;
}

} // namespace velmorin_app_tavok::phasediag
