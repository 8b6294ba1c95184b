#pragma once
// Whole-file reads and name checks shared by discovery and the registry.

#include <platform/dirs/read_file.h>

#include <cerrno>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace app_bus::files {

// Entry files larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;

// The bytes of a regular file, or the errno of the failed open or read: a folder gives
// EISDIR, a FIFO, device or socket EINVAL, a file past kMaxFileBytes EFBIG.
[[nodiscard]] inline std::expected<std::string, int> read_all(const std::filesystem::path& path) {
  return platform::dirs::read_regular_file(path, kMaxFileBytes);
}

// Whether the file name has exactly the extension `extension` (case-sensitive). A name that
// is only the dot and the extension (".toml") has no extension.
[[nodiscard]] bool has_extension(std::string_view file_name, std::string_view extension);

} // namespace app_bus::files
