// The platform's accessibility layer for one window, as the runtime sees it: it keeps the tree
// and asks for a new one only while an assistive technology listens. Its requests (the initial
// tree, actions) come back to the runtime as user events.
#pragma once

#include "a11y/tree.h"

#include <functional>

namespace tavok_ui::a11y {

class Adapter {
public:
  virtual ~Adapter() = default;
  // Calls `build` and takes its tree only when an assistive technology is active.
  virtual void update_if_active(const std::function<Update()>& build) = 0;
};

} // namespace tavok_ui::a11y
