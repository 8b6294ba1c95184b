#pragma once

#include <array>
#include <cstdint>

namespace velmorin_core {

// Whom Intercambiar gives to.
enum class TradeTarget : std::uint8_t {
  Nearest = 0, // the nearest other agent
  Poorest = 1, // the agent with the least energy
};

// Whether actions are re-chosen from psi.
enum class ActionPolicy : std::uint8_t {
  Fixed = 0,     // actions change only through concepts and desperation
  PsiArgmax = 1, // re-chosen every `policy_reeval_period` ticks
};

inline constexpr std::size_t kLayerCount = 5;
inline constexpr std::size_t kActionCount = 6;
inline constexpr std::size_t kPsiTraits = 4;

// The action weights of the start-up world, which a params text that leaves them out reads
// as too. Row k: the weights of psi0..psi3 for action code k.
inline constexpr std::array<std::array<float, kPsiTraits>, kActionCount> kDefaultActionWeights = {
    {{0.0f, -0.5f, 1.0f, 0.0f},
     {0.6f, 0.0f, 0.0f, 0.8f},
     {0.0f, 0.0f, 1.0f, 0.0f},
     {1.0f, -0.4f, 0.0f, 0.0f},
     {1.0f, 0.0f, 0.0f, 0.0f},
     {0.0f, -0.8f, 0.0f, 1.0f}}};
// The weight of psi5 per action code, likewise.
inline constexpr std::array<float, kActionCount> kDefaultActionWeightsExt = {0.4f, 0.0f, 0.6f,
                                                                             0.8f, 0.0f, -0.2f};

// The tunable parameters of a world. The declaration order is part of the JSON form; a
// field that is off makes the step that reads it do nothing. All numbers are in cells,
// ticks or energy units.
struct SimParams {
  float move_speed = 0;            // length of one move, in cells
  float move_cost = 0;             // base energy paid for a move
  float extract_rate = 0;          // materia taken by one extraction, before the psi factor
  float degr_per_extract = 0;      // degradacion added by one extraction, before the psi factor
  float sync_rate = 0;             // fraction of the gap to the cell's fields closed per sync
  float trade_amount = 0;          // energy offered by one trade, before the psi factor
  float replicate_threshold = 0;   // energy to exceed to replicate, before the psi factor
  float child_energy_frac = 0;     // fraction of the parent's energy handed to the child
  float fight_damage = 0;          // energy taken from the victim, before the psi factor
  float absorb_frac = 0;           // fraction of the energy taken that the attacker gains
  float desperation_threshold = 0; // free agents below it switch to Degradar
  float abundance_threshold = 0;   // free agents above it replicate before acting; <= 0 is off
  TradeTarget trade_target = TradeTarget::Nearest;
  std::uint32_t max_edad = 0; // an agent older than this many ticks dies
  float metabolic_cost = 0;   // energy lost per tick; <= 0 is off
  float diffusion_rate = 0;   // of materia, psique and poder, scaled by the season factor
  float entropy_rate = 0;     // fraction of those layers lost per tick, season-scaled
  std::array<float, kLayerCount> relieve{}; // layer weights of a cell's relief
  float climb_cost = 0;            // energy per unit of relief climbed (also a score penalty)
  std::uint32_t season_period = 0; // ticks per season cycle; 0 is off
  float season_amplitude = 0;      // 0 is off
  float regrowth_rate = 0;         // fraction of the gap to carrying_capacity regained; <= 0 off
  float carrying_capacity = 0;     // materia level that regrowth approaches
  float psi_effect_modulation = 0; // strength of the psi factors; 0 makes every factor 1
  ActionPolicy action_policy = ActionPolicy::Fixed;
  // Row k: the weights of psi0..psi3 for action code k.
  std::array<std::array<float, kPsiTraits>, kActionCount> action_weights{};
  std::uint32_t policy_reeval_period = 0; // re-choice on ticks divisible by it; 0 is never
  float social_radius = 0;                // contagion radius in cells; <= 0 is off
  float contagion_rate = 0;      // gap to the neighbours' mean closed per tick; <= 0 is off
  float homophily_threshold = 0; // largest psi distance that still counts; <= 0 no filter
  bool big_five = false;         // use psi5 where every agent carries one
  std::array<float, kActionCount> action_weights_ext{}; // weight of psi5 per action code
  std::uint32_t max_population = 0;                     // no replication at or above it; 0 is off
  std::uint32_t density_block = 0; // density block and bucket edge in cells; 0 no density limit
  std::uint32_t density_cap = 0;   // no replication from a block holding this many; 0 is off
  float field_saturation = 0;      // upper bound of every layer value; <= 0 is off
  float max_energy = 0;            // upper bound of agent energy; <= 0 is off

  // Multiplier of the diffusion and entropy rates at `tick`, in [0, 2] (NaN for a NaN
  // amplitude); 1 when seasons are off.
  [[nodiscard]] float season_factor(std::uint64_t tick) const;

  bool operator==(const SimParams&) const = default;
};

} // namespace velmorin_core
