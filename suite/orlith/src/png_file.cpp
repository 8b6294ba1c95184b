// Reading a brand image from the user's brand folder. The folder is named by an
// environment variable, so its files are untrusted: only a regular file of bounded size
// that decodes completely as a PNG of bounded dimensions is accepted.

#include "orlith/brand.h"

#include <png.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orlith {
namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;
constexpr std::uint32_t kMaxSide = 16384;

// A file descriptor closed on every path out.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0)
      ::close(fd);
  }
};

std::optional<std::vector<std::uint8_t>> read_regular_file(const std::filesystem::path& file) {
  // Non-blocking, so a FIFO planted under the name cannot stall the open.
  Fd f{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0)
    return std::nullopt;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return std::nullopt; // an error, or the file shrank under us
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

// Decodes the whole image (and throws the pixels away): a truncated or corrupt file is
// caught here rather than by whoever displays it.
bool decodes_as_png(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

} // namespace

std::optional<std::vector<std::uint8_t>> read_png_file(const std::filesystem::path& file) {
  auto bytes = read_regular_file(file);
  if (!bytes || !decodes_as_png(*bytes))
    return std::nullopt;
  return bytes;
}

} // namespace orlith
