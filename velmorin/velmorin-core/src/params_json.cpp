/*
 * Describes SimParams for JSON in a single table. Each entry binds a member to its key, its codec
 * and whether it is required, and may also give a sweep name so that set_swept_param can assign
 * the member from a float. The JSON record is built from that table at compile time, so reading
 * and writing follow the table's order. Optional fields that are absent keep the values from
 * sim_params_absent_values. Enum fields are written as their variant names, and action weights as
 * six rows of trait weights.
 */
#include "velmorin_core/params_json.h"

#include <platform/json/record.h>

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace velmorin_core {

namespace json = platform::json;

namespace {

// The names are listed in enum order; the read functions map index 0 and index 1 back by this same
// order.
constexpr std::array<std::string_view, 2> kTradeTargets = {"Nearest", "Poorest"};
constexpr std::array<std::string_view, 2> kActionPolicies = {"Fixed", "PsiArgmax"};

std::string_view name_of(TradeTarget t) {
  switch (t) {
  case TradeTarget::Nearest:
    return kTradeTargets[0];
  case TradeTarget::Poorest:
    return kTradeTargets[1];
  }
  // Reached only for a value outside the enum, which is then written as Poorest.
  return kTradeTargets[1];
}

std::string_view name_of(ActionPolicy p) {
  switch (p) {
  case ActionPolicy::Fixed:
    return kActionPolicies[0];
  case ActionPolicy::PsiArgmax:
    return kActionPolicies[1];
  }
  // Reached only for a value outside the enum, which is then written as Fixed.
  return kActionPolicies[0];
}

void write_trade_target(json::PrettyWriter& w, TradeTarget t) {
  w.string(name_of(t));
}
void write_action_policy(json::PrettyWriter& w, ActionPolicy p) {
  w.string(name_of(p));
}

// The weights of the four traits for each of the six actions.
struct ActionWeights {
  using Rows = std::array<std::array<float, kPsiTraits>, kActionCount>;
  // Follows the same steps as read_f32_array, but for six rows: too few rows reports the row index
  // where they ran out. Each row is read by json::read_f32s under the same key.
  static json::Result<void> read(json::Reader& r, Rows& out, std::string_view key) {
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
      if (auto ok = json::read_f32s(r, out[row], key); !ok)
        return ok;
    }
    return r.end_array();
  }
  static void write(json::PrettyWriter& w, const Rows& rows) {
    w.begin_array();
    for (const auto& row : rows)
      json::write_f32s(w, row);
    w.end_array();
  }
};

// A sweep value for a whole-tick field: NaN and negatives are 0, halves round away from
// zero, the u32 range saturates.
void set_swept(std::uint32_t& field, float value) {
  if (!(value > 0.0f)) {
    field = 0;
    return;
  }
  const double rounded = std::round(static_cast<double>(value));
  // For example, 2.5 becomes 3 and 1e10 becomes 4294967295; the comparison keeps the cast away
  // from values the u32 cannot hold.
  field = rounded >= 4294967295.0 ? std::numeric_limits<std::uint32_t>::max()
                                  : static_cast<std::uint32_t>(rounded);
}
void set_swept(float& field, float value) {
  // Float fields take the sweep value unchanged, NaN included.
  field = value;
}

// One parameter: its JSON field and, when a phase sweep may vary it, the sweep's name for it.
struct ParamField {
  json::Field<SimParams> json;
  std::string_view sweep_name = {};
  // This stays null unless a sweep name was given for a float or u32 member.
  void (*sweep)(SimParams&, float) = nullptr;
};

constexpr json::Presence kOptional = json::Presence::Optional;
constexpr json::Presence kRequired = json::Presence::Required;

template <auto Member, class Codec>
constexpr ParamField param(std::string_view key, json::Presence presence,
                           std::string_view sweep_name = {}) {
  ParamField f{json::field<Member, Codec>(key, presence)};
  using T = std::remove_reference_t<decltype(std::declval<SimParams&>().*Member)>;
  // Only float and u32 members get a sweep; a sweep name on a member of any other type is silently
  // dropped.
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::uint32_t>) {
    if (!sweep_name.empty()) {
      f.sweep_name = sweep_name;
      // Member is a template parameter, not a capture, so this captureless lambda converts to the
      // plain function pointer.
      f.sweep = [](SimParams& p, float value) { set_swept(p.*Member, value); };
    }
  }
  return f;
}

using F32 = json::F32;
using U32 = json::U32;
using P = SimParams;
using TradeTargetCodec = json::Via<read_trade_target, write_trade_target>;
using ActionPolicyCodec = json::Via<read_action_policy, write_action_policy>;

// Every parameter, in the order of the JSON form.
constexpr std::array<ParamField, 37> kParams = {{
    param<&P::move_speed, F32>("move_speed", kRequired),
    param<&P::move_cost, F32>("move_cost", kRequired, "move_cost"),
    param<&P::extract_rate, F32>("extract_rate", kRequired, "extract_rate"),
    param<&P::degr_per_extract, F32>("degr_per_extract", kRequired),
    param<&P::sync_rate, F32>("sync_rate", kRequired),
    param<&P::trade_amount, F32>("trade_amount", kRequired),
    param<&P::replicate_threshold, F32>("replicate_threshold", kRequired),
    param<&P::child_energy_frac, F32>("child_energy_frac", kRequired),
    param<&P::fight_damage, F32>("fight_damage", kRequired),
    param<&P::absorb_frac, F32>("absorb_frac", kRequired),
    param<&P::desperation_threshold, F32>("desperation_threshold", kRequired),
    param<&P::abundance_threshold, F32>("abundance_threshold", kOptional),
    param<&P::trade_target, TradeTargetCodec>("trade_target", kOptional),
    param<&P::max_edad, U32>("max_edad", kRequired),
    param<&P::metabolic_cost, F32>("metabolic_cost", kOptional, "metabolic_cost"),
    param<&P::diffusion_rate, F32>("diffusion_rate", kRequired),
    param<&P::entropy_rate, F32>("entropy_rate", kRequired),
    param<&P::relieve, json::F32Array>("relieve", kRequired),
    param<&P::climb_cost, F32>("climb_cost", kRequired),
    param<&P::season_period, U32>("season_period", kOptional),
    param<&P::season_amplitude, F32>("season_amplitude", kOptional, "season_amplitude"),
    param<&P::regrowth_rate, F32>("regrowth_rate", kOptional, "regrowth_rate"),
    param<&P::carrying_capacity, F32>("carrying_capacity", kOptional, "carrying_capacity"),
    param<&P::psi_effect_modulation, F32>("psi_effect_modulation", kOptional, "psi_modulation"),
    param<&P::action_policy, ActionPolicyCodec>("action_policy", kOptional),
    param<&P::action_weights, ActionWeights>("action_weights", kOptional),
    param<&P::policy_reeval_period, U32>("policy_reeval_period", kOptional, "policy_period"),
    param<&P::social_radius, F32>("social_radius", kOptional, "social_radius"),
    param<&P::contagion_rate, F32>("contagion_rate", kOptional, "contagion_rate"),
    param<&P::homophily_threshold, F32>("homophily_threshold", kOptional, "homophily_threshold"),
    param<&P::big_five, json::Bool>("big_five", kOptional),
    param<&P::action_weights_ext, json::F32Array>("action_weights_ext", kOptional),
    param<&P::max_population, U32>("max_population", kOptional),
    param<&P::density_block, U32>("density_block", kOptional),
    param<&P::density_cap, U32>("density_cap", kOptional),
    param<&P::field_saturation, F32>("field_saturation", kOptional),
    param<&P::max_energy, F32>("max_energy", kOptional),
}};

// Copies just the JSON fields out of kParams at compile time, so the record's fields and the sweep
// entries come from the same array in the same order.
constexpr auto kSimParams = json::record<SimParams>("SimParams", [] {
  std::array<json::Field<SimParams>, kParams.size()> fields{};
  for (std::size_t i = 0; i < kParams.size(); ++i)
    fields[i] = kParams[i].json;
  return fields;
}());

} // namespace

// These are the defaults for fields absent from the JSON; all other members keep SimParams's own
// initial values.
SimParams sim_params_absent_values() {
  SimParams p;
  p.trade_target = TradeTarget::Poorest;
  p.action_policy = ActionPolicy::Fixed;
  p.action_weights = kDefaultActionWeights;
  p.action_weights_ext = kDefaultActionWeightsExt;
  return p;
}

json::Result<TradeTarget> read_trade_target(json::Reader& r) {
  auto index = json::read_unit_enum(r, "enum TradeTarget", kTradeTargets);
  if (!index)
    return std::unexpected(index.error());
  // Index 0 gives Nearest; any other index gives Poorest.
  return *index == 0 ? TradeTarget::Nearest : TradeTarget::Poorest;
}

json::Result<ActionPolicy> read_action_policy(json::Reader& r) {
  auto index = json::read_unit_enum(r, "enum ActionPolicy", kActionPolicies);
  if (!index)
    return std::unexpected(index.error());
  // Index 0 gives Fixed; any other index gives PsiArgmax.
  return *index == 0 ? ActionPolicy::Fixed : ActionPolicy::PsiArgmax;
}

json::Result<SimParams> read_sim_params(json::Reader& r) {
  // The absent-field defaults are passed as the starting record, so a missing optional field keeps
  // its value from sim_params_absent_values.
  return json::read_record(r, kSimParams, sim_params_absent_values());
}

json::Result<std::optional<SimParams>> read_optional_sim_params(json::Reader& r) {
  return json::read_optional<SimParams>(r, read_sim_params);
}

void write_sim_params(json::PrettyWriter& w, const SimParams& p) {
  json::write_record(w, kSimParams, p);
}

bool set_swept_param(SimParams& params, std::string_view sweep_name, float value) {
  for (const ParamField& f : kParams) {
    // The first entry whose name matches wins. Entries without a sweep name are skipped, so an
    // empty name never matches.
    if (!f.sweep_name.empty() && f.sweep_name == sweep_name) {
      f.sweep(params, value);
      return true;
    }
  }
  // An unknown sweep name leaves params unchanged and returns false.
  return false;
}

void write_sim_params_entry(json::PrettyWriter& w, std::string_view key,
                            const std::optional<SimParams>& params) {
  w.key(key);
  if (params) {
    write_sim_params(w, *params);
  } else {
    // An empty optional still writes its key, followed by null.
    w.null();
  }
}

} // namespace velmorin_core
