#include "platform/dirs/write_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dirs {

namespace {

std::error_code last_error() {
  return std::error_code(errno, std::generic_category());
}

constexpr std::string_view kSuffixChars = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 10;

std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 rng{std::random_device{}() ^
                                   (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::uint64_t bits = rng() ^ counter.fetch_add(1);
  std::string out;
  for (std::size_t i = 0; i < kSuffixLength; ++i) {
    out += kSuffixChars[bits % kSuffixChars.size()];
    bits /= kSuffixChars.size();
  }
  return out;
}

// Whether the name is "<prefix>-" followed by a suffix of unique_suffix's form.
bool has_unique_suffix(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + 1 + kSuffixLength || !name.starts_with(prefix) ||
      name[prefix.size()] != '-') {
    return false;
  }
  const std::string_view suffix = name.substr(prefix.size() + 1);
  return suffix.find_first_not_of(kSuffixChars) == std::string_view::npos;
}

// Whether the open file is still the one at `path` (a cleaner may have removed it between
// its creation and its lock).
bool still_at(int fd, const std::filesystem::path& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Creates a new file with a unique name "<prefix>-XXXXXXXXXX" (never an existing one), held
// locked so that no cleaner takes it for a stale one.
std::expected<std::pair<int, std::filesystem::path>, std::error_code>
create_unique(const std::filesystem::path& dir, const std::string& prefix, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = dir / (prefix + "-" + unique_suffix());
    const int fd =
        ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
      if (errno != EEXIST)
        return std::unexpected(last_error());
      continue;
    }
    if (::flock(fd, LOCK_EX) == 0 && still_at(fd, candidate))
      return std::pair{fd, std::move(candidate)};
    ::close(fd);
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

// Removes the files "<prefix>-XXXXXXXXXX" in `dir` that no writer holds locked. Best effort:
// a file that cannot be opened or removed stays.
void remove_stale(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    if (!has_unique_suffix(path.filename().native(), prefix))
      continue;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
      continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        still_at(fd, path)) {
      ::unlink(path.c_str());
    }
    ::close(fd);
  }
}

std::expected<void, std::error_code> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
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
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

} // namespace

std::expected<void, std::error_code> write_atomically(const std::filesystem::path& target,
                                                      std::string_view text, FileAccess access) {
  const std::filesystem::path dir = folder_of(target);
  const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
  const std::string prefix = target.filename().string() + ".tmp";
  remove_stale(dir, prefix);
  auto created = create_unique(dir, prefix, mode);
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
  if (access == FileAccess::Private && ::fchmod(fd, 0600) != 0)
    return fail(last_error());
  if (auto w = write_all(fd, text); !w)
    return fail(w.error());
  if (::fsync(fd) != 0)
    return fail(last_error());
  // Closed only once renamed: closing drops the lock that keeps cleaners away.
  if (::rename(temporary.c_str(), target.c_str()) != 0)
    return fail(last_error());
  ::close(fd); // the data is on disk already (fsync above)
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
  if (::lstat(aside.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::chmod(aside.c_str(), 0600);
  sync_folder(dir);
  return aside;
}

std::expected<void, std::error_code> append_to_private_file(const std::filesystem::path& target,
                                                            std::string_view text) {
  // Without O_NONBLOCK, opening a FIFO planted at the name waits for a reader, maybe forever.
  const int fd = ::open(target.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0)
    return std::unexpected(last_error());
  std::expected<void, std::error_code> result;
  struct stat st {};
  // O_NONBLOCK is left set: it changes nothing for a regular file, the only kind written.
  if (::fstat(fd, &st) != 0) {
    result = std::unexpected(last_error());
  } else if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    result = std::unexpected(std::make_error_code(std::errc::operation_not_permitted));
  } else if (const ssize_t n = ::write(fd, text.data(), text.size()); n < 0) {
    result = std::unexpected(last_error());
  } else if (static_cast<std::size_t>(n) != text.size()) {
    result = std::unexpected(std::make_error_code(std::errc::io_error));
  }
  ::close(fd);
  return result;
}

void append_to_debug_log(const std::filesystem::path& target, std::string_view text,
                         std::atomic_flag& refusal_said) {
  const auto appended = append_to_private_file(target, text);
  if (!appended && !refusal_said.test_and_set())
    std::fprintf(stderr, "cannot append to %s: %s; later failures go unreported\n", target.c_str(),
                 appended.error().message().c_str());
}

} // namespace platform::dirs
