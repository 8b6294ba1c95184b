/*
 * Keeps lemmings as parallel per-field vectors. Spawning appends one entry to each vector, removal
 * moves the last entry into the freed slot, and nearest finds the closest other lemming by squared
 * distance. psi5 may be empty; removal then leaves it alone, and ensure_psi5_len pads it to the
 * population size with 0.5.
 */
#include "velmorin_core/lemmings.h"

#include <platform/log/log.h>

namespace velmorin_core {

std::size_t Lemmings::spawn_big5(float px, float py, float e, Psi p, float p5) {
  const std::size_t index = x.size();
  x.push_back(px);
  y.push_back(py);
  age.push_back(0);
  energy.push_back(e);
  psi.push_back(p);
  action.push_back(static_cast<std::uint8_t>(Action::Mover));
  hack_timer.push_back(0);
  psi5.push_back(p5);
  return index;
}

std::size_t Lemmings::spawn(float px, float py, float e, Psi p) {
  return spawn_big5(px, py, e, p, 0.5f);
}

void Lemmings::ensure_psi5_len() {
  psi5.resize(x.size(), 0.5f);
}

namespace {

template <typename T> void swap_remove(std::vector<T>& list, std::size_t i) {
  // Removing entry i gives the former last lemming index i, so any index held for that lemming
  // goes stale.
  list[i] = list.back();
  list.pop_back();
}

} // namespace

void Lemmings::remove(std::size_t i) {
  // psi5 is bounds-checked only when it is in use, which allows a population that has no fifth
  // trait.
  if (i >= x.size() || (!psi5.empty() && i >= psi5.size())) {
    platform::log::fatal("velmorin_core", "Lemmings::remove: index out of range");
  }
  swap_remove(x, i);
  swap_remove(y, i);
  swap_remove(age, i);
  swap_remove(energy, i);
  swap_remove(psi, i);
  swap_remove(action, i);
  swap_remove(hack_timer, i);
  if (!psi5.empty())
    swap_remove(psi5, i);
}

std::optional<std::size_t> Lemmings::nearest(std::size_t i) const {
  const std::size_t n = x.size();
  if (i >= n)
    return std::nullopt;
  const float xi = x[i];
  const float yi = y[i];
  std::optional<std::size_t> best;
  float best_d2 = 0;
  for (std::size_t j = 0; j < n; ++j) {
    if (j == i)
      continue;
    const float dx = xi - x[j];
    const float dy = yi - y[j];
    const float d2 = dx * dx + dy * dy;
    // On ties the lowest j is kept, and a NaN distance never replaces a candidate that is already
    // chosen.
    if (!best || d2 < best_d2) {
      best = j;
      best_d2 = d2;
    }
  }
  return best;
}

} // namespace velmorin_core
