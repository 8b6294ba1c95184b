/*
 * Finds the desktop entries installed for the user, using the freedesktop data-folder layout.
 * application_folders lists one applications folder per usable data folder, with the user's folder
 * first. discover_desktop_entries scans them in that order through collect_desktop_dir and
 * collect, which recurse into subfolders and turn each .desktop file into an id built from its
 * path. Only the first file seen for each id is kept, so a user entry shadows a system one. Folder
 * identity by device and inode stops recursion through links back into the tree being scanned.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

#include "app_bus/discovery.h"
#include "files.h"
#include "text.h"

namespace app_bus {
namespace {

constexpr std::string_view default_data_dirs = "/usr/local/share:/usr/share";

std::optional<std::string> env_bytes(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

// Unlike env_bytes, a value that is not valid UTF-8 counts as unset, so callers fall back to the
// defaults.
std::optional<std::string> env_utf8(const char* name) {
  std::optional<std::string> value = env_bytes(name);
  if (value && !text::valid_utf8(*value))
    return std::nullopt;
  return value;
}

bool is_absolute(const std::optional<std::string>& path) {
  // An empty or relative value is treated like an unset one.
  return path && !path->empty() && std::filesystem::path(*path).is_absolute();
}

// A folder's identity, so that a link leading back up the tree is recognised.
struct FolderId {
  dev_t device;
  ino_t inode;
  // The defaulted ordering lets FolderId be kept in a std::set.
  friend auto operator<=>(const FolderId&, const FolderId&) = default;
};

std::optional<FolderId> folder_id(const std::filesystem::path& path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as a folder. Anything that cannot be stat'ed,
  // or is not a folder, gives nothing and is then treated as a file.
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return std::nullopt;
  return FolderId{info.st_dev, info.st_ino};
}

// Example: "kde/okular.desktop" below an applications folder gives the id "kde-okular.desktop".
std::string desktop_file_id(const std::string& relative) {
  std::string id = text::utf8_lossy(relative);
  for (char& c : id) {
    if (c == '/')
      c = '-';
  }
  return id;
}

void collect(const std::filesystem::path& folder, const std::string& relative,
             std::set<std::string>& seen, std::vector<AppEntry>& found,
             std::set<FolderId>& ancestors) {
  std::error_code error;
  std::filesystem::directory_iterator listing(folder, error);
  // An unreadable folder is skipped without a report.
  if (error)
    return;
  for (const std::filesystem::directory_iterator end; listing != end; listing.increment(error)) {
    // An error while listing stops the rest of this folder; entries already found are kept.
    if (error)
      return;
    const std::filesystem::path path = listing->path();
    const std::string name = path.filename().string();
    const std::string child_relative = relative.empty() ? name : relative + "/" + name;
    if (std::optional<FolderId> id = folder_id(path)) {
      // A link back to a folder being scanned would recurse forever; every other folder,
      // however it is reached, is scanned.
      if (ancestors.insert(*id).second) {
        collect(path, child_relative, seen, found, ancestors);
        // Removed after its subtree, so only the current chain of folders is remembered. A folder
        // reached again by a sibling link is scanned again, and seen keeps its entries from being
        // added twice.
        ancestors.erase(*id);
      }
      continue;
    }
    if (!files::has_extension(name, "desktop"))
      continue;
    std::string id = desktop_file_id(child_relative);
    // The id is claimed before the file is read, so an unreadable, non-UTF-8 or refused file still
    // shadows any later file with the same id.
    if (!seen.insert(id).second)
      continue;
    auto content = files::read_all(path);
    if (!content || !text::valid_utf8(*content))
      continue;
    if (auto entry = parse_desktop_entry(id, *content))
      found.push_back(std::move(*entry));
  }
}

} // namespace

DataEnvironment DataEnvironment::from_process() {
  return DataEnvironment{
      .xdg_data_home = env_bytes("XDG_DATA_HOME"),
      .home = env_bytes("HOME"),
      .xdg_data_dirs = env_utf8("XDG_DATA_DIRS"),
  };
}

std::vector<std::filesystem::path> application_folders(const DataEnvironment& env) {
  std::vector<std::filesystem::path> folders;
  // A relative HOME would make the data home depend on the working folder, like a relative
  // data folder below; neither is used.
  if (is_absolute(env.xdg_data_home)) {
    // XDG_DATA_HOME wins over HOME; with neither absolute there is no user folder.
    folders.push_back(std::filesystem::path(*env.xdg_data_home) / "applications");
  } else if (is_absolute(env.home)) {
    folders.push_back(std::filesystem::path(*env.home) / ".local/share" / "applications");
  }
  // An unset or empty XDG_DATA_DIRS falls back to /usr/local/share and then /usr/share. Within a
  // set value, empty and relative pieces are skipped.
  const std::string_view dirs = env.xdg_data_dirs && !env.xdg_data_dirs->empty()
                                    ? std::string_view(*env.xdg_data_dirs)
                                    : default_data_dirs;
  for (std::string_view piece : text::split(dirs, ':')) {
    if (piece.empty() || !std::filesystem::path(piece).is_absolute())
      continue;
    folders.push_back(std::filesystem::path(piece) / "applications");
  }
  return folders;
}

std::vector<AppEntry> discover_desktop_entries() {
  return discover_desktop_entries(DataEnvironment::from_process());
}

std::vector<AppEntry> discover_desktop_entries(const DataEnvironment& env) {
  // Shared across all folders, so the first folder that holds an id wins.
  std::set<std::string> seen;
  std::vector<AppEntry> found;
  for (const std::filesystem::path& folder : application_folders(env)) {
    collect_desktop_dir(folder, folder, seen, found);
  }
  return found;
}

void collect_desktop_dir(const std::filesystem::path& root, const std::filesystem::path& folder,
                         std::set<std::string>& seen, std::vector<AppEntry>& found) {
  std::set<FolderId> ancestors;
  // Walks from folder up to root, or to the filesystem root if root is not above it, and records
  // each folder so that links back to any of them are not followed.
  for (std::filesystem::path up = folder;; up = up.parent_path()) {
    if (auto id = folder_id(up))
      ancestors.insert(*id);
    if (up == root || up == up.parent_path() || up.empty())
      break;
  }
  // Ids are relative to root, so scanning root itself gives bare file names.
  std::string relative = folder.lexically_relative(root).string();
  if (relative == ".")
    relative.clear();
  collect(folder, relative, seen, found, ancestors);
}

void asegurar_xdg_data_dirs(Command& command) {
  asegurar_xdg_data_dirs(command, env_utf8("XDG_DATA_DIRS"));
}

void asegurar_xdg_data_dirs(Command& command, const std::optional<std::string>& xdg_data_dirs) {
  // A set, non-blank value leaves the command untouched. Otherwise the default replaces any
  // XDG_DATA_DIRS already in the command's environment, or is added to it.
  if (xdg_data_dirs && !text::trim(*xdg_data_dirs).empty())
    return;
  for (auto& [name, value] : command.environment) {
    if (name == "XDG_DATA_DIRS") {
      value = default_data_dirs;
      return;
    }
  }
  command.environment.emplace_back("XDG_DATA_DIRS", default_data_dirs);
}

} // namespace app_bus
