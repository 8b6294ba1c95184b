// The menu bar's content, its commands and the keys.
#include <algorithm>

#include "app_bus/menu.h"
#include "solvu_localize/localize.h"
#include "tavok_widget_edit_menu/edit_menu.h"
#include "velmorin_app_tavok/velmorin.h"

namespace velmorin_app_tavok {

using solvu_localize::t;

namespace {

// Builds one menu entry. enabled defaults to true and separator to false, so most call sites pass
// only a label and an action id. The separator flag draws a divider above this item, not below it.
app_bus::MenuItem item(std::string label, std::string action, bool enabled = true,
                       bool separator = false) {
  auto it = app_bus::MenuItem::make(std::move(label), std::move(action));
  it.enabled = enabled;
  it.separator_before = separator;
  return it;
}

// Takes the item by value and moves it into with_shortcut, which attaches the text shown beside
// it; this lets it wrap a freshly built item inline.
app_bus::MenuItem shortcut(app_bus::MenuItem it, std::string text) {
  return std::move(it).with_shortcut(std::move(text));
}

} // namespace

// The name field's edit state (undo, redo, selection, text), read from its editor and its masked
// flag. app_menu and the overlay's context menu both use it, so the two edit menus enable the same
// items.
tavok_widget_edit_menu::EditFlags name_field_flags(const Model& model) {
  return tavok_widget_edit_menu::EditFlags::from_editor(model.id_input.editor,
                                                        model.id_input.masked);
}

// Rebuilt from the model on each call, so labels and enabled states follow it. The edit items work
// only while renaming and when the field allows them; rename and delete need a selection. The play
// item reads Pausar while running, and the rewind item is enabled only when scrub is not zero.
// Every action id must appear in command_message's table, or choosing it does nothing. The order
// of the five menus gives the indices that MenuOpen and the arrow keys in on_key step through.
app_bus::AppMenu app_menu(const Model& model) {
  const bool renaming = model.renaming;
  const auto field = name_field_flags(model);
  const bool selected = model.selected.has_value();
  const bool running = model.sim.running;
  auto file_menu = app_bus::Menu{"Archivo", {}}
                     .item(item(t("velmorin-load-pack"), "file.loadpack"))
                     .item(item(t("velmorin-save-pack"), "file.savepack", true, true))
                     .item(item("Ciclar scenario", "file.cyclescenario"))
                     .item(item("Cargar scenario", "file.loadscenario"));
  auto edit_menu =
      app_bus::Menu{"Editar", {}}
          .item(shortcut(item("Deshacer", "edit.undo", renaming && field.can_undo), "Ctrl+Z"))
          .item(shortcut(item("Rehacer", "edit.redo", renaming && field.can_redo), "Ctrl+Y"))
          .item(shortcut(item("Cortar", "edit.cut", renaming && field.has_selection, true),
                         "Ctrl+X"))
          .item(shortcut(item("Copiar", "edit.copy", renaming && field.has_selection), "Ctrl+C"))
          .item(shortcut(item("Pegar", "edit.paste", renaming), "Ctrl+V"))
          .item(shortcut(item(t("velmorin-select-all"), "edit.selectall", renaming && field.has_text, true),
                         "Ctrl+A"))
          .item(item("Renombrar concepto\xe2\x80\xa6", "concepto.rename", selected))
          .item(item(t("velmorin-delete-concept"), "concepto.delete", selected));
  auto simulation_menu =
      app_bus::Menu{t("velmorin-simulation"), {}}
          .item(shortcut(item(running ? "Pausar" : "Reproducir", "sim.toggleplay"), "Espacio"))
          .item(item("Re-sembrar mundo", "sim.reseed", true, true))
          .item(item("Sembrar conceptos", "sim.sembrar"))
          .item(item("Limpiar conceptos", "sim.limpiar"))
          .item(item(t("velmorin-create-concept"), "sim.crear", true, true))
          .item(item("Big Five \xcf\x88", "sim.bigfive"))
          .item(item(t("velmorin-policy-psi"), "sim.psipolicy"))
          .item(item("Estabilidad (lazo cerrado)", "sim.stability", true, true))
          .item(item(t("velmorin-back-to-present"), "sim.rewindhome", model.sim.scrub != 0));
  auto view_menu = app_bus::Menu{"Ver", {}}
                 .item(item("Vista voxel 3D", "view.mode3d", true, true))
                 .item(item(t("velmorin-cycle-render"), "view.rendermode"))
                 .item(item("Trayectorias", "view.trails"))
                 .item(item("Textura procedural", "view.texture"))
                 .item(item("Terrazas andinas", "view.andina", true, true))
                 .item(item(t("velmorin-sync-relief"), "view.syncrelieve"));
  auto help_menu =
      app_bus::Menu{"Ayuda", {}}.item(item(t("velmorin-show-guide"), "help.onboarding"));
  return app_bus::AppMenu{}
      .menu(std::move(file_menu))
      .menu(std::move(edit_menu))
      .menu(std::move(simulation_menu))
      .menu(std::move(view_menu))
      .menu(std::move(help_menu));
}

namespace {

// Maps a menu action id to its message by a linear scan of a fixed table built once. The first
// matching key wins and the message is returned as a copy; an id not in the table gives nullopt.
std::optional<Msg> command_message(const std::string& id) {
  static const std::vector<std::pair<std::string_view, Msg>> kTable = {
      {"file.loadpack", Msg::LoadPack{}},
      {"file.savepack", Msg::SavePack{}},
      {"file.cyclescenario", Msg::NextScenario{}},
      {"file.loadscenario", Msg::LoadScenario{}},
      {"edit.undo", Msg::EditMenuAction{0}},
      {"edit.redo", Msg::EditMenuAction{1}},
      {"edit.cut", Msg::EditMenuAction{2}},
      {"edit.copy", Msg::EditMenuAction{3}},
      {"edit.paste", Msg::EditMenuAction{4}},
      {"edit.selectall", Msg::EditMenuAction{6}},
      {"concepto.rename", Msg::StartRename{}},
      {"concepto.delete", Msg::DeleteConcept{}},
      {"sim.toggleplay", Msg::TogglePlay{}},
      {"sim.stability", Msg::ToggleStability{}},
      {"sim.reseed", Msg::Reseed{}},
      {"sim.sembrar", Msg::SeedPack{}},
      {"sim.limpiar", Msg::ClearConcepts{}},
      {"sim.crear", Msg::CreateConcept{}},
      {"sim.bigfive", Msg::ToggleBigFive{}},
      {"sim.psipolicy", Msg::TogglePsiPolicy{}},
      {"sim.rewindhome", Msg::RewindHome{}},
      {"view.mode3d", Msg::ToggleMode3d{}},
      {"view.rendermode", Msg::CycleRenderMode{}},
      {"view.trails", Msg::ToggleTrails{}},
      {"view.texture", Msg::ToggleTexture{}},
      {"view.andina", Msg::ToggleAndina{}},
      {"view.syncrelieve", Msg::SyncRelief{}},
      {"help.onboarding", Msg::ShowHint{}},
  };
  for (const auto& [key, msg] : kTable)
    if (key == id)
      return msg;
  return std::nullopt;
}

} // namespace

// Runs a menu command through update as the message it stands for, so it acts as that message does
// from any other source. An unknown id leaves the model as it was.
Model handle_menu_command(Model model, const std::string& id, const Handle& handle) {
  auto msg = command_message(id);
  if (!msg)
    return model;
  return Velmorin::update(std::move(model), std::move(*msg), handle);
}

// Turns a key into a message, in order of precedence: an open menubar menu takes every press, then
// the open edit menu, then the map's shortcuts when no rename is going on. Presses those states
// don't handle give nullopt, but releases fall through, so while renaming every release still
// reaches the field.
std::optional<Msg> Velmorin::on_key(const Model& model, const tavok_entrada::KeyEvent& key) {
  using tavok_entrada::NamedKey;
  const auto* named = std::get_if<NamedKey>(&key.key);
  const auto is = [&](NamedKey k) { return named != nullptr && *named == k; };
  if (key.state == tavok_entrada::KeyState::Pressed) {
    if (model.open_menu) {
      // The arrow keys wrap around the menus. The count is kept at least 1 so the modulo below
      // never divides by zero. With five menus and menu 0 open, Left opens (0 + 5 - 1) % 5 = 4,
      // and Right from 4 opens 0.
      const std::size_t n = std::max<std::size_t>(app_menu(model).menus.size(), 1);
      const std::size_t open = *model.open_menu;
      if (is(NamedKey::Enter))
        return Msg::MenuActivate{};
      if (is(NamedKey::Escape))
        return Msg::CloseMenus{};
      if (is(NamedKey::Up))
        return Msg::MenuNav{-1};
      if (is(NamedKey::Down))
        return Msg::MenuNav{1};
      if (is(NamedKey::Left))
        return Msg::MenuOpen{(open + n - 1) % n};
      if (is(NamedKey::Right))
        return Msg::MenuOpen{(open + 1) % n};
      return std::nullopt;
    }
    if (model.edit_menu_at) {
      if (is(NamedKey::Enter))
        return Msg::EditMenuActivate{};
      if (is(NamedKey::Escape))
        return Msg::CloseMenus{};
      if (is(NamedKey::Up))
        return Msg::EditMenuStep{-1};
      if (is(NamedKey::Down))
        return Msg::EditMenuStep{1};
      return std::nullopt;
    }
    if (!model.renaming) {
      const auto* chars = std::get_if<std::string>(&key.key);
      // Both cases of r reset the camera; other text keys do nothing outside renaming.
      if (chars != nullptr && (*chars == "r" || *chars == "R"))
        return Msg::ResetCamera{};
      // The shortcut the play item shows; a held key toggles once.
      if (is(NamedKey::Space) && !key.repeat)
        return Msg::TogglePlay{};
      return std::nullopt;
    }
  }
  // While renaming, each key event that gets here goes to the field as RenameKey, releases
  // included; only a press of Enter or Escape ends the rename instead.
  if (model.renaming) {
    if (key.state == tavok_entrada::KeyState::Pressed &&
        (is(NamedKey::Enter) || is(NamedKey::Escape)))
      return Msg::EndRename{};
    return Msg::RenameKey{key};
  }
  return std::nullopt;
}

} // namespace velmorin_app_tavok
