#pragma once
// Whole reads of the small files a user keeps in their folders (settings, entries).

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace platform::dirs {

// The bytes of a regular file, or the errno of the failed open or read: a folder gives
// EISDIR, a FIFO, device or socket EINVAL, a file past `max_bytes` EFBIG (counted while
// reading too, for files that grow or report no size). Opening never blocks, so a FIFO in
// the file's place is refused rather than waited on.
[[nodiscard]] std::expected<std::string, int> read_regular_file(const std::filesystem::path& path,
                                                                std::size_t max_bytes);

}  // namespace platform::dirs
