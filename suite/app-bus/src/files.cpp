#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app_bus::files {

std::expected<std::string, int> read_all(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(errno);
  std::string out;
  char buffer[8192];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(error);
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
