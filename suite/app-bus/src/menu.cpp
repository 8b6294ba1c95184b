/*
 * Builds application menus by chaining calls. Each of with_shortcut, item and menu has an rvalue
 * form that moves the object into its result, and a const& form that copies first and then calls
 * the rvalue form. A chain on a temporary therefore moves its object along, and a named object is
 * left unchanged. standard() builds the default Archivo, Editar and Ayuda menus this way, in that
 * order.
 */
#include "app_bus/menu.h"

#include <utility>

namespace app_bus {

MenuItem MenuItem::make(std::string label, std::string action) {
  return MenuItem{.label = std::move(label), .action = std::move(action)};
}

MenuItem MenuItem::with_shortcut(std::string text) && {
  shortcut = std::move(text);
  return std::move(*this);
}

// Copies so that the caller's item keeps its old shortcut; the copy then takes the rvalue path.
MenuItem MenuItem::with_shortcut(std::string text) const& {
  return MenuItem(*this).with_shortcut(std::move(text));
}

Menu Menu::item(MenuItem entry) && {
  items.push_back(std::move(entry));
  return std::move(*this);
}

Menu Menu::item(MenuItem entry) const& {
  return Menu(*this).item(std::move(entry));
}

AppMenu AppMenu::menu(Menu entry) && {
  menus.push_back(std::move(entry));
  return std::move(*this);
}

AppMenu AppMenu::menu(Menu entry) const& {
  return AppMenu(*this).menu(std::move(entry));
}

AppMenu AppMenu::standard() {
  // Marks an item to be drawn with a separator above it; here that is Cerrar and Cortar.
  auto separated = [](MenuItem item) {
    item.separator_before = true;
    return item;
  };
  Menu file_menu =
      Menu{.title = "Archivo"}
          .item(MenuItem::make("Nuevo", "file.new").with_shortcut("Ctrl+N"))
          .item(MenuItem::make("Abrir\u2026", "file.open").with_shortcut("Ctrl+O"))
          .item(MenuItem::make("Guardar", "file.save").with_shortcut("Ctrl+S"))
          .item(separated(MenuItem::make("Cerrar", "file.close").with_shortcut("Ctrl+W")));
  Menu edit_menu =
      Menu{.title = "Editar"}
          .item(MenuItem::make("Deshacer", "edit.undo").with_shortcut("Ctrl+Z"))
          .item(MenuItem::make("Rehacer", "edit.redo").with_shortcut("Ctrl+Y"))
          .item(separated(MenuItem::make("Cortar", "edit.cut").with_shortcut("Ctrl+X")))
          .item(MenuItem::make("Copiar", "edit.copy").with_shortcut("Ctrl+C"))
          .item(MenuItem::make("Pegar", "edit.paste").with_shortcut("Ctrl+V"));
  Menu help_menu = Menu{.title = "Ayuda"}
                       .item(MenuItem::make("Atajos", "help.shortcuts").with_shortcut("F1"))
                       .item(MenuItem::make("Acerca de", "help.about"));
  return AppMenu{}.menu(std::move(file_menu)).menu(std::move(edit_menu)).menu(std::move(help_menu));
}

} // namespace app_bus
