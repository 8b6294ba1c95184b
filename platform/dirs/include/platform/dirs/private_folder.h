#pragma once
// Folders that hold one user's files, which no other user may read or plant things in.

#include <filesystem>
#include <system_error>

namespace platform::dirs {

// Creates `dir` and any missing parents; each folder created here is 0700 whatever the
// umask, folders that exist are left as they are.
[[nodiscard]] std::error_code create_private_folders(const std::filesystem::path& dir);

// As above, and `dir` itself must then be a real folder (not a link) owned by this user; it is
// narrowed to 0700 if it was wider.
[[nodiscard]] std::error_code make_private_folder(const std::filesystem::path& dir);

}  // namespace platform::dirs
