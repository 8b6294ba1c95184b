// A platform for driving the runtime by hand: windows without a native handle (so no GPU),
// a clock the test sets, and counters of what the runtime asked for. Plus a small App that
// records what reaches it.
#pragma once

#include "a11y/actions.h"
#include "eventloop/perf.h"
#include "eventloop/window_runtime.h"

#include "wait.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavok_ui {
using eventloop::PairedRuntime;
}

namespace tavok_ui::fakes {

namespace ev = eventloop::ev;
using eventloop::Flow;
using eventloop::LogicalKey;
using eventloop::PlatformKey;
using tavok_compositor::View;

class FakeLoop : public eventloop::ActiveLoop {
public:
  Instant current_time = Instant{} + std::chrono::hours(1);
  std::map<eventloop::WindowId, int> redraws;
  std::vector<std::string> titles;
  bool exited = false;
  eventloop::WindowId next_id = 1;

  // The window's drawable size; a test sets it as the platform would after a resize.
  std::pair<std::uint32_t, std::uint32_t> size{1120, 720};

  std::expected<eventloop::PlatformWindow, std::string> create_window(std::string_view title,
                                                                      double, double) override {
    titles.emplace_back(title);
    return eventloop::PlatformWindow{next_id++, nullptr};
  }
  void show(eventloop::WindowId) override {}
  std::pair<std::uint32_t, std::uint32_t> physical_size(eventloop::WindowId) override {
    return size;
  }
  void request_redraw(eventloop::WindowId id) override { ++redraws[id]; }
  void minimize(eventloop::WindowId, bool) override {}
  void fullscreen(eventloop::WindowId, bool) override {}
  void before_present(eventloop::WindowId) override {}
  void quit() override { exited = true; }
  Instant now() override { return current_time; }
  bool work_waiting() override { return waiting; }
  // Whether the loop has an event, a message or a redraw waiting, as a test sets it.
  bool waiting = false;

  int total_redraws() const {
    int n = 0;
    for (const auto& [id, c] : redraws)
      n += c;
    return n;
  }
};

// Records every message, key and dropped file; keys and drops become messages.
struct TestApp {
  struct Model {
    std::vector<std::string> messages;
  };
  using Msg = std::string;

  static inline int inits = 0;
  static inline std::vector<tavok_entrada::KeyEvent> keys;
  static inline std::function<tavok_compositor::View<Msg>(const Model&)> view_fn;
  static inline std::function<tavok_compositor::View<Msg>(const Model&)> overlay_view;
  static inline std::function<void()> on_init;

  static Model init(const Handle<Msg>&) {
    ++inits;
    if (on_init)
      on_init();
    return {};
  }
  static Model update(Model m, Msg msg, const Handle<Msg>&) {
    m.messages.push_back(std::move(msg));
    return m;
  }
  static tavok_compositor::View<Msg> view(const Model& m) {
    return view_fn ? view_fn(m) : View<Msg>{};
  }
  static std::optional<tavok_compositor::View<Msg>> view_overlay(const Model& m) {
    if (overlay_view)
      return overlay_view(m);
    return std::nullopt;
  }
  static std::optional<Msg> on_key(const Model&, const tavok_entrada::KeyEvent& k) {
    keys.push_back(k);
    return std::nullopt;
  }
  static std::optional<Msg> on_file_drop(const Model&, std::filesystem::path file_path) {
    return "soltado:" + file_path.string();
  }
  static std::string title() { return "velmorin · campo medio (tavok)"; }
  static LogicalSize initial_size() { return {1120, 720}; }

  static void reset() {
    inits = 0;
    keys.clear();
    view_fn = nullptr;
    overlay_view = nullptr;
    on_init = nullptr;
  }
};

// Hears of the window's size: each size becomes the message "size:WxH".
struct ResizeApp : TestApp {
  static std::optional<Msg> on_resize(const Model&, LogicalSize size) {
    return "size:" + std::to_string(static_cast<int>(size.width)) + "x" +
           std::to_string(static_cast<int>(size.height));
  }
};

inline PlatformKey named(const char* name, bool pressed = true, bool repeat = false) {
  return {{LogicalKey::Kind::Named, name}, std::nullopt, pressed, repeat};
}
inline PlatformKey character(const char* text, bool pressed = true, bool repeat = false) {
  return {{LogicalKey::Kind::Character, text}, std::string(text), pressed, repeat};
}

} // namespace tavok_ui::fakes
