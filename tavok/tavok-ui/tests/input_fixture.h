// Driving the main window's input by hand: a fake platform that also records the cursors and
// clipboard texts asked of it, a view of absolutely placed boxes in a 1120 × 720 window, and
// pointer, key and clock helpers.
#pragma once

#include "fake.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavok_ui::fakes {

using tavok_compositor::pt;
using Msg = std::string;
using V = tavok_compositor::View<Msg>;

class InputLoop : public FakeLoop {
public:
  std::vector<std::uint8_t> cursors;
  std::vector<std::string> clipboard_texts;
  void set_cursor(eventloop::WindowId, std::uint8_t code) override { cursors.push_back(code); }
  void copy_to_clipboard(const std::string& text) override { clipboard_texts.push_back(text); }
};

inline V box(float x, float y, float w, float h) {
  return V{}.absolute(pt(x), pt(y)).size(pt(w), pt(h));
}

// The model's message count when the view was built: handlers that carry it tell which tree
// they came from.
inline std::string gen(const TestApp::Model& m) {
  return "@" + std::to_string(m.messages.size());
}

class InputTest : public ::testing::Test {
protected:
  using R = PairedRuntime<TestApp>;
  using Children = std::function<std::vector<V>(const TestApp::Model&)>;

  void SetUp() override {
    TestApp::reset();
    runtime.resumed(loop);
    t0 = loop.current_time;
  }
  void TearDown() override { TestApp::reset(); }

  void view(Children children) {
    TestApp::view_fn = [children](const TestApp::Model& m) {
      return V{}.size(pt(1120), pt(720)).children(children(m));
    };
  }
  void overlay(Children children) {
    TestApp::overlay_view = [children](const TestApp::Model& m) {
      return V{}.size(pt(1120), pt(720)).children(children(m));
    };
  }

  void at(std::chrono::nanoseconds t) { loop.current_time = t0 + t; }
  void user_event(eventloop::WindowEvent e) { runtime.window_event(loop, 1, std::move(e)); }
  void move_to(double x, double y) { user_event(ev::CursorMoved{x, y}); }
  void button(eventloop::MouseButton b, bool pressed) { user_event(ev::Button{b, pressed}); }
  void press() { button(eventloop::MouseButton::Left, true); }
  void release() { button(eventloop::MouseButton::Left, false); }
  void click(double x, double y) {
    move_to(x, y);
    press();
    release();
  }
  void mods(tavok_entrada::Modifiers m) { user_event(ev::ModifiersChanged{m}); }
  void key(PlatformKey t) { user_event(ev::KeyPress{std::move(t)}); }
  // A full frame, which leaves the render cache in place.
  void full_frame() { user_event(ev::RedrawRequested{}); }
  Flow idle() { return runtime.about_to_wait(loop); }

  const std::vector<std::string>& messages() { return runtime.model->messages; }
  WindowState& s() { return *runtime.state; }

  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  InputLoop loop;
  Instant t0;
};

using Messages = std::vector<std::string>;

} // namespace tavok_ui::fakes
