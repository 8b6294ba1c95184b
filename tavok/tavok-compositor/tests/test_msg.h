#pragma once
// A message type shaped like an application's: a variant whose large payload is shared and
// immutable, so that a copy is a plain value copy that cannot fail.

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tavok_compositor::fixtures {

struct Click {
  int id = 0;
  bool operator==(const Click&) const = default;
};
struct Moved {
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Moved&) const = default;
};
struct Named {
  std::string name;
  bool operator==(const Named&) const = default;
};
struct Plan {
  std::shared_ptr<const std::vector<float>> cells;  // shared, never deep-copied
  bool operator==(const Plan&) const = default;
};
using Msg = std::variant<Click, Moved, Named, Plan>;

}  // namespace tavok_compositor::fixtures
