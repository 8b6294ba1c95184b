#pragma once
// For tests that draw text: a font the system has, read from its file.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/vector/brush.h"

namespace platform::vector::testing {

// DejaVu Sans as Debian installs it (fonts-dejavu-core); none where it is missing.
inline std::optional<Font> system_dejavu_sans() {
  std::ifstream f("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (!f)
    return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), {});
  return Font{Blob(std::move(bytes)), 0};
}

} // namespace platform::vector::testing
