/*
 * Gives the record's defaults and small queries: the default language and modules, the
 * whitespace-trimmed "natural" checks, module switches, the wake-word fallback and error texts.
 */
#include "nurel_config/record.h"

#include "nurel_config/accent.h"
#include <platform/unicode/utf8.h>

namespace nurel_config {

std::string default_lang() {
  return "es-PE";
}

std::map<std::string, bool> default_modules() {
  return {{"dientes", true}, {"drimel", true}, {"kesvra", true},
          {"tevrin", true},  {"tolvin", true}, {"vintrel", true}};
}

bool EntradaConfig::raton_natural() const {
  return platform::unicode::trim_white_space(rueda_raton) == "natural";
}
bool EntradaConfig::touchpad_natural() const {
  return platform::unicode::trim_white_space(rueda_touchpad) == "natural";
}

bool NurelConfig::module_enabled(std::string_view name) const {
  const auto it = modules.find(std::string(name));
  // A module that is not in the map counts as enabled.
  return it == modules.end() ? true : it->second;
}

void NurelConfig::toggle_module(std::string_view name) {
  // A module that is not yet listed is inserted as false, so its first toggle turns it from
  // enabled, the unlisted state, to disabled.
  const auto [it, inserted] = modules.try_emplace(std::string(name), false);
  if (!inserted)
    it->second = !it->second;
}

std::string VozSettings::effective_llamado() const {
  const std::string_view word = platform::unicode::trim_white_space(wake_word);
  // A wake word that is empty or only white space falls back to "tevrin".
  return word.empty() ? std::string("tevrin") : std::string(word);
}

std::string ConfigError::to_string() const {
  switch (kind) {
  case Kind::NoConfigDir:
    return "no hay carpetas de usuario en esta plataforma";
  case Kind::Io:
    return "io: " + detail;
  case Kind::Json:
    return "json: " + detail;
  case Kind::Watch:
    return "watch: " + detail;
  }
  // A kind outside the listed cases gives back `detail` alone.
  return detail;
}

ConfigError ConfigError::from_io(std::error_code code, std::string text) {
  // An empty text is replaced by the error code's own message.
  if (text.empty())
    text = code.message();
  return {Kind::Io, code, std::move(text)};
}

} // namespace nurel_config
