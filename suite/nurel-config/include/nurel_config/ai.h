#pragma once
// The AI section: a principal model, further named models and routing tables.

#include "nurel_config/sections.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nurel_config {

// Settings of one model service.
struct LlmSettings {
  std::string backend;  // provider; blank after trimming: not configured
  std::string model;    // empty: the backend's own default model
  std::string api_key;  // secret: never printed or logged; moved to the credentials file on save
  std::string endpoint; // custom service URL; may be empty
  std::string scope;  // carried only

  [[nodiscard]] bool is_set() const; // "backend" not blank
  friend bool operator==(const LlmSettings&, const LlmSettings&) = default;
};

struct NamedLlm {
  std::string name;
  LlmSettings settings;
  friend bool operator==(const NamedLlm&, const NamedLlm&) = default;
};

// The section's operations report a refusal only through their result and change nothing
// when they refuse. Name comparisons are exact; a lookup tries the principal's label first,
// then the entries front to back.
struct AiConfig {
  LlmSettings llm;                            // the principal model
  std::string principal_nombre;               // blank: the label "principal"
  std::vector<NamedLlm> models;                  // further models, in the user's order
  std::map<std::string, std::string> by_role; // role -> model name
  std::map<std::string, std::string> by_app; // application -> model name
  SemanticSettings semantic;
  VozSettings voice;

  [[nodiscard]] std::string principal_label() const;
  [[nodiscard]] std::vector<std::string> nombres() const;
  [[nodiscard]] const LlmSettings* por_nombre(std::string_view name) const;
  // The settings for a task: the application's binding wins over the role's; anything that
  // names no model gives the principal. Never null.
  [[nodiscard]] const LlmSettings& resolve(std::optional<std::string_view> role,
                                           std::optional<std::string_view> app) const;
  [[nodiscard]] std::string nombre_ia_unico(std::string_view base) const;

  std::string agregar_ia();
  std::optional<std::string> duplicar_ia(std::string_view name);
  bool eliminar_ia(std::string_view name);
  bool renombrar_ia(std::string_view old_name, std::string_view new_name);
  // field: exactly "backend", "model", "api_key" or "endpoint"; the value is stored as passed.
  bool set_ia_campo(std::string_view name, std::string_view field, std::string_view value);
  bool hacer_principal(std::string_view name);

  friend bool operator==(const AiConfig&, const AiConfig&) = default;
};

// The AI section of the default configuration record: the principal's backend is "deepseek".
// (A default-constructed `AiConfig`, the readers' absent value, has every text empty.)
[[nodiscard]] AiConfig default_record_ai();

} // namespace nurel_config
