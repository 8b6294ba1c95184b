#pragma once
// Configuration files, layers and the layered merge.
//
// Merge order, lowest first: the default record, the system layer (no file), "config.json",
// "credenciales.json", "context.json". Objects merge key by key; anything else replaces whole.
// Every operation without a `ConfigLocation` uses `ConfigLocation::of_user()`.

#include "nurel_config/location.h"
#include "nurel_config/record.h"

#include <platform/json/json.h>

#include <filesystem>
#include <optional>

namespace nurel_config {

inline constexpr const char* kTarget = "nurel_config"; // target of every warning event

[[nodiscard]] std::optional<std::filesystem::path> config_dir();
[[nodiscard]] std::optional<std::filesystem::path> user_config_path();
[[nodiscard]] std::optional<std::filesystem::path> context_config_path();
[[nodiscard]] std::optional<std::filesystem::path> credentials_path();
[[nodiscard]] std::optional<std::filesystem::path> user_config_path(const ConfigLocation& where);
[[nodiscard]] std::optional<std::filesystem::path> context_config_path(const ConfigLocation& where);
[[nodiscard]] std::optional<std::filesystem::path> credentials_path(const ConfigLocation& where);

// One file as a tree (keys sorted, a repeated key keeps its last value). A missing file gives
// none silently; a file that cannot be read or parsed gives none and the warning
// "nurel-config: read failed" or "nurel-config: parse failed" (fields `path`, `error`).
[[nodiscard]] std::optional<platform::json::Value> leer_json(const std::filesystem::path& path);
[[nodiscard]] std::optional<platform::json::Value> load_layer_value(Layer layer);
[[nodiscard]] std::optional<platform::json::Value> load_layer_value(Layer layer,
                                                                    const ConfigLocation& where);

// Deep merge: objects key by key, any other pairing replaces the base whole. Not JSON
// merge-patch: a null in the overlay is a value like any other.
void merge_json(platform::json::Value& base, platform::json::Value overlay);

// The merged tree of every source before `layer` (every source when none is given).
[[nodiscard]] platform::json::Value efectiva_hasta(std::optional<Layer> layer);
[[nodiscard]] platform::json::Value efectiva_hasta(std::optional<Layer> layer,
                                                   const ConfigLocation& where);

} // namespace nurel_config
