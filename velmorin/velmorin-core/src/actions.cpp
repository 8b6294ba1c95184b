// The agents' turn and their six actions.

#include <cstdint>

#include "velmorin_core/detail/float_ops.h"
#include "velmorin_core/world.h"
#include <platform/log/log.h>

namespace velmorin_core {

using detail::clamp;
using detail::fmax;
using detail::fmin;
using detail::kLowest;

namespace {

// Index of the highest score. A later score must be strictly greater to win, so ties keep the
// lower code and a NaN never wins. The first score is raised to kLowest so that a NaN or too-low
// score[0] can still be overtaken. Example: {NaN, 2, 2, 1, ...} gives 1. When every score is NaN,
// 0 is returned.
std::uint8_t argmax(const std::array<float, kActionCount>& score) {
  float best = score[0];
  if (!(best >= kLowest))
    best = kLowest; // lower than the lowest finite value, or NaN
  std::uint8_t choice = 0;
  for (std::uint8_t k = 1; k < kActionCount; ++k) {
    if (score[k] > best) {
      choice = k;
      best = score[k];
    }
  }
  return choice;
}

// One score per action: the four psi traits dotted with that action's row of action_weights. The
// parentheses fix the order of the float additions, and so the rounded result.
std::array<float, kActionCount> scores4(const Psi& psi, const SimParams& params) {
  std::array<float, kActionCount> score{};
  for (std::size_t k = 0; k < kActionCount; ++k) {
    const auto& w = params.action_weights[k];
    score[k] = ((w[0] * psi[0] + w[1] * psi[1]) + w[2] * psi[2]) + w[3] * psi[3];
  }
  return score;
}

} // namespace

std::uint8_t select_action_argmax(const Psi& psi, const SimParams& params) {
  return argmax(scores4(psi, params));
}

// Each four-trait score gets action_weights_ext[k] * psi5 added before the same argmax, so psi5
// can shift the choice while ties and NaN follow the same rules.
std::uint8_t select_action_argmax5(const Psi& psi, float psi5, const SimParams& params) {
  auto score = scores4(psi, params);
  for (std::size_t k = 0; k < kActionCount; ++k) {
    score[k] = params.action_weights_ext[k] * psi5 + score[k];
  }
  return argmax(score);
}

// The turn is abundance replication first, then the action stored in lemmings.action. An agent
// whose code is Replicar can therefore attempt two births in one turn, each passing act_replicar's
// own checks.
void World::step_lemming(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "step_lemming: agent index out of range");
  // Abundance replication is off when abundance_threshold is not positive, and it is skipped while
  // hack_timer is nonzero.
  if (params.abundance_threshold > 0.0f && lemmings.hack_timer[i] == 0 &&
      lemmings.energy[i] > params.abundance_threshold) {
    act_replicar(i, params);
  }
  switch (lemmings.action[i]) {
  case static_cast<std::uint8_t>(Action::Mover):
    act_mover(i, params);
    break;
  case static_cast<std::uint8_t>(Action::Extraer):
    act_extraer(i, params);
    break;
  case static_cast<std::uint8_t>(Action::Sincronizar):
    act_sincronizar(i, params);
    break;
  case static_cast<std::uint8_t>(Action::Intercambiar):
    act_intercambiar(i, params);
    break;
  case static_cast<std::uint8_t>(Action::Replicar):
    act_replicar(i, params);
    break;
  case static_cast<std::uint8_t>(Action::Degradar):
    act_degradar(i, params);
    break;
  default:
    break; // a forced code above 5 idles
  }
}

// Scores the four neighbours of the agent's clamped cell by the psi-weighted layers there, minus
// climb_cost times any rise in relief. It then moves move_speed along the best direction, clamped
// to the grid. Energy pays move_cost scaled by psi[1], plus climb_cost times the rise to the
// chosen cell.
void World::act_mover(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_mover: agent index out of range");
  const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
  const std::size_t w = grid.width;
  const float here = relieve_at(cx + cy * w, params);
  const Psi& psi = lemmings.psi[i];

  struct Step {
    int dx, dy;
  };
  static constexpr Step kSteps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // A candidate must beat kLowest strictly, and ties keep the earlier step in +x, -x, +y, -y
  // order. When none wins, chosen stays (0, 0) and target stays here, so the agent stays put and
  // pays only move_cost * factor.
  float best = kLowest;
  Step chosen{0, 0};
  float target = here;
  for (const Step s : kSteps) {
    // Neighbours off the grid are skipped, so a corner cell has two candidates.
    if ((s.dx < 0 && cx == 0) || (s.dx > 0 && cx + 1 >= w) || (s.dy < 0 && cy == 0) ||
        (s.dy > 0 && cy + 1 >= grid.height)) {
      continue;
    }
    const std::size_t k = (cx + s.dx) + (cy + s.dy) * w;
    const float relief = relieve_at(k, params);
    // materia, psique and oro attract by psi[0], psi[2] and psi[3], and poder repels by psi[1].
    // Only uphill steps are penalized.
    const float score =
        ((psi[0] * grid.materia[k] - psi[1] * grid.poder[k]) + psi[2] * grid.psique[k]) +
        psi[3] * grid.oro[k] - params.climb_cost * fmax(relief - here, 0.0f);
    if (score > best) {
      chosen = s;
      best = score;
      target = relief;
    }
  }

  const float max_x = static_cast<float>(grid.width - 1);
  const float max_y = static_cast<float>(grid.height - 1);
  lemmings.x[i] =
      clamp(lemmings.x[i] + static_cast<float>(chosen.dx) * params.move_speed, 0.0f, max_x);
  lemmings.y[i] =
      clamp(lemmings.y[i] + static_cast<float>(chosen.dy) * params.move_speed, 0.0f, max_y);
  // Cost factor 1 + psi[1] * modulation / 2, floored at 0. Example: psi[1] = 0.4 with modulation 1
  // gives 1.2, so a move_cost of 1 costs 1.2 before any climb.
  const float factor = fmax(1.0f + psi[1] * (params.psi_effect_modulation * 0.5f), 0.0f);
  lemmings.energy[i] -= params.move_cost * factor + params.climb_cost * fmax(target - here, 0.0f);
}

// Takes up to extract_rate, scaled by psi[3], from the materia of the agent's cell into its
// energy. It never takes more than the cell holds and never a negative amount.
void World::act_extraer(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_extraer: agent index out of range");
  const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
  const std::size_t k = cx + cy * grid.width;
  // Example: psi[3] = 0.5 with modulation 2 gives o = 2; an extract_rate of 3 then allows 6, and a
  // cell holding 4 yields 4.
  const float o = fmax(lemmings.psi[i][3] * params.psi_effect_modulation + 1.0f, 0.0f);
  const float take = fmax(fmin(grid.materia[k], params.extract_rate * o), 0.0f);
  grid.materia[k] -= take;
  lemmings.energy[i] += take;
  // Degradation grows by o * degr_per_extract even when nothing was taken.
  grid.degradacion[k] += o * params.degr_per_extract;
}

// Moves each psi trait a sync_rate fraction toward a layer value at the agent's cell: psi[0]
// toward materia, psi[1] toward poder, psi[2] toward psique and psi[3] toward oro. Example:
// sync_rate 0.25, psi[0] = 0 and materia 8 give psi[0] = 2.
void World::act_sincronizar(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_sincronizar: agent index out of range");
  const auto [cx, cy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
  const std::size_t k = cx + cy * grid.width;
  const float target[4] = {grid.materia[k], grid.poder[k], grid.psique[k], grid.oro[k]};
  Psi& psi = lemmings.psi[i];
  for (std::size_t t = 0; t < 4; ++t)
    psi[t] = psi[t] + params.sync_rate * (target[t] - psi[t]);
}

// Gives energy to a partner chosen by trade_target, either the poorest other agent or the nearest
// one. With no partner, nothing happens.
void World::act_intercambiar(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_intercambiar: agent index out of range");
  std::optional<std::size_t> partner;
  switch (params.trade_target) {
  case TradeTarget::Poorest:
    // The cached pair comes from the last rebuild plus the births since. When this agent is the
    // cached poorest, the second poorest is used instead. Current energies may since have changed
    // the true order.
    if (ctx.poorest) {
      partner = *ctx.poorest == i ? ctx.second_poorest : ctx.poorest;
    } else {
      const auto& energy = lemmings.energy;
      // Without the cache, this is a scan for the lowest current energy, where the strict < keeps
      // the lowest index on ties. In a single-agent world it finds no partner.
      for (std::size_t j = 0; j < energy.size(); ++j) {
        if (j == i)
          continue;
        if (!partner || energy[j] < energy[*partner])
          partner = j;
      }
    }
    break;
  case TradeTarget::Nearest:
    partner = nearest_indexed(i);
    break;
  }
  if (!partner)
    return;
  const Psi& psi = lemmings.psi[i];
  // Factor 1 + (psi[0] - psi[3]) * modulation, floored at 0.
  const float factor = fmax((psi[0] - psi[3]) * params.psi_effect_modulation + 1.0f, 0.0f);
  const float amount = factor * params.trade_amount;
  // The gift is capped by the giver's energy and floored at 0, so an agent with zero or negative
  // energy gives nothing. Example: amount 5 and energy 3 give 3.
  const float give = fmax(fmin(amount, lemmings.energy[i]), 0.0f);
  lemmings.energy[i] -= give;
  lemmings.energy[*partner] += give;
}

// Produces one child beside the parent unless max_population (0 means no cap) is reached, the
// parent's density block is full, or the parent's energy does not exceed its psi-adjusted
// threshold. The child takes child_energy_frac of the parent's energy, copies its psi, psi5 and
// action, and is recorded in the context.
void World::act_replicar(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_replicar: agent index out of range");
  const std::size_t n = lemmings.size();
  if (params.max_population > 0 && n >= params.max_population)
    return;

  // The density check needs both the parameters and built density data. The count comes from the
  // rebuild plus the births recorded since.
  if (params.density_block != 0 && params.density_cap != 0 && ctx.density_block != 0 &&
      !ctx.density.empty()) {
    const auto [pcx, pcy] = grid.clamp_cell(lemmings.x[i], lemmings.y[i]);
    const std::size_t block = ctx.density_index(pcx, pcy);
    if (block < ctx.density.size() && ctx.density[block] >= params.density_cap)
      return;
  }

  // Psi is copied, and psi5 and the action are read, before spawn_big5 adds the child.
  const Psi psi = lemmings.psi[i];
  // Threshold factor 1 - 0.3 * modulation * psi[0], floored at 0.1. Example: modulation 1 and
  // psi[0] = 1 give 0.7, so a replicate_threshold of 100 becomes 70. A NaN energy fails the strict
  // test below.
  const float threshold_factor = fmax(params.psi_effect_modulation * -0.3f * psi[0] + 1.0f, 0.1f);
  const float threshold = threshold_factor * params.replicate_threshold;
  if (!(lemmings.energy[i] > threshold))
    return;

  const float child_energy = params.child_energy_frac * lemmings.energy[i];
  lemmings.energy[i] -= child_energy;

  static constexpr float kOffsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  // The direction cycles with age and index, so no random draw is needed. Example: age 6 and index
  // 3 give offset 1, one cell toward -x.
  const std::uint32_t k = (lemmings.age[i] + static_cast<std::uint32_t>(i)) % 4u;
  const float max_x = static_cast<float>(grid.width - 1);
  const float max_y = static_cast<float>(grid.height - 1);
  const float x = clamp(lemmings.x[i] + kOffsets[k][0], 0.0f, max_x);
  const float y = clamp(lemmings.y[i] + kOffsets[k][1], 0.0f, max_y);
  // A psi5 array shorter than the population gives the child 0.5.
  const float psi5 = i < lemmings.psi5.size() ? lemmings.psi5[i] : 0.5f;
  const std::uint8_t action = lemmings.action[i];
  const std::size_t child = lemmings.spawn_big5(x, y, child_energy, psi, psi5);
  lemmings.action[child] = action;

  // Record the birth in the context.
  const auto [cx, cy] = grid.clamp_cell(x, y);
  // The child is counted in the density block and bucket of its own clamped cell, so later births
  // in this tick see it.
  if (ctx.density_block != 0 && !ctx.density.empty()) {
    const std::size_t block = ctx.density_index(cx, cy);
    if (block < ctx.density.size())
      ++ctx.density[block];
  }
  if (ctx.bucket_cell != 0 && !ctx.buckets.empty()) {
    const std::size_t bucket = ctx.bucket_index(cx, cy);
    if (bucket < ctx.buckets.size())
      ctx.buckets[bucket].push_back(static_cast<std::uint32_t>(child));
  }
  // The cached poorest pair is kept current with the child's energy, compared against the cached
  // agents' current energies. A child strictly poorer than the poorest pushes the poorest down to
  // second.
  if (ctx.poorest) {
    if (lemmings.energy[*ctx.poorest] > child_energy) {
      ctx.second_poorest = ctx.poorest;
      ctx.poorest = child;
    } else if (!ctx.second_poorest || lemmings.energy[*ctx.second_poorest] > child_energy) {
      ctx.second_poorest = child;
    }
  }
}

// Attacks the nearest other agent, taking fight_damage scaled by 1 + (psi[3] - psi[1]) *
// modulation (floored at 0) from the partner's energy. The take is capped at what the partner has
// and floored at 0, and the attacker gains absorb_frac of it. Example: factor 1.5 and fight_damage
// 4 give 6, capped to 5 against a partner holding 5; absorb_frac 0.5 gains 2.5.
void World::act_degradar(std::size_t i, const SimParams& params) {
  if (i >= lemmings.size())
    platform::log::fatal("velmorin_core", "act_degradar: agent index out of range");
  const auto partner = nearest_indexed(i);
  if (!partner)
    return;
  const Psi& psi = lemmings.psi[i];
  const float factor = fmax((psi[3] - psi[1]) * params.psi_effect_modulation + 1.0f, 0.0f);
  const float damage = factor * params.fight_damage;
  const float take = fmax(fmin(damage, lemmings.energy[*partner]), 0.0f);
  lemmings.energy[*partner] -= take;
  lemmings.energy[i] += params.absorb_frac * take;
}

} // namespace velmorin_core
