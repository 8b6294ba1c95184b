#pragma once
// The embedded brand images, replaceable by files in the brand folder.
//
// The folder is `QUENNAR_ORLITH` when that variable is set (with any value), else
// <per-user data folder>/quennar/orlith. A file there is used only when it is a regular
// file of at most 64 MiB that decodes completely as a PNG image of at most 16384 pixels a
// side; anything else falls back to the embedded image without a message.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace orlith {

enum class Brand : std::uint8_t { Suite, Brastel, Nurel };

// "suite", "brastel", "nurel": the file is the base name followed by ".png".
[[nodiscard]] std::string_view base_name(Brand brand);

// PNG bytes: borrowed from the embedded image, or owned when read from the brand folder.
class BrandBytes {
public:
  explicit BrandBytes(std::span<const std::uint8_t> embedded) : m_bytes(embedded) {}
  explicit BrandBytes(std::vector<std::uint8_t> from_disk) : m_bytes(std::move(from_disk)) {}

  [[nodiscard]] std::span<const std::uint8_t> bytes() const;
  [[nodiscard]] bool from_disk() const {
    return std::holds_alternative<std::vector<std::uint8_t>>(m_bytes);
  }

private:
  std::variant<std::span<const std::uint8_t>, std::vector<std::uint8_t>> m_bytes;
};

[[nodiscard]] std::optional<std::filesystem::path> override_dir();

[[nodiscard]] BrandBytes wallpaper();
[[nodiscard]] BrandBytes image(Brand brand);

// The images compiled into the program.
[[nodiscard]] std::span<const std::uint8_t> embedded_wallpaper();
[[nodiscard]] std::span<const std::uint8_t> embedded_image(Brand brand);

// The file's bytes when it passes the checks above, else none.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
read_png_file(const std::filesystem::path& file);

} // namespace orlith
