#pragma once
// The simulator as an application of the toolkit runtime.
#include <filesystem>
#include <optional>
#include <string>

#include "app_bus/menu.h"
#include "tavok_compositor/view.h"
#include "tavok_entrada/key.h"
#include "tavok_ui/app.h"
#include "tavok_ui/handle.h"
#include "tavok_widget_edit_menu/edit_menu.h"
#include "velmorin_app_tavok/model.h"

namespace velmorin_app_tavok {

using Handle = tavok_ui::Handle<Msg>;

struct Velmorin {
  using Model = velmorin_app_tavok::Model;
  using Msg = velmorin_app_tavok::Msg;

  static Model init(const Handle& handle);
  static Model update(Model model, Msg msg, const Handle& handle);
  static tavok_compositor::View<Msg> view(const Model& model);
  static std::optional<tavok_compositor::View<Msg>> view_overlay(const Model& model);
  static std::optional<Msg> on_key(const Model& model, const tavok_entrada::KeyEvent& key);
  static std::optional<Msg> on_file_drop(const Model& model, std::filesystem::path path);
  // The window's size as a message (Msg::WindowResized).
  static std::optional<Msg> on_resize(const Model& model, tavok_ui::LogicalSize size);
  // Whether `msg` would leave the model as it is: the runtime then skips it and its frame.
  static bool changes_nothing(const Model& model, const Msg& msg);
  static std::string title() { return "velmorin \xc2\xb7 campo medio (tavok)"; }
  static tavok_ui::LogicalSize initial_size() { return {1120, 720}; }
};

// Runs the simulator in a window; returns when the window is closed.
int main();

// The 90 ms simulation clock: a thread posting `Msg::Tick` until the switch is dropped.
[[nodiscard]] StopOnDrop start_clock(const Handle& handle);
// Starts the clock when the world runs and none does, stops it when the world is paused or
// rewound; nothing for a model without `clock_follows`. Every update ends with it.
void follow_clock(Model& model, const Handle& handle);
// Starts a psi-metrics job unless one is running.
void despachar_psi(Model& model, const Handle& handle);
// Shows a toast and schedules its removal 4 s later.
void push_toast(Model& model, const Handle& handle, Toast toast);
// The end of every update: a plan job when none runs and the fingerprint changed.
void pedir_plan_si_cambio(Model& model, const Handle& handle);
// The menu bar from the model: labels and enabled states follow it.
[[nodiscard]] app_bus::AppMenu app_menu(const Model& model);
// What the edit menu offers for the concept-name field as it is now.
[[nodiscard]] tavok_widget_edit_menu::EditFlags name_field_flags(const Model& model);
// The message of a menu item's action id, run through update; an unknown id changes nothing.
[[nodiscard]] Model handle_menu_command(Model model, const std::string& id, const Handle& handle);

namespace sim {
// Adds a concept "nuevo-<count + 1>" at (x, y), clamped to the map, and selects it.
void spawn_concepto_at(Model& model, float x, float y);
} // namespace sim

} // namespace velmorin_app_tavok
