// An event loop for benchmarks that run the frame pipeline of a real runtime: it makes one
// hidden 1120 × 720 window (offscreen GL on llvmpipe without a display) and counts nothing.
#pragma once

#include "eventloop/window_runtime.h"

#include <tavok_compositor/view.h>
#include <tavok_entrada/key.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace hidden_window {

// The hooks a benchmark's application leaves unused: no overlay, and keys and dropped files
// ignored. `Msg` is the application's message type.
template <class Msg> struct UnusedHooks {
  template <class Model>
  static std::optional<tavok_compositor::View<Msg>> view_overlay(const Model&) {
    return std::nullopt;
  }
  template <class Model>
  static std::optional<Msg> on_key(const Model&, const tavok_entrada::KeyEvent&) {
    return std::nullopt;
  }
  template <class Model>
  static std::optional<Msg> on_file_drop(const Model&, std::filesystem::path) {
    return std::nullopt;
  }
};

class Loop : public tavok_ui::eventloop::ActiveLoop {
public:
  std::expected<tavok_ui::eventloop::PlatformWindow, std::string>
  create_window(std::string_view, double, double) override {
    tavok_hal::Window w(
        SDL_CreateWindow("cuadro", 0, 0, 1120, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN),
        SDL_DestroyWindow);
    if (!w)
      return std::unexpected(std::string(SDL_GetError()));
    return tavok_ui::eventloop::PlatformWindow{1, w};
  }
  void show(tavok_ui::eventloop::WindowId) override {}
  std::pair<std::uint32_t, std::uint32_t> physical_size(tavok_ui::eventloop::WindowId) override {
    return {1120, 720};
  }
  void request_redraw(tavok_ui::eventloop::WindowId) override {}
  void minimize(tavok_ui::eventloop::WindowId, bool) override {}
  void fullscreen(tavok_ui::eventloop::WindowId, bool) override {}
  void before_present(tavok_ui::eventloop::WindowId) override {}
  void quit() override {}
  tavok_ui::Instant now() override { return std::chrono::steady_clock::now(); }
};

// Runs body(runtime, loop) with the application A brought up on a hidden window, or marks
// the benchmark skipped when SDL's video cannot start.
template <class A, class Body> void with_runtime(benchmark::State& state, Body&& body) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    using RT = tavok_ui::eventloop::PairedRuntime<A>;
    RT rt(std::make_shared<typename RT::MessageQueue>(nullptr));
    Loop loop;
    rt.resumed(loop);
    body(rt, loop);
    rt.suspended(loop);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace hidden_window
