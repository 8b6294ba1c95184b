#pragma once
// A rectangle of whole pixels of an image or a render target.

#include <cstdint>

namespace platform::geom {

// Origin at the top-left.
struct PixelBox {
  std::uint32_t x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

} // namespace platform::geom
