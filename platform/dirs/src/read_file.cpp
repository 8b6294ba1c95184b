/*
 * Reads a whole regular file into a string and returns failures as errno values: EISDIR for
 * directories, EINVAL for other file kinds, and EFBIG for anything beyond max_bytes.
 */
#include "platform/dirs/read_file.h"

#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::dirs {

std::expected<std::string, int> read_regular_file(const std::filesystem::path& path,
                                                  std::size_t max_bytes) {
  // O_NONBLOCK keeps open from waiting on a FIFO for a writer; the FIFO is then refused as not
  // regular.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return std::unexpected(errno);
  const auto fail = [fd](int error) {
    ::close(fd);
    return std::unexpected(error);
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return fail(errno);
  if (S_ISDIR(info.st_mode))
    return fail(EISDIR);
  if (!S_ISREG(info.st_mode))
    return fail(EINVAL);
  if (static_cast<std::uintmax_t>(info.st_size) > max_bytes)
    return fail(EFBIG);
  std::string out;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0)
      break;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail(errno);
    }
    // Checked again while reading, since the file may have grown after fstat.
    if (out.size() + static_cast<std::size_t>(n) > max_bytes)
      return fail(EFBIG);
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace platform::dirs
