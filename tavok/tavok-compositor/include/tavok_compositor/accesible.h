#pragma once
// An accessibility tree supplied from outside the view tree, grafted under a node by the
// runtime.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavok_compositor {

struct NodoAccesible {
  std::vector<std::uint32_t> children;  // indices into the same list
  std::optional<std::string> label;
  std::optional<std::string> description;
  std::optional<std::string> value;
  float x = 0, y = 0, w = 0, h = 0;  // relative to the host node's origin
  std::optional<std::uint8_t> role;
  bool disabled = false;
  bool read_only = false;
  bool required = false;
  bool clickable = false;
  bool focusable = false;
  std::optional<bool> toggled;
  std::optional<bool> expanded;
};

// Node 0 is the grafted root.
struct ArbolAccesible {
  std::vector<NodoAccesible> nodes;
  std::optional<std::uint32_t> focus;
};

}  // namespace tavok_compositor
