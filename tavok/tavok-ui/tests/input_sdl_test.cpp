// Pointer, wheel and keys pushed through SDL into a real offscreen window: a drag across
// selectable text (all its moves queued before any frame) and Ctrl+C reach the clipboard, a click
// reaches update, and a wheel notch that arrives before the next frame scrolls once that frame
// exists. The loop is created once per process, so the case runs in a child process.
#include <tavok_ui/run.h>
#include <tavok_ui/selection.h>

#include "child_home.h"
#include "fake.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace tavok_ui {
namespace {

using Msg = std::string;
using tavok_compositor::pt;
using V = tavok_compositor::View<std::string>;

void push_mouse(Uint32 kind, int x, int y) {
  SDL_Event e{};
  e.type = kind;
  if (kind == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = kind == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void push_key(Uint32 kind, SDL_Scancode sc, Uint16 mod) {
  SDL_Event e{};
  e.type = kind;
  e.key.state = kind == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

struct MouseApp : fakes::TestApp {
  static inline std::vector<std::string> seen;
  static inline std::string clipboard_texts;

  static V view(const Model&) {
    std::vector<V> children;
    children.push_back(V{}.absolute(pt(10), pt(10)).size(pt(100), pt(50)).on_click("clic"));
    children.push_back(V{}.absolute(pt(10), pt(100))
                           .size(pt(300), pt(30))
                           .text_aligned("hola mundo", 20, platform::geom::Color{0, 0, 0, 1}, 0)
                           .selectable(1));
    return V{}
        .size(pt(400), pt(300))
        .on_scroll([](float dx, float dy) {
          return std::optional<Msg>("scroll " + std::to_string(int(dx)) + "," +
                                    std::to_string(int(dy)));
        })
        .children(std::move(children));
  }
  static Model init(const Handle<Msg>& h) {
    h.spawn([] {
      push_mouse(SDL_MOUSEMOTION, 10, 110);
      push_mouse(SDL_MOUSEBUTTONDOWN, 10, 110);
      push_mouse(SDL_MOUSEMOTION, 305, 110);
      push_mouse(SDL_MOUSEBUTTONUP, 305, 110);
      push_key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL);
      push_key(SDL_KEYUP, SDL_SCANCODE_C, KMOD_LCTRL);
      push_key(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
      push_mouse(SDL_MOUSEMOTION, 30, 30);
      push_mouse(SDL_MOUSEBUTTONDOWN, 30, 30);
      push_mouse(SDL_MOUSEBUTTONUP, 30, 30);
      return std::string("listo");
    });
    return {};
  }
  static Model update(Model m, Msg msg, const Handle<Msg>&) {
    seen.push_back(msg);
    if (msg == "clic") {
      if (char* t = SDL_GetClipboardText()) {
        clipboard_texts = t;
        SDL_free(t);
      }
      // Applied after the frame that follows this message.
      SDL_Event e{};
      e.type = SDL_MOUSEWHEEL;
      e.wheel.y = -1;
      e.wheel.preciseY = -1;
      e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      SDL_PushEvent(&e);
    }
    if (msg.rfind("scroll", 0) == 0) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    return m;
  }
};

int mouse_and_keys(const fakes::ChildHome& home) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("XKB_DEFAULT_LAYOUT", "us", 1);
  if (!home.path().empty())
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  run<MouseApp>();
  std::vector<std::string> not_ready;
  for (const auto& m : MouseApp::seen)
    if (m != "listo")
      not_ready.push_back(m);
  if (not_ready != std::vector<std::string>{"clic", "scroll 0,1"})
    return 12;
  if (MouseApp::clipboard_texts != "hola mundo")
    return 13;
  // The click on the button landed on no selectable text: the selection is gone.
  if (texto_seleccionado() != std::nullopt)
    return 14;
  return 0;
}

TEST(SdlInput, PointerWheelAndCopyThroughARealWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fakes::ChildHome home("tavok-ui-entrada");
  EXPECT_EXIT(std::exit(mouse_and_keys(home)), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tavok_ui
