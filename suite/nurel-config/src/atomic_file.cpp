/*
 * Replaces files by writing a temporary copy, flushing it to disk and renaming it over the target,
 * so readers see either the old or the complete new contents; it can also move a file aside under
 * a fresh name. Both operations reserve their names with exclusive creation in the target's own
 * folder, which keeps the rename within one file system. Afterwards they flush the folder so that
 * the rename itself is kept on disk.
 */
#include "atomic_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace nurel_config::detail {

namespace {

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  // Each thread seeds its own generator from random_device mixed with the process id.
  thread_local std::mt19937_64 rng{std::random_device{}() ^
                                   (static_cast<std::uint64_t>(::getpid()) << 32)};
  static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // The shared counter changes the bits even when two generators produce the same value.
  std::uint64_t bits = rng() ^ counter.fetch_add(1);
  std::string out;
  for (int i = 0; i < 10; ++i) {
    out += kChars[bits % 36];
    bits /= 36;
  }
  return out;
}

// Creates a new file with a unique name "<prefix>-XXXXXXXXXX" (never an existing one).
std::expected<std::pair<int, std::filesystem::path>, std::error_code>
create_unique(const std::filesystem::path& dir, const std::string& prefix, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = dir / (prefix + "-" + unique_suffix());
    // O_EXCL fails with EEXIST rather than opening an existing file, and O_NOFOLLOW refuses a
    // symbolic link as the last component.
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd >= 0)
      return std::pair{fd, std::move(candidate)};
    // Only a name clash is retried; any other error ends the search at once.
    if (errno != EEXIST)
      return std::unexpected(last_error());
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

std::expected<void, std::error_code> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // write may accept fewer bytes than asked; the loop resumes at the first unwritten byte and
    // retries interrupted calls.
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return std::unexpected(last_error());
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

void sync_folder(const std::filesystem::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Errors are ignored: the rename has already happened, so only its durability is at stake.
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  // A bare file name has no parent, so its folder is the current directory.
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

} // namespace

std::expected<void, std::error_code> write_atomically(const std::filesystem::path& target,
                                                      std::string_view text, Acceso acceso) {
  const std::filesystem::path dir = folder_of(target);
  const mode_t mode = acceso == Acceso::Privado ? 0600 : 0666;
  auto created = create_unique(dir, target.filename().string() + ".tmp", mode);
  if (!created)
    return std::unexpected(created.error());
  const int fd = created->first;
  const std::filesystem::path temporary = created->second;
  const auto fail = [&](std::error_code code) -> std::expected<void, std::error_code> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(code);
  };
  // The umask may have taken bits away from 0600; the owner must keep read and write.
  if (acceso == Acceso::Privado && ::fchmod(fd, 0600) != 0)
    return fail(last_error());
  if (auto w = write_all(fd, text); !w)
    return fail(w.error());
  if (::fsync(fd) != 0)
    return fail(last_error());
  // A failed close has already released the descriptor, so this path does not go through `fail`,
  // which would close it again.
  if (::close(fd) != 0) {
    const auto code = last_error();
    ::unlink(temporary.c_str());
    return std::unexpected(code);
  }
  // The target changes only after the data is on disk; on any earlier failure it is left untouched
  // and the temporary is removed.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const auto code = last_error();
    ::unlink(temporary.c_str());
    return std::unexpected(code);
  }
  sync_folder(dir);
  return {};
}

std::expected<std::filesystem::path, std::error_code>
move_aside(const std::filesystem::path& target, std::string_view tag) {
  const std::filesystem::path dir = folder_of(target);
  auto created = create_unique(dir, target.filename().string() + "." + std::string(tag), 0600);
  if (!created)
    return std::unexpected(created.error());
  const std::filesystem::path aside = created->second;
  ::close(created->first);
  if (::rename(target.c_str(), aside.c_str()) != 0) {
    const auto code = last_error();
    ::unlink(aside.c_str());
    return std::unexpected(code);
  }
  struct stat st {};
  // lstat does not follow links, so only a regular file is restricted to its owner.
  if (::lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::chmod(aside.c_str(), 0600);
  sync_folder(dir);
  return aside;
}

} // namespace nurel_config::detail
