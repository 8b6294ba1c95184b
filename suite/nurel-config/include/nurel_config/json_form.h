#pragma once
// JSON form of the configuration record and its sections.
//
// Writing gives a value tree (every object's keys in ascending byte order). Reading accepts
// an object (exact keys, unknown keys skipped, every key optional) or the array form (field
// values in declaration order, missing trailing values absent); null is never accepted in
// place of a value except for the agent section's capabilities. Reading text also refuses a
// key repeated in one record object, and anything but white space after the value.

#include "nurel_config/record.h"

#include <platform/json/json.h>

#include <string>
#include <string_view>

namespace nurel_config {

[[nodiscard]] platform::json::Value to_json(const NurelConfig& c);
[[nodiscard]] platform::json::Value to_json(const EntradaConfig& e);
[[nodiscard]] platform::json::Value to_json(const VintrelSettings& v);
[[nodiscard]] platform::json::Value to_json(const AiConfig& a);
[[nodiscard]] platform::json::Value to_json(const LlmSettings& l);
[[nodiscard]] platform::json::Value to_json(const NamedLlm& n);
[[nodiscard]] platform::json::Value to_json(const AgenteSettings& a);
[[nodiscard]] platform::json::Value to_json(const VozSettings& v);
[[nodiscard]] platform::json::Value to_json(const SemanticSettings& s);
[[nodiscard]] platform::json::Value to_json(const CuotaSettings& c);

// The pretty text of a tree with its keys sorted: what every configuration file holds.
[[nodiscard]] std::string to_text(const platform::json::Value& tree);
[[nodiscard]] std::string to_text(const NurelConfig& c);

// Readers. T is NurelConfig or one of its sections.
template <class T>
[[nodiscard]] platform::json::Result<T> from_json(const platform::json::Value& v);
template <class T> [[nodiscard]] platform::json::Result<T> from_text(std::string_view text);

#define NUREL_CONFIG_READER(T)                                                                     \
  template <> platform::json::Result<T> from_json<T>(const platform::json::Value& v);              \
  template <> platform::json::Result<T> from_text<T>(std::string_view text);
NUREL_CONFIG_READER(NurelConfig)
NUREL_CONFIG_READER(EntradaConfig)
NUREL_CONFIG_READER(VintrelSettings)
NUREL_CONFIG_READER(AiConfig)
NUREL_CONFIG_READER(LlmSettings)
NUREL_CONFIG_READER(NamedLlm)
NUREL_CONFIG_READER(AgenteSettings)
NUREL_CONFIG_READER(VozSettings)
NUREL_CONFIG_READER(SemanticSettings)
NUREL_CONFIG_READER(CuotaSettings)
#undef NUREL_CONFIG_READER

} // namespace nurel_config
