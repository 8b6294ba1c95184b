#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app_bus::files {

std::expected<std::string, int> read_all(const std::filesystem::path& path) {
  // Opening never blocks, so a FIFO in a file's place is refused rather than waited on.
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
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes)
    return fail(EFBIG);
  std::string out;
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      // Counted here too: a file may grow after it was measured.
      if (out.size() + static_cast<std::size_t>(n) > kMaxFileBytes)
        return fail(EFBIG);
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      return fail(errno);
    }
  }
  ::close(fd);
  return out;
}

bool has_extension(std::string_view file_name, std::string_view extension) {
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return false;
  return file_name.substr(dot + 1) == extension;
}

} // namespace app_bus::files
