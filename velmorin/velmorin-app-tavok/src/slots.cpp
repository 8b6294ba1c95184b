/*
 * Maps each ParamSlot to a key, a pointer to a SimParams member and an upper bound, and reads and
 * writes parameters through that one table. A member pointer is either float or uint32, held in a
 * variant, so both kinds share the same code paths. Reading always returns a float. Writing clamps
 * to the range from 0 to the slot's bound and casts back for integer members. The table is indexed
 * by the slot's enum value, so its order must follow ParamSlot.
 */
#include "velmorin_app_tavok/slots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

namespace velmorin_app_tavok {

namespace {

using velmorin_core::SimParams;
using Field = std::variant<float SimParams::*, std::uint32_t SimParams::*>;

// One row of the table. Only the upper bound is stored, because set_param_value fixes the lower
// bound at 0.
struct SlotInfo {
  std::string_view key;
  Field field;
  float max;
};

const std::array<SlotInfo, kParamSlotCount> kSlots{{
    {"climb_cost", &SimParams::climb_cost, 0.5f},
    {"diffusion_rate", &SimParams::diffusion_rate, 0.5f},
    {"entropy_rate", &SimParams::entropy_rate, 0.05f},
    {"move_cost", &SimParams::move_cost, 0.5f},
    {"season_period", &SimParams::season_period, 500.0f},
    {"season_amplitude", &SimParams::season_amplitude, 1.0f},
    {"psi_effect_modulation", &SimParams::psi_effect_modulation, 1.0f},
    {"social_radius", &SimParams::social_radius, 30.0f},
    {"contagion_rate", &SimParams::contagion_rate, 0.5f},
    {"homophily_threshold", &SimParams::homophily_threshold, 2.0f},
    {"extract_rate", &SimParams::extract_rate, 6.0f},
    {"trade_amount", &SimParams::trade_amount, 5.0f},
    {"regrowth_rate", &SimParams::regrowth_rate, 0.1f},
    {"carrying_capacity", &SimParams::carrying_capacity, 100.0f},
    {"metabolic_cost", &SimParams::metabolic_cost, 0.5f},
    {"replicate_threshold", &SimParams::replicate_threshold, 100.0f},
    {"abundance_threshold", &SimParams::abundance_threshold, 150.0f},
    {"move_speed", &SimParams::move_speed, 4.0f},
    {"sync_rate", &SimParams::sync_rate, 1.0f},
    {"degr_per_extract", &SimParams::degr_per_extract, 0.2f},
    {"child_energy_frac", &SimParams::child_energy_frac, 1.0f},
    {"fight_damage", &SimParams::fight_damage, 20.0f},
    {"absorb_frac", &SimParams::absorb_frac, 1.0f},
    {"desperation_threshold", &SimParams::desperation_threshold, 30.0f},
    {"max_edad", &SimParams::max_edad, 20000.0f},
}};

// There is no bounds check, so slot must be one of the enum's values.
const SlotInfo& info(ParamSlot slot) { return kSlots[static_cast<std::size_t>(slot)]; }

} // namespace

float param_range(ParamSlot slot) { return info(slot).max; }

std::string_view param_key(ParamSlot slot) { return info(slot).key; }

// Picks the variant's float alternative when present; otherwise it reads the uint32 member and
// converts it to float.
float param_value(const SimParams& params, ParamSlot slot) {
  const Field& f = info(slot).field;
  if (const auto* real = std::get_if<float SimParams::*>(&f))
    return params.*(*real);
  return static_cast<float>(params.*std::get<std::uint32_t SimParams::*>(f));
}

void set_param_value(SimParams& params, ParamSlot slot, float v) {
  // NaN becomes 0 and other values are clamped. With a bound of 0.5, 0.8 becomes 0.5 and -1
  // becomes 0. For an integer member the cast then truncates, so 499.7 is stored as 499.
  const float clamped = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, info(slot).max);
  const Field& f = info(slot).field;
  if (const auto* real = std::get_if<float SimParams::*>(&f))
    params.*(*real) = clamped;
  else
    params.*std::get<std::uint32_t SimParams::*>(f) = static_cast<std::uint32_t>(clamped);
}

} // namespace velmorin_app_tavok
