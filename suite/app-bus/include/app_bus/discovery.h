#pragma once
// Installed applications from freedesktop desktop entries, found along the XDG data folders.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app_bus/entry.h"
#include "app_bus/process.h"

namespace app_bus {

// The variables the data folders come from; tests build one by hand.
struct DataEnvironment {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  std::optional<std::string> xdg_data_dirs; // none when unset or not valid UTF-8

  static DataEnvironment from_process();
};

// The "applications" folders to scan, highest precedence first: the data home's, then each
// data folder's. Relative pieces of XDG_DATA_DIRS are skipped: they would depend on the
// working folder of whoever runs the program.
[[nodiscard]] std::vector<std::filesystem::path> application_folders(const DataEnvironment& env);

// Every launchable application, in discovery order; an ID claimed by an earlier folder
// hides later files of that ID. Never fails: unreadable folders and files add nothing.
[[nodiscard]] std::vector<AppEntry> discover_desktop_entries();
[[nodiscard]] std::vector<AppEntry> discover_desktop_entries(const DataEnvironment& env);

// Scans `folder` (inside the applications folder `root`) recursively, following links to
// folders but never into a folder that is already being scanned further up.
void collect_desktop_dir(const std::filesystem::path& root, const std::filesystem::path& folder,
                         std::set<std::string>& seen, std::vector<AppEntry>& found);

// One desktop file's text, read under the desktop-file ID `id`; none when the file is not a
// visible application with a name and a command.
[[nodiscard]] std::optional<AppEntry> parse_desktop_entry(std::string_view id,
                                                          std::string_view content);

// The suite category of a freedesktop "Categories" value; "Otros" when none is known.
[[nodiscard]] std::string categoria_primaria(std::string_view categories);

// Whether one of the entry's handles equals `mime`, or ends in "/" and prefixes it.
[[nodiscard]] bool handles_mime(const AppEntry& entry, std::string_view mime);

// Gives the child a data-folder search path when this process has none to pass on.
void asegurar_xdg_data_dirs(Command& command);
void asegurar_xdg_data_dirs(Command& command, const std::optional<std::string>& xdg_data_dirs);

} // namespace app_bus
