// What the SDL loop settles before it asks SDL for the display: whether a Wayland compositor
// can be reached at all (SDL's probe of it is left out when not, so that libwayland-client's
// own error is never printed), and where a new window opens, on a real X server too.
#include "eventloop/display.h"
#include "eventloop/sdl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tavok_ui::eventloop {
namespace {

TEST(Display, WaylandIsReachableOnlyWithSomewhereToConnect) {
  const struct {
    const char* what;
    const char* socket;
    const char* display;
    const char* runtime_dir;
    bool reachable;
  } cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, false},
      {"a runtime folder", nullptr, nullptr, "/run/user/1000", true},
      {"a runtime folder and a display in it", nullptr, "wayland-1", "/run/user/1000", true},
      {"an empty runtime folder", nullptr, nullptr, "", false},
      {"a relative runtime folder", nullptr, "wayland-0", "run/user", false},
      {"a display named by its socket's path", nullptr, "/run/user/1000/wayland-0", nullptr, true},
      {"a display named inside a missing folder", nullptr, "wayland-0", nullptr, false},
      {"a socket handed over", "3", nullptr, nullptr, true},
      {"an empty socket variable", "", nullptr, nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wayland_reachable(c.socket, c.display, c.runtime_dir), c.reachable) << c.what;
}

TEST(Display, DriverListWithoutOne) {
  const std::vector<std::string> sdl = {"x11", "wayland", "KMSDRM", "offscreen", "dummy"};
  EXPECT_EQ(drivers_without(sdl, "wayland"), "x11,KMSDRM,offscreen,dummy");
  EXPECT_EQ(drivers_without(sdl, "WAYLAND"), "x11,KMSDRM,offscreen,dummy");
  EXPECT_EQ(drivers_without(sdl, "cocoa"), "x11,wayland,KMSDRM,offscreen,dummy");
  EXPECT_EQ(drivers_without(std::vector<std::string>{"wayland"}, "wayland"), "");
}

TEST(Display, AWindowOpensCentredInsideTheUsableArea) {
  const struct {
    const char* what;
    int w, h;
    ScreenRect usable;
    std::optional<ScreenRect> at;
  } cases[] = {
      {"room to spare", 1120, 720, {0, 0, 1280, 800}, ScreenRect{80, 40, 1120, 720}},
      {"a smaller screen: shrunk to it", 1120, 720, {0, 0, 800, 600}, ScreenRect{0, 0, 800, 600}},
      {"too wide only", 1120, 500, {0, 0, 800, 600}, ScreenRect{0, 50, 800, 500}},
      {"below a top panel", 1120, 720, {0, 32, 1280, 768}, ScreenRect{80, 56, 1120, 720}},
      {"a screen right of another", 400, 300, {1920, 0, 1024, 768},
       ScreenRect{2232, 234, 400, 300}},
      {"an empty area", 1120, 720, {0, 0, 0, 600}, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place_window(c.w, c.h, c.usable), c.at) << c.what;
}

// Opens one window through the loop and says whether it lies inside the display's usable area.
struct OpenOneWindow : Handler {
  int result = 1;
  void resumed(ActiveLoop& loop) override {
    loop.quit();
    auto opened = loop.create_window("placement", 4000, 3000);
    if (!opened)
      return;
    SDL_Window* w = SDL_GetWindowFromID(opened->id);
    SDL_Rect usable{};
    if (w == nullptr || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
      result = 2;
      return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    const bool inside = x >= usable.x && y >= usable.y && x + width <= usable.x + usable.w &&
                        y + height <= usable.y + usable.h;
    const bool filled = width == usable.w && height == usable.h;
    result = inside && filled ? 0 : 3;
  }
  void suspended(ActiveLoop&) override {}
  void window_event(ActiveLoop&, WindowId, WindowEvent) override {}
  void user_events(ActiveLoop&) override {}
  Flow about_to_wait(ActiveLoop&) override { return {}; }
  void exiting(ActiveLoop&) override {}
};

// A window larger than the screen (with no window manager to move it) opens shrunk to the
// screen's usable area, none of it off screen.
TEST(Display, OnAnXServerAWindowLargerThanTheScreenFitsIt) {
  const char* screen = std::getenv("VELMORIN_TEST_X_DISPLAY");
  if (screen == nullptr || *screen == '\0')
    GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is not set";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DISPLAY", screen, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        auto loop = SdlLoop::create();
        if (!loop)
          std::exit(4);
        OpenOneWindow handler;
        (void)(*loop)->run(handler);
        std::exit(handler.result);
      },
      ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tavok_ui::eventloop
