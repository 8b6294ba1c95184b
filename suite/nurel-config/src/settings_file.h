#pragma once
// Reading one of the user's settings files (the configuration layers, the recording clock):
// one descriptor, a non-blocking open, regular files only, a bounded size, and the user told
// on standard error of a file that is skipped.

#include "nurel_config/loading.h"
#include "nurel_config/notices.h"

#include <platform/dirs/read_file.h>
#include <platform/log/log.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

namespace nurel_config::detail {

// Larger settings files are refused rather than read into memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// A whole regular file; a missing file is `no_such_file_or_directory`, a device, socket or
// FIFO `invalid_argument`, a folder `is_a_directory`, and a file past the limit
// `file_too_large`.
inline std::expected<std::string, std::error_code> read_bytes(const std::filesystem::path& path) {
  auto bytes = platform::dirs::read_regular_file(path, kMaxFileBytes);
  if (!bytes)
    return std::unexpected(std::error_code(bytes.error(), std::generic_category()));
  return std::move(*bytes);
}

// Why a file did not read, as the user is told: the errno text of EINVAL ("Invalid argument")
// would not say that a FIFO or device stands in the file's place.
inline std::string read_failure(const std::error_code& error) {
  if (error == std::errc::invalid_argument)
    return "not a regular file";
  return error.message();
}

// A skipped file changes what the user sees (defaults in place of their settings): the
// warning event, and its line on standard error once per file and cause.
inline void warn_skipped(const char* message, const std::filesystem::path& path,
                         const std::string& error) {
  platform::log::warn(kTarget, message, {{"path", path.string()}, {"error", error}});
  tell_once(path.string(), std::string(message) + ": " + path.string() + ": " + error + "\n");
}

// A settings file read and then parsed by `parse`, or none: a missing file silently, one that
// does not read or parse with "nurel-config: read failed" or "nurel-config: parse failed".
// What standard error said of the file is forgotten once it reads well or is gone, so that
// breaking it anew is told again.
template <class Parse>
auto read_settings_file(const std::filesystem::path& path, Parse parse)
    -> std::optional<typename std::invoke_result_t<Parse, const std::string&>::value_type> {
  auto bytes = read_bytes(path);
  if (!bytes) {
    if (bytes.error() == std::errc::no_such_file_or_directory)
      forget_told(path.string());
    else
      warn_skipped("nurel-config: read failed", path, read_failure(bytes.error()));
    return std::nullopt;
  }
  auto parsed = parse(*bytes);
  if (!parsed) {
    warn_skipped("nurel-config: parse failed", path, parsed.error().to_string());
    return std::nullopt;
  }
  forget_told(path.string());
  return std::move(*parsed);
}

} // namespace nurel_config::detail
