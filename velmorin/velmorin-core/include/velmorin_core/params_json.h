#pragma once

// JSON form of the parameter record: an object of 37 keys in declaration order (or an
// array of the 37 values, accepted but never written). 16 keys are required; the others
// take fixed absent values, which are not the application's start-up values.

#include <optional>
#include <string_view>

#include "platform/json/json.h"
#include "velmorin_core/params.h"

namespace velmorin_core {

// The record as read when only the required keys are present (those left at 0 here).
[[nodiscard]] SimParams sim_params_absent_values();

[[nodiscard]] platform::json::Result<SimParams> read_sim_params(platform::json::Reader& r);
// null gives none.
[[nodiscard]] platform::json::Result<std::optional<SimParams>>
read_optional_sim_params(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<TradeTarget> read_trade_target(platform::json::Reader& r);
[[nodiscard]] platform::json::Result<ActionPolicy> read_action_policy(platform::json::Reader& r);

// The record as a pretty JSON value (every key, declaration order; a number that is not
// finite is written as null and will not read back).
void write_sim_params(platform::json::PrettyWriter& w, const SimParams& params);
// One entry `"key": value` of the object being written; null for none.
void write_sim_params_entry(platform::json::PrettyWriter& w, std::string_view key,
                            const std::optional<SimParams>& params);

// Sets the parameter a phase sweep calls `sweep_name` ("move_cost", "psi_modulation",
// "policy_period", ...; the table of fields says which may be swept). A whole-tick field
// takes the value rounded (NaN and negatives 0, the u32 range saturating). False, and
// nothing changed, for a name no field answers to.
[[nodiscard]] bool set_swept_param(SimParams& params, std::string_view sweep_name, float value);

} // namespace velmorin_core
