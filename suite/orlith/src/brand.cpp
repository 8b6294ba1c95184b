#include "orlith/brand.h"

#include <platform/dirs/dirs.h>

#include <cstdlib>

namespace orlith {
namespace {

// The file in the brand folder when it passes the checks, else the embedded image.
BrandBytes from_folder_or(std::string_view file, std::span<const std::uint8_t> embedded) {
  if (const auto dir = override_dir()) {
    if (auto bytes = read_png_file(*dir / file))
      return BrandBytes(std::move(*bytes));
  }
  return BrandBytes(embedded);
}

} // namespace

std::string_view base_name(Brand brand) {
  switch (brand) {
  case Brand::Suite:
    return "suite";
  case Brand::Brastel:
    return "brastel";
  case Brand::Nurel:
    return "nurel";
  }
  return {};
}

std::span<const std::uint8_t> BrandBytes::bytes() const {
  return std::visit([](const auto& b) { return std::span<const std::uint8_t>(b); }, m_bytes);
}

std::optional<std::filesystem::path> override_dir() {
  if (const char* named = std::getenv("QUENNAR_ORLITH"))
    return std::filesystem::path(named);
  // The per-user data folder stands in for the roaming application-data folder.
  if (const auto folders = platform::dirs::for_application("quennar"))
    return folders->data / "orlith";
  return std::nullopt;
}

BrandBytes wallpaper() {
  return from_folder_or("wallpaper.png", embedded_wallpaper());
}

BrandBytes image(Brand brand) {
  return from_folder_or(std::string(base_name(brand)) + ".png", embedded_image(brand));
}

} // namespace orlith
