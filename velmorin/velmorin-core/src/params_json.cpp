#include "velmorin_core/params_json.h"

#include "velmorin_core/json_record.h"

namespace velmorin_core {

namespace json = platform::json;
using json_record::Field;
using json_record::into;

namespace {

constexpr std::array<std::string_view, 2> kTradeTargets = {"Nearest", "Poorest"};
constexpr std::array<std::string_view, 2> kActionPolicies = {"Fixed", "PsiArgmax"};

constexpr std::array<Field, 37> kFields = {{
    {"move_speed"},
    {"move_cost"},
    {"extract_rate"},
    {"degr_per_extract"},
    {"sync_rate"},
    {"trade_amount"},
    {"replicate_threshold"},
    {"child_energy_frac"},
    {"fight_damage"},
    {"absorb_frac"},
    {"desperation_threshold"},
    {"abundance_threshold", false},
    {"trade_target", false},
    {"max_edad"},
    {"metabolic_cost", false},
    {"diffusion_rate"},
    {"entropy_rate"},
    {"relieve"},
    {"climb_cost"},
    {"season_period", false},
    {"season_amplitude", false},
    {"regrowth_rate", false},
    {"carrying_capacity", false},
    {"psi_effect_modulation", false},
    {"action_policy", false},
    {"action_weights", false},
    {"policy_reeval_period", false},
    {"social_radius", false},
    {"contagion_rate", false},
    {"homophily_threshold", false},
    {"big_five", false},
    {"action_weights_ext", false},
    {"max_population", false},
    {"density_block", false},
    {"density_cap", false},
    {"field_saturation", false},
    {"max_energy", false},
}};

json::Result<void> read_action_weights(json::Reader& r, SimParams& p) {
  constexpr std::string_view kExpected = "an array of length 6";
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind != json::Kind::Array)
    return std::unexpected(r.invalid_type(kExpected));
  if (auto ok = r.begin_array(); !ok)
    return ok;
  for (std::size_t row = 0; row < kActionCount; ++row) {
    auto more = r.has_next();
    if (!more)
      return std::unexpected(more.error());
    if (!*more)
      return std::unexpected(r.error(json::messages::invalid_length(row, kExpected)));
    if (auto ok = json_record::read_f32_array(r, "action_weights", p.action_weights[row]); !ok) {
      return ok;
    }
  }
  return r.end_array();
}

json::Result<void> read_field(json::Reader& r, SimParams& p, std::size_t index) {
  const std::string_view key = kFields[index].key;
  const auto f32 = [&](float& field) {
    return into(field, [&] { return json_record::read_finite_f32(r, key); });
  };
  const auto u32 = [&](std::uint32_t& field) { return into(field, [&] { return r.read_u32(); }); };
  switch (index) {
  case 0:
    return f32(p.move_speed);
  case 1:
    return f32(p.move_cost);
  case 2:
    return f32(p.extract_rate);
  case 3:
    return f32(p.degr_per_extract);
  case 4:
    return f32(p.sync_rate);
  case 5:
    return f32(p.trade_amount);
  case 6:
    return f32(p.replicate_threshold);
  case 7:
    return f32(p.child_energy_frac);
  case 8:
    return f32(p.fight_damage);
  case 9:
    return f32(p.absorb_frac);
  case 10:
    return f32(p.desperation_threshold);
  case 11:
    return f32(p.abundance_threshold);
  case 12:
    return into(p.trade_target, [&] { return read_trade_target(r); });
  case 13:
    return u32(p.max_edad);
  case 14:
    return f32(p.metabolic_cost);
  case 15:
    return f32(p.diffusion_rate);
  case 16:
    return f32(p.entropy_rate);
  case 17:
    return json_record::read_f32_array(r, key, p.relieve);
  case 18:
    return f32(p.climb_cost);
  case 19:
    return u32(p.season_period);
  case 20:
    return f32(p.season_amplitude);
  case 21:
    return f32(p.regrowth_rate);
  case 22:
    return f32(p.carrying_capacity);
  case 23:
    return f32(p.psi_effect_modulation);
  case 24:
    return into(p.action_policy, [&] { return read_action_policy(r); });
  case 25:
    return read_action_weights(r, p);
  case 26:
    return u32(p.policy_reeval_period);
  case 27:
    return f32(p.social_radius);
  case 28:
    return f32(p.contagion_rate);
  case 29:
    return f32(p.homophily_threshold);
  case 30:
    return into(p.big_five, [&] { return r.read_bool(); });
  case 31:
    return json_record::read_f32_array(r, key, p.action_weights_ext);
  case 32:
    return u32(p.max_population);
  case 33:
    return u32(p.density_block);
  case 34:
    return u32(p.density_cap);
  case 35:
    return f32(p.field_saturation);
  case 36:
    return f32(p.max_energy);
  default:
    return std::unexpected(r.error("unknown field index"));
  }
}

std::string_view name_of(TradeTarget t) {
  switch (t) {
  case TradeTarget::Nearest:
    return kTradeTargets[0];
  case TradeTarget::Poorest:
    return kTradeTargets[1];
  }
  return kTradeTargets[1];
}

std::string_view name_of(ActionPolicy p) {
  switch (p) {
  case ActionPolicy::Fixed:
    return kActionPolicies[0];
  case ActionPolicy::PsiArgmax:
    return kActionPolicies[1];
  }
  return kActionPolicies[0];
}

void write_f32s(json::PrettyWriter& w, std::span<const float> values) {
  w.begin_array();
  for (const float v : values)
    w.f32(v);
  w.end_array();
}

} // namespace

SimParams sim_params_absent_values() {
  SimParams p;
  p.trade_target = TradeTarget::Poorest;
  p.action_policy = ActionPolicy::Fixed;
  p.action_weights = {{{0.0f, -0.5f, 1.0f, 0.0f},
                       {0.6f, 0.0f, 0.0f, 0.8f},
                       {0.0f, 0.0f, 1.0f, 0.0f},
                       {1.0f, -0.4f, 0.0f, 0.0f},
                       {1.0f, 0.0f, 0.0f, 0.0f},
                       {0.0f, -0.8f, 0.0f, 1.0f}}};
  p.action_weights_ext = {0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f};
  return p;
}

json::Result<TradeTarget> read_trade_target(json::Reader& r) {
  auto index = json_record::read_unit_enum(r, "enum TradeTarget", kTradeTargets);
  if (!index)
    return std::unexpected(index.error());
  return *index == 0 ? TradeTarget::Nearest : TradeTarget::Poorest;
}

json::Result<ActionPolicy> read_action_policy(json::Reader& r) {
  auto index = json_record::read_unit_enum(r, "enum ActionPolicy", kActionPolicies);
  if (!index)
    return std::unexpected(index.error());
  return *index == 0 ? ActionPolicy::Fixed : ActionPolicy::PsiArgmax;
}

json::Result<SimParams> read_sim_params(json::Reader& r) {
  return json_record::read_record(r, "struct SimParams", "struct SimParams with 37 elements",
                                  kFields, sim_params_absent_values(), read_field);
}

json::Result<std::optional<SimParams>> read_optional_sim_params(json::Reader& r) {
  return json_record::read_optional<SimParams>(r, read_sim_params);
}

void write_sim_params(json::PrettyWriter& w, const SimParams& p) {
  const auto num = [&w](std::string_view key, float v) {
    w.key(key);
    w.f32(v);
  };
  const auto u32 = [&w](std::string_view key, std::uint32_t v) {
    w.key(key);
    w.u64(v);
  };
  w.begin_object();
  num("move_speed", p.move_speed);
  num("move_cost", p.move_cost);
  num("extract_rate", p.extract_rate);
  num("degr_per_extract", p.degr_per_extract);
  num("sync_rate", p.sync_rate);
  num("trade_amount", p.trade_amount);
  num("replicate_threshold", p.replicate_threshold);
  num("child_energy_frac", p.child_energy_frac);
  num("fight_damage", p.fight_damage);
  num("absorb_frac", p.absorb_frac);
  num("desperation_threshold", p.desperation_threshold);
  num("abundance_threshold", p.abundance_threshold);
  w.key("trade_target");
  w.string(name_of(p.trade_target));
  u32("max_edad", p.max_edad);
  num("metabolic_cost", p.metabolic_cost);
  num("diffusion_rate", p.diffusion_rate);
  num("entropy_rate", p.entropy_rate);
  w.key("relieve");
  write_f32s(w, p.relieve);
  num("climb_cost", p.climb_cost);
  u32("season_period", p.season_period);
  num("season_amplitude", p.season_amplitude);
  num("regrowth_rate", p.regrowth_rate);
  num("carrying_capacity", p.carrying_capacity);
  num("psi_effect_modulation", p.psi_effect_modulation);
  w.key("action_policy");
  w.string(name_of(p.action_policy));
  w.key("action_weights");
  w.begin_array();
  for (const auto& row : p.action_weights)
    write_f32s(w, row);
  w.end_array();
  u32("policy_reeval_period", p.policy_reeval_period);
  num("social_radius", p.social_radius);
  num("contagion_rate", p.contagion_rate);
  num("homophily_threshold", p.homophily_threshold);
  w.key("big_five");
  w.boolean(p.big_five);
  w.key("action_weights_ext");
  write_f32s(w, p.action_weights_ext);
  u32("max_population", p.max_population);
  u32("density_block", p.density_block);
  u32("density_cap", p.density_cap);
  num("field_saturation", p.field_saturation);
  num("max_energy", p.max_energy);
  w.end_object();
}

void write_sim_params_entry(json::PrettyWriter& w, std::string_view key,
                            const std::optional<SimParams>& params) {
  w.key(key);
  if (params) {
    write_sim_params(w, *params);
  } else {
    w.null();
  }
}

} // namespace velmorin_core
