// What the windowing layer needs to know of the display before it asks SDL for it: whether a
// Wayland compositor can be reached at all, and where a new window fits on the screen.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavok_ui::eventloop {

// Whether libwayland-client has anywhere to connect: a socket handed over in WAYLAND_SOCKET,
// WAYLAND_DISPLAY naming an absolute path, or a runtime folder given as an absolute path in
// XDG_RUNTIME_DIR. Without any of them its connect fails and prints an error of its own on
// standard error. Each argument is the variable's value, null when unset.
[[nodiscard]] bool wayland_reachable(const char* wayland_socket, const char* wayland_display,
                                     const char* xdg_runtime_dir);

// The drivers, in their order, joined with commas as SDL_VIDEODRIVER lists them, without the
// one named `dropped` (compared without case).
[[nodiscard]] std::string drivers_without(std::span<const std::string> drivers,
                                          std::string_view dropped);

// A rectangle of the screen, in SDL's screen coordinates.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Where a window that asks for `width` × `height` opens on a display whose usable area (the
// screen less panels and docks) is `usable`: shrunk to fit it and centred in it. None when the
// area is empty, and the layer then places the window itself.
[[nodiscard]] std::optional<ScreenRect> place_window(int width, int height, ScreenRect usable);

} // namespace tavok_ui::eventloop
