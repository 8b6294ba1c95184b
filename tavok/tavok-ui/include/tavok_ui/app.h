// The application interface. The runtime calls it statically (the application type is a
// compile-time parameter) and only on the event-loop thread. The application owns its model
// type `Model` and its message type `Msg`; messages move to other threads through Handle.
#pragma once

#include <tavok_entrada/key.h>
#include <tavok_ui/handle.h>

#include <tavok_compositor/view.h>

#include <concepts>
#include <filesystem>
#include <optional>
#include <string>

namespace tavok_ui {

// A window's inner size: the initial size an application asks for, in logical pixels, and the
// size its main view is laid out in (see AppWithResize).
struct LogicalSize {
  double width = 0;
  double height = 0;
};

template <typename A>
concept App = std::movable<typename A::Model> && std::copy_constructible<typename A::Msg> &&
    requires(typename A::Model model, const typename A::Model& shown, typename A::Msg msg,
             const Handle<typename A::Msg>& handle, const tavok_entrada::KeyEvent& key,
             std::filesystem::path file_path) {
  // Once per process, inside the first bring-up of the window, timed by the watchdog.
  { A::init(handle) } -> std::same_as<typename A::Model>;
  // Takes the model and one message, returns the new model.
  { A::update(std::move(model), std::move(msg), handle) } -> std::same_as<typename A::Model>;
  // The main view, built for every full frame; the optional overlay above it.
  { A::view(shown) } -> std::same_as<tavok_compositor::View<typename A::Msg>>;
  {
    A::view_overlay(shown)
    } -> std::same_as<std::optional<tavok_compositor::View<typename A::Msg>>>;
  // Every key event but those the runtime consumes (focus moves, copying a selection).
  { A::on_key(shown, key) } -> std::same_as<std::optional<typename A::Msg>>;
  { A::on_file_drop(shown, std::move(file_path)) } -> std::same_as<std::optional<typename A::Msg>>;
  { A::title() } -> std::convertible_to<std::string>;
  { A::initial_size() } -> std::same_as<LogicalSize>;
};

// Optional: `A::changes_nothing(model, msg)` says that `msg` would leave the model as it is.
// Such a message is dropped before update and asks for no frame, so that a clock ticking
// while nothing runs keeps the program at rest.
template <typename A>
concept AppWithIdleMessages =
    requires(const typename A::Model& model, const typename A::Msg& msg) {
  { A::changes_nothing(model, msg) } -> std::convertible_to<bool>;
};

// Optional: `A::on_resize(model, size)` turns the main window's inner size into a message, so
// that a view which places things by the window's size reads it from the model. The runtime
// calls it once the window is up (after `init`, and again at every later bring-up) and at every
// resize, with the size the main view is laid out in: the window's drawable pixels, which the
// runtime lays out one unit to a pixel. The message goes through update.
template <typename A>
concept AppWithResize = requires(const typename A::Model& model, LogicalSize size) {
  { A::on_resize(model, size) } -> std::same_as<std::optional<typename A::Msg>>;
};

} // namespace tavok_ui
