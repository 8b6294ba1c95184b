#pragma once
// Saving a layer as the sparse difference from the sources below it, with the secrets of the
// user layer split into "credenciales.json". (`NurelConfig::save` and `save_to` are declared
// with the record.)
//
// Every file is replaced through a uniquely named temporary file in the same folder, flushed
// to disk and renamed over the target; the layer and credentials files are created readable
// by their owner only. A save that finds no secret deletes "credenciales.json": a key the user
// cleared does not stay on disk.

#include <platform/json/json.h>

#include <string_view>

namespace nurel_config {

// Secret member keys, at any depth of nested objects (never inside arrays).
[[nodiscard]] bool is_secret_key(std::string_view key);

// JSON equality; numbers are equal only within one kind (1 and 1.0 differ), NaN equals nothing.
[[nodiscard]] bool json_equal(const platform::json::Value& a, const platform::json::Value& b);

// The parts of `current` that differ from `base`; an empty object means no difference.
[[nodiscard]] platform::json::Value diff_sparse(const platform::json::Value& base,
                                                const platform::json::Value& current);

// Removes the secret members from `tree` (and objects left empty by that) and returns them
// in an object that mirrors their nesting.
[[nodiscard]] platform::json::Value extraer_secretos(platform::json::Value& tree);

} // namespace nurel_config
