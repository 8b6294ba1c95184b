#pragma once
// The suite's list of known applications: a built-in table, the TOML files of the per-user
// apps folder and the system's desktop entries, with lookups and opening by MIME type.
// Problems with single application files are reported on standard error and skipped.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "app_bus/discovery.h"
#include "app_bus/entry.h"
#include "app_bus/process.h"
#include "platform/dirs/dirs.h"

namespace app_bus {

// Where the registry looks: the per-user folders and the XDG data folders.
struct RegistryEnvironment {
  platform::dirs::Environment user;
  DataEnvironment data;

  static RegistryEnvironment from_process();
};

// The per-user configuration folder joined with "quennar" and "apps"; none without a home.
[[nodiscard]] std::optional<std::filesystem::path> apps_dir();
[[nodiscard]] std::optional<std::filesystem::path> apps_dir(const platform::dirs::Environment& env);

// The 39 built-in applications, in table order.
[[nodiscard]] std::vector<AppEntry> default_entries();

// A handler chosen by `open_with` and what it started (nothing unless it is an `Exec`).
struct Opened {
  const AppEntry* handler = nullptr;
  std::optional<Process> process;
};

struct AppRegistry {
  std::vector<AppEntry> entries; // ascending by label, compared as UTF-8 bytes

  // Exactly the given entries, sorted.
  [[nodiscard]] static AppRegistry make(std::vector<AppEntry> entries);
  // The application files only.
  [[nodiscard]] static AppRegistry discover();
  [[nodiscard]] static AppRegistry discover(const RegistryEnvironment& env);
  // The application files plus the desktop entries whose label (ignoring case) is new.
  [[nodiscard]] static AppRegistry discover_merged();
  [[nodiscard]] static AppRegistry discover_merged(const RegistryEnvironment& env);
  // The built-ins overlaid by the application files of the same key, plus the desktop
  // entries whose label (ignoring case) is new.
  [[nodiscard]] static AppRegistry with_defaults();
  [[nodiscard]] static AppRegistry with_defaults(const RegistryEnvironment& env);

  // The first entry (by label) whose id is `key`.
  [[nodiscard]] const AppEntry* get(std::string_view key) const;
  [[nodiscard]] std::vector<const AppEntry*> in_category(std::string_view category) const;
  [[nodiscard]] std::vector<const AppEntry*> handlers_for(std::string_view mime) const;

  // Opens `target` with the first handler of `mime`; none when nobody handles it (no error).
  [[nodiscard]] std::expected<std::optional<Opened>, StartError>
  open_with(std::string_view mime, std::string_view target) const;
};

struct SeedError {
  std::filesystem::path path;
  std::error_code code;
};

// Writes the seed list's files into an apps folder that holds no application file yet;
// returns how many were written (0 when the folder already has any).
[[nodiscard]] std::expected<std::size_t, SeedError> seed_default_apps();
[[nodiscard]] std::expected<std::size_t, SeedError>
seed_default_apps(const platform::dirs::Environment& env);

} // namespace app_bus
