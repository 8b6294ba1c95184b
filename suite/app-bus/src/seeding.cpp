/*
 * Writes starter TOML app files into the user's apps directory when it has none yet.
 * seed_default_apps returns 0 when no directory can be resolved or when a .toml file already
 * exists there. Otherwise it creates the directory and writes one file per seed key that names a
 * built-in entry with an Exec launch. It stops at the first write failure and otherwise returns
 * how many files it wrote.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "app_bus/registry.h"
#include "builtin_apps.h"
#include "files.h"

namespace app_bus {
namespace {

std::error_code last_error() {
  return {errno, std::system_category()};
}

bool holds_app_file(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::directory_iterator listing(dir, error);
  // A missing or unreadable directory counts as holding no app file, so seeding goes on and
  // create_directories makes it.
  if (error)
    return false;
  for (const std::filesystem::directory_iterator end; listing != end; listing.increment(error)) {
    if (error)
      return false;
    if (files::has_extension(listing->path().filename().native(), "toml"))
      return true;
  }
  return false;
}

// Seven lines; the built-in texts need no escaping.
std::string seed_text(const AppEntry& entry, const Exec& exec) {
  // The value is placed between quotes as is; for example, line("id", "files") gives id = "files"
  // and a newline.
  auto line = [](std::string_view key, std::string_view value) {
    return std::string(key) + " = \"" + std::string(value) + "\"\n";
  };
  return line("id", entry.id) + line("label", entry.label) +
         line("icon", entry.icon.value_or("○")) +
         line("category", entry.category.value_or("tolvin")) + "\n[launch]\n" +
         line("exec", exec.exec);
}

std::error_code write_file(const std::filesystem::path& path, const std::string& content) {
  // O_TRUNC replaces any existing file of that name; the 0644 mode is further reduced by the
  // umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return last_error();
  std::size_t written = 0;
  while (written < content.size()) {
    // A short write is continued from the written offset, so a partial write is not lost.
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      const std::error_code error = last_error();
      ::close(fd);
      return error;
    }
    written += static_cast<std::size_t>(n);
  }
  // The close result is checked because close can report a write error that write itself did not.
  if (::close(fd) != 0)
    return last_error();
  return {};
}

} // namespace

std::expected<std::size_t, SeedError> seed_default_apps() {
  return seed_default_apps(platform::dirs::Environment::from_process());
}

std::expected<std::size_t, SeedError> seed_default_apps(const platform::dirs::Environment& env) {
  const std::optional<std::filesystem::path> dir = apps_dir(env);
  if (!dir)
    return 0;
  if (holds_app_file(*dir))
    return 0;
  std::error_code error;
  std::filesystem::create_directories(*dir, error);
  if (error)
    return std::unexpected(SeedError{*dir, error});
  const std::vector<AppEntry> defaults = default_entries();
  std::size_t written = 0;
  // Files are written in seed_keys order. Keys that are not built-in ids, or whose launch is not
  // an Exec, are skipped without error.
  for (std::string_view key : builtin::seed_keys) {
    auto found = std::find_if(defaults.begin(), defaults.end(),
                              [&](const AppEntry& entry) { return entry.id == key; });
    if (found == defaults.end())
      continue;
    const auto* exec = std::get_if<Exec>(&found->launch);
    if (exec == nullptr)
      continue;
    const std::filesystem::path path = *dir / (std::string(key) + ".toml");
    // Files written before a failure stay on disk, so a later call finds a .toml file and returns
    // 0.
    if (std::error_code failed = write_file(path, seed_text(*found, *exec))) {
      return std::unexpected(SeedError{path, failed});
    }
    ++written;
  }
  return written;
}

} // namespace app_bus
