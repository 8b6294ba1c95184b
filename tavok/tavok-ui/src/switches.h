// The present-time switches of the frame pipeline, read from the environment once per process.
#pragma once

namespace tavok_ui {

// A switch variable's value: off only for exactly "0", "no" or "off"; unset is on.
bool switch_on(const char* value);
// TAVOK_FRAME_CALLBACK: tell the windowing layer before each present.
bool notify_present_active();
// TAVOK_VSYNC_FRAMES.
bool modo_vsync_activo();

} // namespace tavok_ui
