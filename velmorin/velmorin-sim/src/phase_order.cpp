/*
 * Turns a user-given name into an order parameter and measures that quantity on a simulated World.
 * parse folds the text to lowercase and looks it up in an alias table; label looks up a display
 * string by kind; extract computes the value from PsiMetrics, WorldStats or a psi k-means
 * clustering. apply_param_override wraps set_swept_param, and on an unknown name it returns an
 * error that lists the accepted names.
 */
#include <algorithm>
#include <array>
#include <string>

#include "velmorin_core/metrics.h"
#include "velmorin_core/params_json.h"
#include "velmorin_core/psi_metrics.h"
#include "velmorin_sim/phase.h"

namespace velmorin_sim::phase {
namespace {

using velmorin_core::SimParams;

// Several aliases can map to one kind.
struct ParseName {
  std::string_view name;
  OrderParam::Kind kind;
};

// Matching compares for exact equality after lowercasing, so an entry only matches if it is
// written in lowercase.
constexpr std::array<ParseName, 14> kParseNames = {{
    {"polar_orden", OrderParam::PolarOrder},
    {"polarization", OrderParam::PolarOrder},
    {"polar", OrderParam::PolarOrder},
    {"polar_mean", OrderParam::PolarMean},
    {"moran_orden", OrderParam::MoranOrder},
    {"moran", OrderParam::MoranOrder},
    {"moran_mean", OrderParam::MoranMean},
    {"n", OrderParam::Population},
    {"population", OrderParam::Population},
    {"poblacion", OrderParam::Population},
    {"gini", OrderParam::Gini},
    {"largest_tribe", OrderParam::LargestTribe},
    {"tribe", OrderParam::LargestTribe},
    {"tribu", OrderParam::LargestTribe},
}};

// label() indexes this array by kind, so the label at position i belongs to the kind whose value
// is i.
constexpr std::array<std::string_view, 7> kLabels = {
    "polar[ORDEN]", "polar[media]", "moran[ORDEN]", "moran[media]", "N", "gini_E", "tribu_max",
};

// Left to right in f32, then the quarter.
float mean_of_four(const std::array<float, 4>& v) {
  // Example: {1, 2, 3, 4} sums to 10, and 10 * 0.25 gives 2.5.
  return (((v[0] + v[1]) + v[2]) + v[3]) * 0.25f;
}

} // namespace

std::expected<OrderParam, std::string> OrderParam::parse(std::string_view text) {
  std::string lower(text);
  // Only ASCII A–Z are folded, with no locale, so accented UTF-8 letters stay as they are and will
  // not match the ASCII aliases.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  for (const ParseName& entry : kParseNames) {
    if (entry.name == lower)
      return OrderParam{entry.kind};
  }
  // The error echoes the lowercased text and lists one alias per kind.
  return std::unexpected("orden desconocido `" + lower +
                         "`; opciones: polar_orden, polar_mean, moran_orden, moran_mean, n, "
                         "gini, largest_tribe");
}

std::string_view OrderParam::label() const {
  return kLabels[kind];
}

float OrderParam::extract(const velmorin_core::World& world) const {
  using velmorin_core::PsiMetrics;
  using velmorin_core::WorldStats;
  switch (kind) {
  case PolarOrder:
    // Index 0 is the first of four components; the Mean kinds average all four instead.
    return PsiMetrics::from_world(world).polar[0];
  case PolarMean:
    return mean_of_four(PsiMetrics::from_world(world).polar);
  case MoranOrder:
    return PsiMetrics::from_world(world).moran[0];
  case MoranMean:
    return mean_of_four(PsiMetrics::from_world(world).moran);
  case Population:
    // Each case computes only the metrics it needs, fresh from the world.
    return static_cast<float>(WorldStats::from_world(world).population);
  case Gini:
    return WorldStats::from_world(world).gini;
  case LargestTribe: {
    const std::size_t n = world.lemmings.size();
    // An empty world returns before clustering, which also avoids dividing by n = 0.
    if (n == 0)
      return 0.0f;
    const auto tribes = velmorin_core::kmeans_psi(world);
    // A failed clustering is reported as 0, just like an empty world.
    if (!tribes)
      return 0.0f;
    // Example: counts of 50, 40 and 30 with n = 120 give 50/120 ≈ 0.417.
    const std::uint32_t largest =
        std::max({tribes->counts[0], tribes->counts[1], tribes->counts[2]});
    return static_cast<float>(largest) / static_cast<float>(n);
  }
  }
  return 0.0f; // unreachable: every kind is handled above
}

std::expected<void, std::string> apply_param_override(SimParams& params, std::string_view name,
                                                      float value) {
  // compute_phase calls this before a sweep to reject unknown axis names, so the calls made during
  // replicas can ignore the result.
  if (velmorin_core::set_swept_param(params, name, value))
    return {};
  return std::unexpected(
      "param desconocido `" + std::string(name) +
      "`; opciones: psi_modulation, contagion_rate, social_radius, homophily_threshold, "
      "policy_period, regrowth_rate, metabolic_cost, carrying_capacity, extract_rate, move_cost, "
      "season_amplitude");
}

} // namespace velmorin_sim::phase
