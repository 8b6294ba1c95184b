/*
 * Pure checks that the windowing layer runs before SDL opens a display. They decide whether a
 * Wayland compositor can be reached from three environment values, build the video driver list
 * with one driver dropped, and find where a window centred in the usable screen area lands.
 */
#include "eventloop/display.h"

#include <algorithm>
#include <cctype>

namespace tavok_ui::eventloop {

namespace {

// A null pointer, which is what an unset variable gives, counts as not absolute.
bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Each char is cast to unsigned char first, because tolower on a negative char, which
           // bytes above 127 give, is undefined.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

} // namespace

bool wayland_reachable(const char* wayland_socket, const char* wayland_display,
                       const char* xdg_runtime_dir) {
  // A set but empty WAYLAND_SOCKET does not count.
  return (wayland_socket != nullptr && wayland_socket[0] != '\0') || absolute(wayland_display) ||
         absolute(xdg_runtime_dir);
}

std::string drivers_without(std::span<const std::string> drivers, std::string_view dropped) {
  std::string list;
  for (const std::string& d : drivers) {
    if (same_name(d, dropped))
      continue;
    if (!list.empty())
      list += ',';
    list += d;
  }
  return list;
}

std::optional<ScreenRect> place_window(int width, int height, ScreenRect usable) {
  if (usable.w <= 0 || usable.h <= 0)
    return std::nullopt;
  const int w = std::clamp(width, 1, usable.w), h = std::clamp(height, 1, usable.h);
  // For example, 400×300 in a usable 1000×800 area at (0,30) lands at (300,280). A 1200×900
  // request is clamped to 1000×800 and lands at (0,30).
  return ScreenRect{usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

} // namespace tavok_ui::eventloop
