/*
 * Resolves an application's per-user folders: from_process reads HOME and the four XDG variables,
 * taking home from the password database when HOME is unset or empty, and for_application joins
 * each base folder with the application name.
 */
#include "platform/dirs/dirs.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::dirs {
namespace {

// An unset variable gives none, while a set but empty one gives an empty string.
std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> home_from_passwd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, so 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::filesystem::path base(const std::optional<std::string>& xdg, const std::filesystem::path& home,
                           const char* fallback) {
  // Example: XDG_CONFIG_HOME="cfg" is relative, so config becomes home/.config/<app>.
  if (xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute()) return *xdg;
  return home / fallback;
}

}  // namespace

Environment Environment::from_process() {
  Environment env;
  env.home = env_var("HOME");
  if (!env.home || env.home->empty()) env.home = home_from_passwd();
  env.xdg_config_home = env_var("XDG_CONFIG_HOME");
  env.xdg_state_home = env_var("XDG_STATE_HOME");
  env.xdg_data_home = env_var("XDG_DATA_HOME");
  env.xdg_cache_home = env_var("XDG_CACHE_HOME");
  return env;
}

std::optional<Folders> for_application(std::string_view application, const Environment& env) {
  // Without a home, no folders are given even when every XDG variable is absolute.
  if (!env.home || env.home->empty()) return std::nullopt;
  const std::filesystem::path home(*env.home);
  const std::string app(application);
  return Folders{
      .config = base(env.xdg_config_home, home, ".config") / app,
      .state = base(env.xdg_state_home, home, ".local/state") / app,
      .data = base(env.xdg_data_home, home, ".local/share") / app,
      .cache = base(env.xdg_cache_home, home, ".cache") / app,
  };
}

std::optional<Folders> for_application(std::string_view application) {
  return for_application(application, Environment::from_process());
}

}  // namespace platform::dirs
