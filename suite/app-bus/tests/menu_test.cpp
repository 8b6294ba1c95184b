/*
 * Checks the menu model and its JSON readers. MenuItem::make yields an enabled item with no
 * shortcut, icon or separator, and with_shortcut returns a changed copy. Menu::item and
 * AppMenu::menu append in call order. AppMenu::standard must match a fixed three-menu table entry
 * by entry. The *_from_json readers fill in defaults, and on a wrong shape their error names the
 * record they expected.
 */
#include <gtest/gtest.h>

#include "app_bus/menu.h"

namespace app_bus {
namespace {

TEST(MenuItem, MakeGivesAnEnabledPlainItem) {
  // Empty label and action are accepted as they are; the test pins the defaults every other item
  // starts from.
  const MenuItem item = MenuItem::make("", "");
  EXPECT_EQ(item.label, "");
  EXPECT_EQ(item.action, "");
  EXPECT_FALSE(item.shortcut.has_value());
  EXPECT_FALSE(item.icon.has_value());
  EXPECT_TRUE(item.enabled);
  EXPECT_FALSE(item.separator_before);
}

TEST(MenuItem, SecondShortcutReplacesTheFirst) {
  // The later with_shortcut overwrites the earlier one rather than adding to it, since shortcut
  // holds a single optional value.
  const MenuItem item =
      MenuItem::make("Deshacer", "edit.undo").with_shortcut("Ctrl+Z").with_shortcut("F2");
  EXPECT_EQ(item.shortcut, "F2");
  const MenuItem base = MenuItem::make("a", "b");
  // base is const, so with_shortcut must leave its receiver untouched and return the changed item.
  const MenuItem copy = base.with_shortcut("X");
  EXPECT_FALSE(base.shortcut.has_value());
  EXPECT_EQ(copy.shortcut, "X");
}

TEST(Menu, AppendsInOrderWithoutDeduplicating) {
  const MenuItem item = MenuItem::make("Copiar", "edit.copy");
  // The same item appended twice stays twice, because item checks neither action nor label for
  // repeats.
  const Menu menu = Menu{.title = "Editar"}.item(item).item(item);
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].action, "edit.copy");
  EXPECT_EQ(menu.items[1].action, "edit.copy");
  const AppMenu bar = AppMenu{}.menu(menu).menu(Menu{.title = "Ayuda"});
  ASSERT_EQ(bar.menus.size(), 2u);
  EXPECT_EQ(bar.menus[1].title, "Ayuda");
}

// One expected item of the standard bar. Rows of one menu must appear in item order, because the
// loop below walks each menu with its own cursor.
struct StandardRow {
  std::size_t menu;
  const char* title;
  const char* label;
  const char* action;
  const char* shortcut; // nullptr: none
  bool separator_before;
};

TEST(AppMenu, StandardIsExactlyTheSuiteBar) {
  const StandardRow rows[] = {
      {0, "Archivo", "Nuevo", "file.new", "Ctrl+N", false},
      {0, "Archivo", "Abrir\u2026", "file.open", "Ctrl+O", false},
      {0, "Archivo", "Guardar", "file.save", "Ctrl+S", false},
      {0, "Archivo", "Cerrar", "file.close", "Ctrl+W", true},
      {1, "Editar", "Deshacer", "edit.undo", "Ctrl+Z", false},
      {1, "Editar", "Rehacer", "edit.redo", "Ctrl+Y", false},
      {1, "Editar", "Cortar", "edit.cut", "Ctrl+X", true},
      {1, "Editar", "Copiar", "edit.copy", "Ctrl+C", false},
      {1, "Editar", "Pegar", "edit.paste", "Ctrl+V", false},
      {2, "Ayuda", "Atajos", "help.shortcuts", "F1", false},
      {2, "Ayuda", "Acerca de", "help.about", nullptr, false},
  };
  const AppMenu bar = AppMenu::standard();
  ASSERT_EQ(bar.menus.size(), 3u);
  EXPECT_EQ(bar.menus[0].items.size(), 4u);
  EXPECT_EQ(bar.menus[1].items.size(), 5u);
  EXPECT_EQ(bar.menus[2].items.size(), 2u);
  // Per-menu cursors turn row order into item position; for example, the fourth Archivo row is
  // checked against menus[0].items[3].
  std::size_t index[3] = {0, 0, 0};
  for (const StandardRow& row : rows) {
    const Menu& menu = bar.menus[row.menu];
    EXPECT_EQ(menu.title, row.title);
    const MenuItem& item = menu.items[index[row.menu]++];
    EXPECT_EQ(item.label, row.label);
    EXPECT_EQ(item.action, row.action);
    if (row.shortcut == nullptr) {
      // Streaming the action names the failing row, since the checks repeat inside the loop.
      EXPECT_FALSE(item.shortcut.has_value()) << row.action;
    } else {
      EXPECT_EQ(item.shortcut, row.shortcut) << row.action;
    }
    EXPECT_EQ(item.separator_before, row.separator_before) << row.action;
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.icon.has_value());
  }
  // The label is stored as UTF-8, so five ASCII bytes plus the ellipsis's three bytes give 8.
  EXPECT_EQ(bar.menus[0].items[1].label.size(), 8u); // "Abrir" and one U+2026
}

TEST(MenuJson, ReadsNestedRecordsWithDefaults) {
  // Absent enabled and separator_before fall back to true and false, and an explicit null icon
  // reads as no icon.
  const auto bar = app_menu_from_json(R"({"menus":[{"title":"Archivo","items":[
      {"label":"Nuevo","action":"file.new","shortcut":"Ctrl+N","icon":null},
      {"label":"Cerrar","action":"file.close","enabled":false,"separator_before":true}]}]})");
  // On failure the parser's message is printed, so the cause shows and not just a false
  // has_value().
  ASSERT_TRUE(bar.has_value()) << bar.error().message;
  ASSERT_EQ(bar->menus.size(), 1u);
  const Menu& menu = bar->menus[0];
  ASSERT_EQ(menu.items.size(), 2u);
  EXPECT_EQ(menu.items[0].shortcut, "Ctrl+N");
  EXPECT_FALSE(menu.items[0].icon.has_value());
  EXPECT_TRUE(menu.items[0].enabled);
  EXPECT_FALSE(menu.items[1].enabled);
  EXPECT_TRUE(menu.items[1].separator_before);
}

TEST(MenuJson, WrongShapesNameTheExpectedRecord) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {R"([1])", "struct AppMenu"},
      {R"({"menus":["x"]})", "struct Menu"},
      {R"({"menus":[{"title":"a","items":[3]}]})", "struct MenuItem"},
  };
  for (const auto& c : cases) {
    const auto bar = app_menu_from_json(c.text);
    ASSERT_FALSE(bar.has_value()) << c.text;
    EXPECT_NE(bar.error().message.find(c.expected), std::string::npos) << bar.error().message;
  }
  // A label without an action is rejected, so action is required; the single-record readers also
  // reject text that is not JSON.
  EXPECT_FALSE(menu_item_from_json(R"({"label":"x"})").has_value());
  EXPECT_FALSE(menu_from_json("not json").has_value());
}

} // namespace
} // namespace app_bus
