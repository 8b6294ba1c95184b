/*
 * Builds the application registry from built-in table rows, TOML entry files in the user's config
 * apps directory, and discovered desktop entries. read_app_files reports on stderr each file that
 * is unreadable, not valid UTF-8 or not a valid entry, skips it, and returns the other entries
 * sorted by label. with_defaults keys the built-ins by id and lets each file override or extend
 * the entry with its id. It and discover_merged then add only those desktop entries whose
 * lower-cased label is still new. Lookups scan the label-sorted list linearly, and open_with
 * launches the first handler for a MIME type.
 */
#include "app_bus/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include <platform/json/text.h>
#include <platform/log/log.h>

#include "app_bus/launch.h"
#include "builtin_apps.h"
#include "entry_file.h"
#include "files.h"
#include "text.h"

namespace app_bus {
namespace {

void report(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Because the sort is stable, entries with equal labels keep their input order, for example the id
// order that with_defaults produces.
void sort_by_label(std::vector<AppEntry>& entries) {
  // std::string compares as unsigned bytes, which is the UTF-8 byte order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const AppEntry& a, const AppEntry& b) { return a.label < b.label; });
}

std::vector<AppEntry> read_app_files(const platform::dirs::Environment& env) {
  std::vector<AppEntry> entries;
  const std::optional<std::filesystem::path> dir = apps_dir(env);
  if (!dir)
    return entries;
  std::error_code error;
  // A directory that cannot be opened yields an empty list. An error while iterating stops the
  // scan but keeps the entries already read.
  std::filesystem::directory_iterator listing(*dir, error);
  if (error)
    return entries;
  for (const std::filesystem::directory_iterator end; listing != end; listing.increment(error)) {
    if (error)
      break;
    const std::filesystem::path& path = listing->path();
    if (!files::has_extension(path.filename().native(), "toml"))
      continue;
    const std::string shown =
        platform::json::quote(path.native(), platform::json::QuoteStyle::Debug);
    auto content = files::read_all(path);
    if (!content) {
      report("app-bus: no se pudo leer " + shown + ": " + std::strerror(content.error()) + "\n");
      continue;
    }
    if (!text::valid_utf8(*content)) {
      report("app-bus: no se pudo leer " + shown + ": stream did not contain valid UTF-8\n");
      continue;
    }
    auto entry = read_entry_file(*content);
    if (!entry) {
      report("app-bus: " + shown + " no declara una app válida\n");
      // The stderr line is always written; the structured warning is added only when the reader
      // gave an error text.
      if (!entry.error().empty()) {
        platform::log::warn("app_bus", "app-bus: invalid TOML",
                            {{"path", path.string()}, {"error", entry.error()}});
      }
      continue;
    }
    entries.push_back(std::move(*entry));
  }
  sort_by_label(entries);
  return entries;
}

// Appends the desktop entries whose lower-cased label no entry has yet, then sorts.
AppRegistry add_desktop_entries(std::vector<AppEntry> entries, const DataEnvironment& data) {
  // Labels compare lower-cased, so a file labelled "Firefox" blocks a desktop entry labelled
  // "firefox". Inserting each desktop label also drops later desktop entries that repeat an
  // earlier one.
  std::set<std::string> labels;
  for (const AppEntry& entry : entries)
    labels.insert(text::to_lower(entry.label));
  for (AppEntry& desktop : discover_desktop_entries(data)) {
    if (labels.insert(text::to_lower(desktop.label)).second)
      entries.push_back(std::move(desktop));
  }
  sort_by_label(entries);
  return AppRegistry{std::move(entries)};
}

// A file overrides the built-in (or earlier file) of its key: launch and label always,
// icon and category when it has them; its new handles are added after the known ones.
void merge_into(AppEntry& known, AppEntry file) {
  // For example, known handles {text/plain} merged with file handles {image/png, text/plain}
  // become {text/plain, image/png}.
  for (std::string& handle : file.handles) {
    if (std::find(known.handles.begin(), known.handles.end(), handle) == known.handles.end()) {
      known.handles.push_back(std::move(handle));
    }
  }
  known.launch = std::move(file.launch);
  known.label = std::move(file.label);
  if (file.icon)
    known.icon = std::move(file.icon);
  if (file.category)
    known.category = std::move(file.category);
}

} // namespace

RegistryEnvironment RegistryEnvironment::from_process() {
  return RegistryEnvironment{.user = platform::dirs::Environment::from_process(),
                             .data = DataEnvironment::from_process()};
}

std::optional<std::filesystem::path> apps_dir() {
  return apps_dir(platform::dirs::Environment::from_process());
}

std::optional<std::filesystem::path> apps_dir(const platform::dirs::Environment& env) {
  const auto folders = platform::dirs::for_application("quennar", env);
  // nullopt when the platform cannot resolve the application's folders; callers then treat the
  // registry as having no files.
  if (!folders)
    return std::nullopt;
  return folders->config / "apps";
}

std::vector<AppEntry> default_entries() {
  std::vector<AppEntry> entries;
  entries.reserve(builtin::table.size());
  for (const builtin::Row& row : builtin::table) {
    AppEntry entry{
        .id = std::string(row.key),
        .label = std::string(row.label),
        .icon = std::string(row.glyph),
        .category = std::string(row.category),
        .launch = Exec{.exec = std::string(row.command)},
    };
    for (std::string_view handle : row.handles) {
      // Empty handle strings in a row are skipped, so they never become handles that match an
      // empty MIME type.
      if (!handle.empty())
        entry.handles.emplace_back(handle);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

AppRegistry AppRegistry::make(std::vector<AppEntry> entries) {
  sort_by_label(entries);
  return AppRegistry{std::move(entries)};
}

AppRegistry AppRegistry::discover() {
  return discover(RegistryEnvironment::from_process());
}

AppRegistry AppRegistry::discover(const RegistryEnvironment& env) {
  // Only the user's files: no built-ins and no desktop entries.
  return AppRegistry{read_app_files(env.user)};
}

AppRegistry AppRegistry::discover_merged() {
  return discover_merged(RegistryEnvironment::from_process());
}

AppRegistry AppRegistry::discover_merged(const RegistryEnvironment& env) {
  return add_desktop_entries(read_app_files(env.user), env.data);
}

AppRegistry AppRegistry::with_defaults() {
  return with_defaults(RegistryEnvironment::from_process());
}

AppRegistry AppRegistry::with_defaults(const RegistryEnvironment& env) {
  // std::map orders by id, so entries reach add_desktop_entries in id order. The stable sort then
  // keeps that order among equal labels.
  std::map<std::string, AppEntry> keyed;
  for (AppEntry& entry : default_entries())
    keyed.emplace(entry.id, std::move(entry));
  for (AppEntry& file : read_app_files(env.user)) {
    auto known = keyed.find(file.id);
    if (known != keyed.end()) {
      merge_into(known->second, std::move(file));
    } else {
      // The key is copied first because the order in which emplace's arguments are evaluated is
      // unspecified, so file.id could be read after file was moved from.
      std::string key = file.id;
      keyed.emplace(std::move(key), std::move(file));
    }
  }
  std::vector<AppEntry> entries;
  entries.reserve(keyed.size());
  for (auto& [key, entry] : keyed)
    entries.push_back(std::move(entry));
  return add_desktop_entries(std::move(entries), env.data);
}

// Returns the first entry with this id, found by linear search. The pointer stays valid only while
// the registry's entries are unchanged.
const AppEntry* AppRegistry::get(std::string_view key) const {
  for (const AppEntry& entry : entries) {
    if (entry.id == key)
      return &entry;
  }
  return nullptr;
}

std::vector<const AppEntry*> AppRegistry::in_category(std::string_view category) const {
  std::vector<const AppEntry*> out;
  for (const AppEntry& entry : entries) {
    // Entries without a category never match, even for an empty category.
    if (entry.category && *entry.category == category)
      out.push_back(&entry);
  }
  return out;
}

std::vector<const AppEntry*> AppRegistry::handlers_for(std::string_view mime) const {
  std::vector<const AppEntry*> out;
  for (const AppEntry& entry : entries) {
    if (handles_mime(entry, mime))
      out.push_back(&entry);
  }
  return out;
}

std::expected<std::optional<Opened>, StartError>
AppRegistry::open_with(std::string_view mime, std::string_view target) const {
  const std::vector<const AppEntry*> handlers = handlers_for(mime);
  // Having no handler is success with an empty optional, not a StartError.
  if (handlers.empty())
    return std::optional<Opened>();
  // The first handler in label order is launched; the others are not tried if it fails to start.
  SpawnResult started = open(*handlers.front(), target);
  if (!started)
    return std::unexpected(std::move(started.error()));
  return std::optional<Opened>(Opened{.handler = handlers.front(), .process = std::move(*started)});
}

} // namespace app_bus
