#pragma once
// The 25 simulation parameters that the world tab's sliders change, each with the range
// [0, upper bound].
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "velmorin_core/params.h"

namespace velmorin_app_tavok {

enum class ParamSlot : std::uint8_t {
  ClimbCost,
  DiffusionRate,
  EntropyRate,
  MoveCost,
  SeasonPeriod,
  SeasonAmplitude,
  PsiEffectModulation,
  SocialRadius,
  ContagionRate,
  HomophilyThreshold,
  ExtractRate,
  TradeAmount,
  RegrowthRate,
  CarryingCapacity,
  MetabolicCost,
  ReplicateThreshold,
  AbundanceThreshold,
  MoveSpeed,
  SyncRate,
  DegrPerExtract,
  ChildEnergyFrac,
  FightDamage,
  AbsorbFrac,
  DesperationThreshold,
  MaxEdad,
};
inline constexpr std::size_t kParamSlotCount = 25;

// The slot's upper bound.
[[nodiscard]] float param_range(ParamSlot slot);
// The `SimParams` key the slot changes.
[[nodiscard]] std::string_view param_key(ParamSlot slot);
// The slot's field as f32 (the two whole-number fields converted).
[[nodiscard]] float param_value(const velmorin_core::SimParams& params, ParamSlot slot);
// Stores clamp(v, 0, upper bound) into the slot's field; NaN becomes 0, and the whole-number
// fields take the clamped value truncated.
void set_param_value(velmorin_core::SimParams& params, ParamSlot slot, float v);

} // namespace velmorin_app_tavok
