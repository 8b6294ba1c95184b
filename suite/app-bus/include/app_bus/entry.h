#pragma once
// One application of the suite, and its TOML file form.
//
// File form (keys matched exactly; unknown keys and tables are ignored):
//   id = "…"  label = "…"  icon = "…"?  category = "…"?  handles = ["…", …]?
//   [launch]  exec = "…"?  args = ["…", …]?  action = "…"?  wasm = "…"?  grant = "…"?
// id, label and launch are required; a listed key of the wrong type rejects the file.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace app_bus {

// A command and its arguments; the only kind that opening a target runs. Arguments holding
// "%f" or "%u" receive the target.
struct Exec {
  std::string exec;
  std::vector<std::string> args;
  friend bool operator==(const Exec&, const Exec&) = default;
};

// A named action; starts no process.
struct Action {
  std::string action;
  friend bool operator==(const Action&, const Action&) = default;
};

// A WebAssembly module by hash, started through the module runner.
struct Wasm {
  std::string hash;
  std::optional<std::string> grant;
  friend bool operator==(const Wasm&, const Wasm&) = default;
};

using Launch = std::variant<Exec, Action, Wasm>;

struct AppEntry {
  std::string id;                      // the key; compared byte for byte
  std::string label;                   // the name shown; registries sort by it
  std::optional<std::string> icon;     // a glyph such as "○"; empty text is a present glyph
  std::optional<std::string> category; // a category word, compared exactly
  std::vector<std::string> handles;    // MIME types; one ending in "/" covers the prefix
  Launch launch;
  friend bool operator==(const AppEntry&, const AppEntry&) = default;
};

// The entry a file's text declares, or none: invalid TOML, a required key missing, a listed
// key of the wrong type, or a launch table naming no kind. Kind order: exec, action, wasm.
[[nodiscard]] std::optional<AppEntry> parse_entry(std::string_view text);

struct TomlWriteError {
  std::string message;
};

// The file form of `entry`, keys in the declared order, "handles" and "args" always written.
// Fails only for text that TOML cannot hold (not valid UTF-8).
[[nodiscard]] std::expected<std::string, TomlWriteError> entry_to_toml(const AppEntry& entry);

} // namespace app_bus
