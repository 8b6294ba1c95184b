#pragma once
// The window sizes the laid-out view is checked at, and the boxes the checks compare.
#include <array>
#include <sstream>
#include <string>
#include <utility>

#include "tavok_compositor/mounted.h"

namespace velmorin_app_tavok::testing {

// The start size, a common smaller one, and one too narrow for most texts.
inline constexpr std::array<std::pair<float, float>, 3> kWindows = {
    std::pair{1120.0f, 720.0f}, std::pair{800.0f, 600.0f}, std::pair{480.0f, 360.0f}};

inline bool within(const tavok_compositor::Rect& inner, const tavok_compositor::Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

inline std::string show(const tavok_compositor::Rect& r) {
  std::ostringstream s;
  s << "(" << r.x << ", " << r.y << ", " << r.w << " x " << r.h << ")";
  return s.str();
}

} // namespace velmorin_app_tavok::testing
