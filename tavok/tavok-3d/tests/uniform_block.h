// Reads of the float fields of a packed uniform block, for tests of its layout.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>

namespace tavok_3d::test_support {

inline float float_at(std::span<const std::byte> block, std::size_t offset) {
  float v;
  std::memcpy(&v, block.data() + offset, 4);
  return v;
}

} // namespace tavok_3d::test_support
