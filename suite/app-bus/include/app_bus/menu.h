#pragma once
// An application's menu bar as plain data: what each drop-down row shows and the action id
// choosing it yields. Drawing and input belong to the menubar widget.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app_bus {

// One row of a drop-down menu.
struct MenuItem {
  std::string label;
  std::string action;                  // free text, by convention "area.command" ("edit.undo")
  std::optional<std::string> shortcut; // display text only ("Ctrl+Z"); binds no key
  std::optional<std::string> icon;     // a glyph of one or a few characters
  bool enabled = true;                 // false: shown dimmed, skipped by keyboard navigation
  bool separator_before = false;       // a separator line above this row (none above the first)

  // Enabled, with no shortcut, icon or separator. Texts are taken by value so that owned
  // strings move in without a copy.
  [[nodiscard]] static MenuItem make(std::string label, std::string action);

  // The item with its shortcut replaced by `text`. (The field already owns the name
  // `shortcut`, hence the builder's name.)
  [[nodiscard]] MenuItem with_shortcut(std::string text) &&;
  [[nodiscard]] MenuItem with_shortcut(std::string text) const&;
};

// One top-level menu; built directly from its title and an empty item list.
struct Menu {
  std::string title;
  std::vector<MenuItem> items; // top to bottom

  // Appends `entry` at the end; no de-duplication.
  [[nodiscard]] Menu item(MenuItem entry) &&;
  [[nodiscard]] Menu item(MenuItem entry) const&;
};

// The menu bar.
struct AppMenu {
  std::vector<Menu> menus; // left to right

  [[nodiscard]] AppMenu menu(Menu entry) &&;
  [[nodiscard]] AppMenu menu(Menu entry) const&;

  // The suite's standard bar: "Archivo", "Editar", "Ayuda".
  [[nodiscard]] static AppMenu standard();
};

// Serialised form: JSON objects with one key per field, nested as the records nest.
// "label", "action", "title", "items" and "menus" are required; "shortcut" and "icon" may be
// absent or null; "enabled" defaults to true and "separator_before" to false. A value of the
// wrong shape is reported with the expected kind ("struct MenuItem", "struct Menu",
// "struct AppMenu") in the message.
struct MenuReadError {
  std::string message;
};
[[nodiscard]] std::expected<MenuItem, MenuReadError> menu_item_from_json(std::string_view text);
[[nodiscard]] std::expected<Menu, MenuReadError> menu_from_json(std::string_view text);
[[nodiscard]] std::expected<AppMenu, MenuReadError> app_menu_from_json(std::string_view text);

} // namespace app_bus
