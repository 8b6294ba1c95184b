/*
 * Tests a point against the stepped-cross outline by even-odd ray casting, toggling once for each
 * edge a rightward ray crosses.
 */
#include "orlith_geom/outline.h"

namespace orlith_geom {

bool dentro(double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, prev = kOutline.size() - 1; i < kOutline.size(); prev = i++) {
    const Vertex& a = kOutline[i];
    const Vertex& b = kOutline[prev];
    if ((y < b.y) != (y < a.y) && x < (y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

} // namespace orlith_geom
