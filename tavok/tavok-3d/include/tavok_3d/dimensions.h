// Named dimensions, each with a sky colour; this library reads only the names and skies.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tavok_3d::dimensions {

struct Dimension {
  std::string name;
  std::array<std::uint8_t, 3> sky{};
};

struct Multiverse {
  std::vector<Dimension> dimensions; // in a fixed order

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Dimension& d : dimensions)
      out.push_back(d.name);
    return out;
  }
  std::vector<std::array<std::uint8_t, 3>> skies() const {
    std::vector<std::array<std::uint8_t, 3>> out;
    for (const Dimension& d : dimensions)
      out.push_back(d.sky);
    return out;
  }
};

} // namespace tavok_3d::dimensions
