#pragma once
// The error of the configuration library's fallible operations (watching and saving;
// loading never fails).

#include <string>
#include <system_error>

namespace nurel_config {

struct ConfigError {
  enum class Kind {
    NoConfigDir, // no per-user folders on this platform
    Io,          // an operating-system input/output error
    Json,        // the JSON reader or writer
    Watch,       // the file-system change notifier
  };
  Kind kind = Kind::Io;
  std::error_code io; // Io: the operating system's code, when there is one
  std::string detail; // Io, Json, Watch: the error's own text

  static ConfigError no_config_dir() { return {Kind::NoConfigDir, {}, {}}; }
  static ConfigError from_io(std::error_code code, std::string text = {});
  static ConfigError json(std::string text) { return {Kind::Json, {}, std::move(text)}; }
  static ConfigError watch(std::string text) { return {Kind::Watch, {}, std::move(text)}; }

  // "io: ...", "json: ...", "watch: ..." or the Spanish sentence for NoConfigDir.
  [[nodiscard]] std::string to_string() const;
};

} // namespace nurel_config
