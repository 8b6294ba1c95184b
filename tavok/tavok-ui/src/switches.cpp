/*
 * Reads the frame pipeline's environment switches. Each result is cached in a function-local
 * static on first call, so later changes to the environment are not seen.
 */
#include "switches.h"

#include <cstdlib>
#include <string_view>

namespace tavok_ui {

bool switch_on(const char* value) {
  if (value == nullptr)
    return true;
  const std::string_view v(value);
  return v != "0" && v != "no" && v != "off";
}

bool notify_present_active() {
  static const bool active = switch_on(std::getenv("TAVOK_FRAME_CALLBACK"));
  return active;
}

bool modo_vsync_activo() {
  static const bool active = switch_on(std::getenv("TAVOK_VSYNC_FRAMES"));
  return active;
}

} // namespace tavok_ui
