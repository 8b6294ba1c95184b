/*
 * Creates a folder path one component at a time and narrows each folder it makes to 0700, then
 * checks the leaf. The leaf must be a directory itself rather than a link, owned by the effective
 * user, and it loses any group or other bits. Folders that already existed above the leaf keep
 * their modes.
 */
#include "platform/dirs/private_folder.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace platform::dirs {

namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

}  // namespace

std::error_code create_private_folders(const std::filesystem::path& dir) {
  std::filesystem::path folder;
  for (const std::filesystem::path& part : dir) {
    folder /= part;
    if (::mkdir(folder.c_str(), 0700) == 0) {
      // The umask may have taken bits away from 0700.
      if (::chmod(folder.c_str(), 0700) != 0)
        return last_error();
      continue;
    }
    // Saved before stat overwrites errno; an existing directory passes on to the next component.
    const std::error_code failed = last_error();
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0)
      return failed;
    if (!S_ISDIR(st.st_mode))
      return std::make_error_code(std::errc::not_a_directory);
  }
  return {};
}

std::error_code make_private_folder(const std::filesystem::path& dir) {
  if (const auto ec = create_private_folders(dir))
    return ec;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0)
    return last_error();
  if (!S_ISDIR(st.st_mode))
    return std::make_error_code(std::errc::not_a_directory);
  if (st.st_uid != ::geteuid())
    return std::make_error_code(std::errc::permission_denied);
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0)
    return last_error();
  return {};
}

}  // namespace platform::dirs
