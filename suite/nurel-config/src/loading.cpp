#include "nurel_config/loading.h"

#include "nurel_config/json_form.h"
#include "nurel_config/notices.h"

#include "key_order.h"
#include "settings_file.h"

#include <platform/dirs/dirs.h>
#include <platform/log/log.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace nurel_config {

namespace json = platform::json;

namespace {

std::optional<std::filesystem::path> in_dir(const ConfigLocation& where, const char* name) {
  if (!where.dir)
    return std::nullopt;
  return *where.dir / name;
}

// A file of the merge and the tree it gave.
struct Source {
  std::filesystem::path path;
  json::Value tree;
};

// The files that come before `layer` in the merge (all of them when none is given), in merge
// order. System contributes nothing; the credentials have no layer and never stop the walk.
std::vector<Source> sources_before(std::optional<Layer> layer, const ConfigLocation& where) {
  std::vector<Source> sources;
  if (layer == Layer::System || layer == Layer::User)
    return sources;
  const auto read = [&](const std::optional<std::filesystem::path>& path) {
    if (!path)
      return;
    if (auto tree = leer_json(*path))
      sources.push_back({*path, std::move(*tree)});
  };
  read(user_config_path(where));
  read(credentials_path(where));
  if (layer == Layer::Context)
    return sources;
  read(context_config_path(where));
  return sources;
}

json::Value merged(const std::vector<Source>& sources) {
  json::Value tree = to_json(NurelConfig{});
  if (!tree.is_object())
    platform::log::fatal(kTarget, "NurelConfig::default siempre serializa");
  for (const Source& source : sources)
    merge_json(tree, source.tree);
  return tree;
}

// The value that keeps a merged tree from reading as a record: its keys from the top and the
// reader's reason.
struct Culprit {
  std::vector<std::string> keys;
  std::string why;
};

json::Value nested(std::span<const std::string> keys, const json::Value& value) {
  if (keys.empty())
    return value;
  return json::Object{{keys.front(), nested(keys.subspan(1), value)}};
}

// Every key is optional and read on its own, so a member that fails inside the whole tree
// also fails alone: go down through the objects while one member alone still fails.
Culprit culprit_of(const json::Value& tree, json::Error error) {
  Culprit culprit{{}, std::move(error.message)};
  const json::Value* at = &tree;
  while (const json::Object* members = at->as_object()) {
    const json::Value* failing = nullptr;
    for (const auto& [key, value] : *members) {
      culprit.keys.push_back(key);
      if (auto alone = from_json<NurelConfig>(nested(culprit.keys, value)); !alone) {
        culprit.why = std::move(alone.error().message);
        failing = &value;
        break;
      }
      culprit.keys.pop_back();
    }
    if (failing == nullptr)
      break;
    at = failing;
  }
  return culprit;
}

// The last file of the merge that holds a value at `keys` (a tree that is not an object when
// there are none): the one whose value the merged tree kept.
const Source* setter_of(const std::vector<Source>& sources, const std::vector<std::string>& keys) {
  for (auto source = sources.rbegin(); source != sources.rend(); ++source) {
    const json::Value* at = &source->tree;
    for (const std::string& key : keys) {
      at = at->find(key);
      if (at == nullptr)
        break;
    }
    if (at != nullptr && (!keys.empty() || !at->is_object()))
      return &*source;
  }
  return nullptr;
}

std::string unusable_line(const Culprit& culprit, const Source* setter) {
  std::string line = "nurel-config: unusable value, every setting at its default: ";
  if (setter != nullptr)
    line += setter->path.string() + ": ";
  for (std::size_t i = 0; i < culprit.keys.size(); ++i)
    line += (i == 0 ? "" : ".") + culprit.keys[i];
  if (!culprit.keys.empty())
    line += ": ";
  return line + culprit.why + "\n";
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
  auto tree = detail::read_settings_file(path, [](const std::string& bytes) {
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
  return merged(sources_before(layer, where));
}
json::Value efectiva_hasta(std::optional<Layer> layer) {
  return efectiva_hasta(layer, ConfigLocation::of_user());
}

NurelConfig NurelConfig::load(const ConfigLocation& where) {
  const std::vector<Source> sources = sources_before(std::nullopt, where);
  const json::Value tree = merged(sources);
  auto record = from_json<NurelConfig>(tree);
  // One value of a wrong type anywhere discards every file: the user is told which and why.
  const std::string subject = "record of " + (where.dir ? where.dir->string() : std::string());
  if (record) {
    forget_told(subject);
    return std::move(*record);
  }
  const Culprit culprit = culprit_of(tree, std::move(record.error()));
  tell_once(subject, unusable_line(culprit, setter_of(sources, culprit.keys)));
  return NurelConfig{};
}
NurelConfig NurelConfig::load() {
  return load(ConfigLocation::of_user());
}

std::optional<NurelConfig> NurelConfig::load_layer(Layer layer, const ConfigLocation& where) {
  const auto path = path_for(layer, where);
  if (!path)
    return std::nullopt;
  return detail::read_settings_file(
      *path, [](const std::string& bytes) { return from_text<NurelConfig>(bytes); });
}
std::optional<NurelConfig> NurelConfig::load_layer(Layer layer) {
  return load_layer(layer, ConfigLocation::of_user());
}

NurelConfig NurelConfig::de_casa(const std::filesystem::path& home) {
  auto bytes = detail::read_bytes(home / ".config" / "nurel" / "config.json");
  if (!bytes)
    return NurelConfig{};
  auto record = from_text<NurelConfig>(*bytes);
  return record ? std::move(*record) : NurelConfig{};
}

} // namespace nurel_config
