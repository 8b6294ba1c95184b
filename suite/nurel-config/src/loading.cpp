#include "nurel_config/loading.h"

#include "nurel_config/json_form.h"

#include "key_order.h"

#include <platform/dirs/dirs.h>
#include <platform/dirs/read_file.h>
#include <platform/log/log.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>

namespace nurel_config {

namespace json = platform::json;

namespace {

// Larger configuration files are refused rather than read into memory.
constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// Reads a whole regular file; a missing file is `no_such_file_or_directory`, a device,
// socket or FIFO `invalid_argument`, a folder `is_a_directory`, and a file past the limit
// `file_too_large`.
std::expected<std::string, std::error_code> read_bytes(const std::filesystem::path& path) {
  auto bytes = platform::dirs::read_regular_file(path, kMaxFileBytes);
  if (!bytes)
    return std::unexpected(std::error_code(bytes.error(), std::generic_category()));
  return std::move(*bytes);
}

std::optional<std::filesystem::path> in_dir(const ConfigLocation& where, const char* name) {
  if (!where.dir)
    return std::nullopt;
  return *where.dir / name;
}

// What standard error last said of each file. Every reader in a process (the start-up load,
// the wheel policy, each watcher) reads the same files, and a user is told of a broken file
// once, not once per reader; a file that reads well again, or is gone, is forgotten, so that
// breaking it anew is told again.
class StderrNotices {
public:
  // Whether `line` is news for `path`; it is remembered as said.
  bool news(const std::filesystem::path& path, const std::string& line) {
    std::lock_guard lock(m_mutex);
    auto& said = m_said[path];
    if (said == line)
      return false;
    said = line;
    return true;
  }
  void forget(const std::filesystem::path& path) {
    std::lock_guard lock(m_mutex);
    m_said.erase(path);
  }

private:
  std::mutex m_mutex;
  std::map<std::filesystem::path, std::string> m_said;
};

// Never destroyed: a watcher's debounce thread may still load while the process exits.
StderrNotices& stderr_notices() {
  static auto* notices = new StderrNotices;
  return *notices;
}

// A skipped file changes what the user sees (defaults in place of their settings), and no
// receiver may be listening for the event: each warning is also one line on standard error,
// once per file and cause.
void warn_skipped(const char* message, const std::filesystem::path& path,
                  const std::string& error) {
  platform::log::warn(kTarget, message, {{"path", path.string()}, {"error", error}});
  const std::string line = std::string(message) + ": " + path.string() + ": " + error + "\n";
  if (stderr_notices().news(path, line))
    std::fputs(line.c_str(), stderr);
}
void read_well(const std::filesystem::path& path) {
  stderr_notices().forget(path);
}
void warn_read_failed(const std::filesystem::path& path, const std::string& error) {
  warn_skipped("nurel-config: read failed", path, error);
}
void warn_parse_failed(const std::filesystem::path& path, const std::string& error) {
  warn_skipped("nurel-config: parse failed", path, error);
}

// A configuration file read and then parsed by `parse`, or none: a missing file silently, one
// that does not read or parse with a warning. What standard error said of the file is
// forgotten once it reads well or is gone.
template <class Parse>
auto read_config_file(const std::filesystem::path& path, Parse parse)
    -> std::optional<typename std::invoke_result_t<Parse, const std::string&>::value_type> {
  auto bytes = read_bytes(path);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory)
      read_well(path);
    else
      warn_read_failed(path, bytes.error().message());
    return std::nullopt;
  }
  auto parsed = parse(*bytes);
  if (!parsed) {
    warn_parse_failed(path, parsed.error().to_string());
    return std::nullopt;
  }
  read_well(path);
  return std::move(*parsed);
}

} // namespace

ConfigLocation ConfigLocation::of(const platform::dirs::Environment& env) {
  const auto folders = platform::dirs::for_application("nurel", env);
  if (!folders)
    return ConfigLocation{};
  return ConfigLocation{folders->config};
}

ConfigLocation ConfigLocation::of_user() {
  return of(platform::dirs::Environment::from_process());
}

std::optional<std::filesystem::path> config_dir() {
  return ConfigLocation::of_user().dir;
}
std::optional<std::filesystem::path> user_config_path(const ConfigLocation& w) {
  return in_dir(w, "config.json");
}
std::optional<std::filesystem::path> context_config_path(const ConfigLocation& w) {
  return in_dir(w, "context.json");
}
std::optional<std::filesystem::path> credentials_path(const ConfigLocation& w) {
  return in_dir(w, "credenciales.json");
}
std::optional<std::filesystem::path> user_config_path() {
  return user_config_path(ConfigLocation::of_user());
}
std::optional<std::filesystem::path> context_config_path() {
  return context_config_path(ConfigLocation::of_user());
}
std::optional<std::filesystem::path> credentials_path() {
  return credentials_path(ConfigLocation::of_user());
}

std::optional<std::filesystem::path> NurelConfig::path() {
  return user_config_path();
}

std::optional<std::filesystem::path> NurelConfig::path_for(Layer layer,
                                                           const ConfigLocation& where) {
  switch (layer) {
  case Layer::System:
    return std::nullopt;
  case Layer::User:
    return user_config_path(where);
  case Layer::Context:
    return context_config_path(where);
  }
  return std::nullopt;
}
std::optional<std::filesystem::path> NurelConfig::path_for(Layer layer) {
  return path_for(layer, ConfigLocation::of_user());
}

std::optional<json::Value> leer_json(const std::filesystem::path& path) {
  auto tree = read_config_file(path, [](const std::string& bytes) {
    return json::parse(bytes, json::ParseOptions{.duplicates = json::DuplicateKeys::KeepLast});
  });
  if (tree)
    detail::sort_keys(*tree);
  return tree;
}

std::optional<json::Value> load_layer_value(Layer layer, const ConfigLocation& where) {
  const auto path = NurelConfig::path_for(layer, where);
  if (!path)
    return std::nullopt;
  return leer_json(*path);
}
std::optional<json::Value> load_layer_value(Layer layer) {
  return load_layer_value(layer, ConfigLocation::of_user());
}

void merge_json(json::Value& base, json::Value overlay) {
  json::Object* into = base.as_object();
  json::Object* from = overlay.as_object();
  if (into == nullptr || from == nullptr) {
    base = std::move(overlay);
    return;
  }
  for (auto& [key, value] : *from) {
    // Looked up by value, since a caller's tree need not be sorted; a new key goes to its
    // sorted place, which keeps a sorted tree sorted.
    const auto same = std::find_if(into->begin(), into->end(),
                                   [&](const json::Member& m) { return m.first == key; });
    if (same != into->end()) {
      merge_json(same->second, std::move(value));
      continue;
    }
    const auto at =
        std::lower_bound(into->begin(), into->end(), key,
                         [](const json::Member& m, const std::string& k) { return m.first < k; });
    into->insert(at, json::Member(key, std::move(value)));
  }
}

json::Value efectiva_hasta(std::optional<Layer> layer, const ConfigLocation& where) {
  json::Value tree = to_json(NurelConfig{});
  if (!tree.is_object())
    platform::log::fatal(kTarget, "NurelConfig::default siempre serializa");
  const auto merge = [&](std::optional<json::Value> source) {
    if (source)
      merge_json(tree, std::move(*source));
  };
  // System contributes nothing; the credentials have no layer and never stop the walk.
  if (layer == Layer::System)
    return tree;
  if (layer == Layer::User)
    return tree;
  merge(load_layer_value(Layer::User, where));
  if (const auto credentials = credentials_path(where))
    merge(leer_json(*credentials));
  if (layer == Layer::Context)
    return tree;
  merge(load_layer_value(Layer::Context, where));
  return tree;
}
json::Value efectiva_hasta(std::optional<Layer> layer) {
  return efectiva_hasta(layer, ConfigLocation::of_user());
}

NurelConfig NurelConfig::load(const ConfigLocation& where) {
  auto record = from_json<NurelConfig>(efectiva_hasta(std::nullopt, where));
  return record ? std::move(*record) : NurelConfig{};
}
NurelConfig NurelConfig::load() {
  return load(ConfigLocation::of_user());
}

std::optional<NurelConfig> NurelConfig::load_layer(Layer layer, const ConfigLocation& where) {
  const auto path = path_for(layer, where);
  if (!path)
    return std::nullopt;
  return read_config_file(*path,
                          [](const std::string& bytes) { return from_text<NurelConfig>(bytes); });
}
std::optional<NurelConfig> NurelConfig::load_layer(Layer layer) {
  return load_layer(layer, ConfigLocation::of_user());
}

NurelConfig NurelConfig::de_casa(const std::filesystem::path& home) {
  auto bytes = read_bytes(home / ".config" / "nurel" / "config.json");
  if (!bytes)
    return NurelConfig{};
  auto record = from_text<NurelConfig>(*bytes);
  return record ? std::move(*record) : NurelConfig{};
}

} // namespace nurel_config
