#pragma once
// Where the configuration lives, and the layers of the merge.

#include <filesystem>
#include <optional>

namespace platform::dirs {
struct Environment;
}

namespace nurel_config {

// The merge's layers, lowest first. The credentials file sits between User and Context but
// is no layer of its own.
enum class Layer { System, User, Context };

// The configuration folder that every path operation starts from. The program uses
// `ConfigLocation::of_user()`; tests point one at a temporary folder.
struct ConfigLocation {
  std::optional<std::filesystem::path> dir; // none: the platform gives no per-user folder

  // The per-user configuration folder of the application "nurel".
  [[nodiscard]] static ConfigLocation of_user();
  [[nodiscard]] static ConfigLocation of(const platform::dirs::Environment& env);
  [[nodiscard]] static ConfigLocation at(std::filesystem::path folder) {
    return {std::move(folder)};
  }
};

} // namespace nurel_config
