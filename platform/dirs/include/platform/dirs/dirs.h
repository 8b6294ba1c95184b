#pragma once
// Per-user folders of an application, by the XDG base-directory rules.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::dirs {

// The environment the folders are derived from; tests build one by hand.
struct Environment {
  std::optional<std::string> home;
  std::optional<std::string> xdg_config_home;
  std::optional<std::string> xdg_state_home;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_cache_home;

  // Reads the process environment; HOME falls back to the password database.
  static Environment from_process();
};

struct Folders {
  std::filesystem::path config;  // $XDG_CONFIG_HOME/<app> or ~/.config/<app>
  std::filesystem::path state;   // $XDG_STATE_HOME/<app> or ~/.local/state/<app>
  std::filesystem::path data;    // $XDG_DATA_HOME/<app> or ~/.local/share/<app> (also the local data folder)
  std::filesystem::path cache;   // $XDG_CACHE_HOME/<app> or ~/.cache/<app>
};

// The folders of `application`; none when there is no home folder to anchor them. An XDG
// variable that is empty or not absolute is ignored, as the rules require. Nothing is created.
[[nodiscard]] std::optional<Folders> for_application(std::string_view application,
                                                     const Environment& env);
[[nodiscard]] std::optional<Folders> for_application(std::string_view application);

}  // namespace platform::dirs
