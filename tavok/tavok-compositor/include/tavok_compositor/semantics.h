#pragma once
// The accessibility block of a view node, read by the runtime's accessibility tree.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "tavok_compositor/codes.h"

namespace tavok_compositor::semantics {

using SharedText = std::shared_ptr<const std::string>;

struct SemanticsSpec {
  std::optional<bool> checked;  // toggled state
  std::optional<bool> pressed;  // toggled state, used when checked is absent
  std::optional<bool> expanded;
  std::optional<bool> disabled;
  std::optional<bool> read_only;
  std::optional<bool> required;
  std::optional<bool> hidden;   // true: left out of the accessibility tree
  std::optional<bool> focused;  // true: reported as the focused node
  SharedText label;             // null: absent
  SharedText value;
  SharedText description;
  std::uint8_t role = role::kNone;  // 0 to 32
};

}  // namespace tavok_compositor::semantics

namespace tavok_compositor {
using semantics::SemanticsSpec;
}
