/*
 * Manages the AI section's models: one principal LlmSettings with a label, a list of named extra
 * models, and role and application bindings that name a model. resolve picks the settings a caller
 * should use. The editing methods keep names unique against the principal's label, and they
 * rewrite or drop bindings so a binding never names a model that was renamed or removed.
 */
#include "nurel_config/ai.h"

#include <platform/unicode/utf8.h>

#include <algorithm>
#include <string>

namespace nurel_config {

bool LlmSettings::is_set() const {
  return !platform::unicode::trim_white_space(backend).empty();
}

AiConfig default_record_ai() {
  AiConfig a;
  a.llm.backend = "deepseek";
  return a;
}

namespace {

// A template, so one search serves both const and non-const vectors; it returns the first entry
// whose name matches exactly, without trimming.
template <class Entries> auto find_entry(Entries& models, std::string_view name) {
  return std::find_if(models.begin(), models.end(), [&](const NamedLlm& n) { return n.name == name; });
}

// Every binding whose value is `from` gets `to` (or is removed when `to` is none).
void rebind(std::map<std::string, std::string>& bindings, std::string_view from,
            const std::string* to) {
  // erase returns the following iterator, so the loop advances by hand only on the branches that
  // keep the entry.
  for (auto it = bindings.begin(); it != bindings.end();) {
    if (it->second != from) {
      ++it;
    } else if (to != nullptr) {
      it->second = *to;
      ++it;
    } else {
      it = bindings.erase(it);
    }
  }
}

} // namespace

std::string AiConfig::principal_label() const {
  const std::string_view label = platform::unicode::trim_white_space(principal_nombre);
  return label.empty() ? std::string("principal") : std::string(label);
}

std::vector<std::string> AiConfig::nombres() const {
  // The principal comes first, then the extra models in list order.
  std::vector<std::string> out{principal_label()};
  for (const auto& n : models)
    out.push_back(n.name);
  return out;
}

const LlmSettings* AiConfig::por_nombre(std::string_view name) const {
  // The principal label is checked first, so an extra model with the same name is shadowed.
  if (name == principal_label())
    return &llm;
  const auto it = find_entry(models, name);
  return it == models.end() ? nullptr : &it->settings;
}

const LlmSettings& AiConfig::resolve(std::optional<std::string_view> role,
                                     std::optional<std::string_view> app) const {
  const std::string* target = nullptr;
  // An application binding wins; the role is consulted only when the application has none.
  if (app) {
    if (const auto it = by_app.find(std::string(*app)); it != by_app.end())
      target = &it->second;
  }
  if (target == nullptr && role) {
    if (const auto it = by_role.find(std::string(*role)); it != by_role.end())
      target = &it->second;
  }
  // A binding to the principal label, a blank binding, or a name not in the list all resolve to
  // the principal.
  if (target == nullptr || *target == principal_label() ||
      platform::unicode::trim_white_space(*target).empty())
    return llm;
  const auto it = find_entry(models, *target);
  return it == models.end() ? llm : it->settings;
}

std::string AiConfig::nombre_ia_unico(std::string_view base_name) const {
  std::string base(platform::unicode::trim_white_space(base_name));
  if (base.empty())
    base = "IA";
  const std::string label = principal_label();
  const auto taken = [&](const std::string& name) {
    return name == label || find_entry(models, name) != models.end();
  };
  if (!taken(base))
    return base;
  // Counting starts at 2: with "IA" and "IA 2" taken, the result is "IA 3".
  for (std::uint64_t n = 2;; ++n) {
    std::string candidate = base + " " + std::to_string(n);
    if (!taken(candidate))
      return candidate;
  }
}

std::string AiConfig::agregar_ia() {
  std::string name = nombre_ia_unico("IA");
  models.push_back(NamedLlm{name, {}});
  return name;
}

std::optional<std::string> AiConfig::duplicar_ia(std::string_view name) {
  const LlmSettings* found = por_nombre(name);
  if (found == nullptr)
    return std::nullopt;
  // The copy is taken before push_back, which may reallocate models and leave `found` dangling.
  LlmSettings copy = *found;
  // Duplicating "X" gives "X copia", and a second duplicate gives "X copia 2".
  std::string copy_name = nombre_ia_unico(std::string(name) + " copia");
  models.push_back(NamedLlm{copy_name, std::move(copy)});
  return copy_name;
}

bool AiConfig::eliminar_ia(std::string_view name) {
  if (name == principal_label())
    return false;
  const auto it = find_entry(models, name);
  if (it == models.end())
    return false;
  // The name is copied before erase because `name` may view the erased entry's own string.
  const std::string removed = it->name;
  models.erase(it);
  // Bindings to the removed model are dropped, so resolve sends those callers to the principal.
  rebind(by_role, removed, nullptr);
  rebind(by_app, removed, nullptr);
  return true;
}

bool AiConfig::renombrar_ia(std::string_view old_name, std::string_view new_name) {
  const std::string renamed(platform::unicode::trim_white_space(new_name));
  if (renamed.empty())
    return false;
  const std::string label = principal_label();
  // Renaming to the same text skips the clash check, so re-trimming a name succeeds.
  if (renamed != old_name) {
    if (renamed == label || find_entry(models, renamed) != models.end())
      return false;
  }
  const std::string old(old_name); // may alias an entry's name that is about to change
  if (old == label) {
    principal_nombre = renamed;
  } else {
    const auto it = find_entry(models, old);
    if (it == models.end())
      return false;
    it->name = renamed;
  }
  rebind(by_role, old, &renamed);
  rebind(by_app, old, &renamed);
  return true;
}

bool AiConfig::set_ia_campo(std::string_view name, std::string_view field, std::string_view value) {
  LlmSettings* target = nullptr;
  if (name == principal_label()) {
    target = &llm;
  } else if (const auto it = find_entry(models, name); it != models.end()) {
    target = &it->settings;
  }
  if (target == nullptr)
    return false;
  // Only these four fields can be set; an unknown field returns false and changes nothing, and the
  // value is stored untrimmed.
  std::string* slot = field == "backend"    ? &target->backend
                      : field == "model"    ? &target->model
                      : field == "api_key"  ? &target->api_key
                      : field == "endpoint" ? &target->endpoint
                                            : nullptr;
  if (slot == nullptr)
    return false;
  *slot = std::string(value);
  return true;
}

bool AiConfig::hacer_principal(std::string_view name) {
  if (name == principal_label())
    return false;
  const auto it = find_entry(models, name);
  if (it == models.end())
    return false;
  // The position is saved before erase invalidates `it`; the demoted principal takes that slot.
  const auto position = it - models.begin();
  NamedLlm promoted = std::move(*it);
  models.erase(it);
  // The label is read before principal_nombre changes, so the demoted entry keeps the old name.
  // Names travel with their settings, so the bindings need no rewrite.
  NamedLlm demoted{principal_label(), std::move(llm)};
  llm = std::move(promoted.settings);
  principal_nombre = std::move(promoted.name);
  models.insert(models.begin() + position, std::move(demoted));
  return true;
}

} // namespace nurel_config
