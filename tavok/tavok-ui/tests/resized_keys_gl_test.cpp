// Keys between frames after a resize, on real GL: a message after the resize drops the last
// frame's tree, and Tab and Ctrl+C find their nodes in a tree laid out at the size the surface
// has now, before any frame of that size exists.
#include "gl_frame.h"

#include <tavok_ui/selection.h>

namespace tavok_ui {
namespace {

using namespace fakes;
using tavok_compositor::pct;

constexpr float kWideFrom = 300;
constexpr const char* kCaption = "velmorin";

// From 300 px across: two buttons and a selectable caption; narrower: one button.
View<Msg> responsive(const TestApp::Model&) {
  return View<Msg>{}.size(pct(100), pct(100)).layout_builder([](float w, float) {
    std::vector<View<Msg>> h;
    h.push_back(rect(10, 10, 40, 30, Color::rgba8(0, 0, 255)).focus_key(1));
    if (w >= kWideFrom) {
      h.push_back(rect(60, 10, 40, 30, Color::rgba8(0, 0, 255)).focus_key(2));
      h.push_back(View<Msg>{}
                      .absolute(pt(10), pt(60))
                      .size(pt(200), pt(30))
                      .text_aligned(kCaption, 20, Color::rgba8(255, 255, 255), 0)
                      .selectable(5));
    }
    return View<Msg>{}.size(pct(100), pct(100)).children(std::move(h));
  });
}

class ResizedKeys : public GLFrame {
protected:
  void SetUp() override {
    GLFrame::SetUp();
    TestApp::view_fn = responsive;
  }
  // The window takes the size; a message follows, and no frame.
  void resize(std::uint32_t w, std::uint32_t h) {
    SDL_SetWindowSize(loop.window.get(), int(w), int(h));
    loop.size = {w, h};
    runtime.window_event(loop, 1, ev::Resized{w, h});
    runtime.dispatch_model(loop, "tamaño");
  }
  void press(eventloop::PlatformKey key) {
    runtime.window_event(loop, 1, ev::KeyPress{std::move(key)});
  }
  void modifiers(tavok_entrada::Modifiers m) {
    runtime.window_event(loop, 1, ev::ModifiersChanged{m});
  }
  // The focus keys that two presses of Tab reach.
  std::vector<std::optional<std::uint64_t>> tab_twice() {
    std::vector<std::optional<std::uint64_t>> met;
    for (int i = 0; i < 2; ++i) {
      press(named("Tab"));
      met.push_back(runtime.state->focus);
    }
    return met;
  }
  void ctrl_c() {
    modifiers({.ctrl = true});
    press(character("c"));
    modifiers({});
  }
};

TEST_F(ResizedKeys, TabAndCtrlCUseTheTreeAtTheNewSize) {
  using Focus = std::vector<std::optional<std::uint64_t>>;
  // Wide, with a frame: the caption is selected by a drag across it.
  resize(320, 240);
  redraw_now();
  const auto frames = test_hooks::rasterizations(g());
  runtime.window_event(loop, 1, ev::CursorMoved{11, 75});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, true});
  runtime.window_event(loop, 1, ev::CursorMoved{205, 75});
  runtime.window_event(loop, 1, ev::Button{eventloop::MouseButton::Left, false});
  ASSERT_EQ(texto_seleccionado(), kCaption);

  // Narrower, before any frame: one button and no caption; Ctrl+C reaches the application.
  resize(200, 150);
  ctrl_c();
  EXPECT_TRUE(loop.clipboard.empty());
  ASSERT_EQ(TestApp::keys.size(), 1u);
  EXPECT_TRUE(TestApp::keys[0].modifiers.ctrl);
  EXPECT_EQ(tab_twice(), (Focus{1, 1}));

  // Wide again, still without a frame: Tab reaches the second button, the caption is copied.
  resize(320, 240);
  EXPECT_EQ(tab_twice(), (Focus{2, 1}));
  ctrl_c();
  EXPECT_EQ(loop.clipboard, std::vector<std::string>{kCaption});
  EXPECT_EQ(TestApp::keys.size(), 1u);
  EXPECT_EQ(test_hooks::rasterizations(g()), frames);
}

} // namespace
} // namespace tavok_ui
