#pragma once
// The suite-wide per-user configuration record and its two small sections.
//
// A default-constructed `NurelConfig` is the default record; copying it is a deep copy.

#include "nurel_config/agent.h"
#include "nurel_config/ai.h"
#include "nurel_config/error.h"
#include "nurel_config/location.h"
#include "nurel_config/sections.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nurel_config {

[[nodiscard]] std::string default_theme_variant();           // "zozuda"
[[nodiscard]] std::string default_accent();                  // "gradient"
[[nodiscard]] std::vector<std::string> default_accents();    // the five accent colours
[[nodiscard]] std::string default_lang();                    // "es-PE"
[[nodiscard]] std::map<std::string, bool> default_modules(); // six applications, all on

// Value of "entrada": wheel directions.
struct EntradaConfig {
  std::string rueda_raton;    // "natural" (trimmed) selects natural scrolling for mice
  std::string rueda_touchpad; // the same for touchpads

  [[nodiscard]] bool raton_natural() const;
  [[nodiscard]] bool touchpad_natural() const;
  friend bool operator==(const EntradaConfig&, const EntradaConfig&) = default;
};

// Value of "vintrel": brand-emblem flags, carried.
struct VintrelSettings {
  bool reactive = true;
  bool idle_blink = true;
  friend bool operator==(const VintrelSettings&, const VintrelSettings&) = default;
};

struct NurelConfig {
  std::string theme_variant = default_theme_variant();
  bool theme_drift = true;
  std::uint32_t theme_drift_hours = 24;         // one drift cycle, hours
  std::uint32_t accent_gradient_span = 180;     // degrees of hue
  std::uint32_t accent_gradient_intensity = 50; // percent
  std::uint32_t accent_gradient_speed = 100;    // percent of the normal speed
  std::string recording_fake_time;              // fake start date and time of a recording
  std::uint32_t recording_gradient_span = 180;
  std::uint32_t recording_gradient_speed = 100; // percent
  std::string accent = default_accent();        // "gradient", "default", a name or "#RRGGBB"
  std::map<std::string, std::string> palette;   // theme slot -> colour text
  std::map<std::string, std::string> icon_palette;
  std::vector<std::string> accents = default_accents();
  std::string lang = default_lang();
  bool timefmt_24h = true;
  bool confirm_destructive = true;
  std::map<std::string, bool> modules = default_modules();
  bool teeth_outside = false;
  bool sidebar_docked = true;
  std::uint8_t tevrin_opacity = 92;
  std::string wallpaper_provider;
  std::uint32_t wallpaper_interval_hours = 1;
  std::string wallpaper_kind = "remoto";
  std::string wallpaper_anim_path;
  std::string wallpaper_procedural = "fluido";
  AiConfig ai = default_record_ai();
  CuotaSettings quota;
  EntradaConfig entrada;
  VintrelSettings vintrel;
  AgenteSettings agent;

  // An application that "modules" does not mention counts as switched on.
  [[nodiscard]] bool module_enabled(std::string_view name) const;
  // Inverts the entry; an absent name is inserted as false.
  void toggle_module(std::string_view name);

  // The effective record of every source (defaults, user file, credentials, context file).
  // Never fails: broken files are skipped with warnings, and a merged tree that does not
  // read as a record gives the default record, with one line on standard error naming the
  // value, the file that set it and why.
  [[nodiscard]] static NurelConfig load();
  [[nodiscard]] static NurelConfig load(const ConfigLocation& where);
  // One layer file read alone as a complete record.
  [[nodiscard]] static std::optional<NurelConfig> load_layer(Layer layer);
  [[nodiscard]] static std::optional<NurelConfig> load_layer(Layer layer,
                                                             const ConfigLocation& where);
  // <home>/.config/nurel/config.json read alone; the default record on any failure.
  [[nodiscard]] static NurelConfig de_casa(const std::filesystem::path& home);

  [[nodiscard]] static std::optional<std::filesystem::path> path();
  [[nodiscard]] static std::optional<std::filesystem::path> path_for(Layer layer);
  [[nodiscard]] static std::optional<std::filesystem::path> path_for(Layer layer,
                                                                     const ConfigLocation& where);

  // Writes the user layer (secrets split into the credentials file); returns its path.
  [[nodiscard]] std::expected<std::filesystem::path, ConfigError> save() const;
  [[nodiscard]] std::expected<std::filesystem::path, ConfigError> save_to(Layer layer) const;
  [[nodiscard]] std::expected<std::filesystem::path, ConfigError>
  save_to(Layer layer, const ConfigLocation& where) const;

  friend bool operator==(const NurelConfig&, const NurelConfig&) = default;
};

} // namespace nurel_config
