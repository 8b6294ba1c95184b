/*
 * Maps world statistics to an epoch by testing thresholds in a fixed order, where the first match
 * wins, and gives each epoch a lowercase label.
 */
#include "velmorin_core/epoch.h"

namespace velmorin_core::epoch {

Epoch classify(const WorldStats& stats) {
  // Checked first, which also keeps n nonzero below. Example: 10 agents, energy 50 and matter 200
  // give 5 and 20 per agent, so Hambruna whatever the gini.
  if (stats.population < 5)
    return Epoch::Colapso;
  const float n = static_cast<float>(stats.population);
  const float energy = stats.total_energy / n;
  const float matter = stats.layer_totals[0] / n;
  if (energy < 8.0f && matter < 30.0f)
    return Epoch::Hambruna;
  if (stats.gini > 0.55f)
    return Epoch::Imperio;
  if (energy > 25.0f && matter > 60.0f && stats.gini < 0.35f)
    return Epoch::EdadDeOro;
  if (matter > 80.0f)
    return Epoch::Auge;
  return Epoch::Equilibrio;
}

std::string_view label(Epoch epoch) {
  switch (epoch) {
  case Epoch::Colapso:
    return "colapso";
  case Epoch::Hambruna:
    return "hambruna";
  case Epoch::Imperio:
    return "imperio";
  case Epoch::EdadDeOro:
    return "edad-de-oro";
  case Epoch::Auge:
    return "auge";
  case Epoch::Equilibrio:
    return "equilibrio";
  }
  return "equilibrio";
}

} // namespace velmorin_core::epoch
