#include "orlith_geom/outline.h"

namespace orlith_geom {

bool dentro(double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, prev = kContorno.size() - 1; i < kContorno.size(); prev = i++) {
    const Vertex& a = kContorno[i];
    const Vertex& b = kContorno[prev];
    if ((y < b.y) != (y < a.y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

} // namespace orlith_geom
