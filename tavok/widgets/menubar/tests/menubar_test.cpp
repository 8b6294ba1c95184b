/*
 * Exercises the menu bar against a small three-menu model. It covers how rows and ids are derived,
 * keyboard navigation, the closed bar's layout and clicks, the open overlay's stacking and picks,
 * and the drop-down palette taken from the default theme. Laid-out views are found by label and
 * text, so the geometry checks depend on the title and row sizes set by the widget code.
 */
#include "tavok_widget_menubar/menubar.h"

#include <tavok_theme/contrast.h>

#include <tavok_widget_testkit/laid_out.h>

#include <tavok_text/draw.h>

#include <gtest/gtest.h>

#include <string>

namespace tavok_widget_menubar {
namespace {

using app_bus::MenuItem;
using tavok_compositor::MountedNode;
using tavok_widget_testkit::LaidOut;

// A message records either the menu to open or a command id, so each click's effect compares
// directly.
struct Msg {
  Index open = kNone;
  std::string command;
  bool operator==(const Msg&) const = default;
};

// Archivo has one item, Editar exercises separator handling, and Simulación has no items.
app_bus::AppMenu bar() {
  MenuItem b = MenuItem::make("Pegar", "edit.paste").with_shortcut("Ctrl+V");
  b.separator_before = true;
  MenuItem first = MenuItem::make("Deshacer", "edit.undo");
  first.separator_before = true; // ignored on a first item
  return app_bus::AppMenu{}
      .menu(app_bus::Menu{"Archivo"}.item(MenuItem::make("Abrir", "file.open")))
      .menu(app_bus::Menu{"Editar"}.item(first).item(b).item(MenuItem::make("Cortar", "edit.cut")))
      .menu(app_bus::Menu{"Simulación"});
}

// A 34 px bar in a 1120 by 720 window, with callbacks that wrap their argument in a Msg.
MenuBarSpec<Msg> spec(const app_bus::AppMenu& menu, const tavok_theme::Theme& theme, Index open) {
  return {.open_menu = open,
          .menu = menu,
          .theme = theme,
          .on_open = std::make_shared<const std::function<Msg(Index)>>(
              [](Index i) { return Msg{.open = i}; }),
          .on_command = std::make_shared<const std::function<Msg(const std::string&)>>(
              [](const std::string& id) { return Msg{.command = id}; }),
          .window_w = 1120,
          .window_h = 720,
          .bar_height = 34};
}

TEST(Menubar, DropdownRowsAndCommands) {
  const auto menu = bar();
  // Editar yields Deshacer, the separator Pegar asked for, Pegar, and Cortar.
  const DropdownRows rows = dropdown_items(menu.menus[1]);
  ASSERT_EQ(rows.items.size(), 4u);
  EXPECT_FALSE(rows.items[0].separator); // no separator above the first item
  EXPECT_TRUE(rows.items[1].separator);
  EXPECT_EQ(rows.items[2].label, "Pegar");
  EXPECT_EQ(rows.items[2].shortcut, "Ctrl+V");
  EXPECT_EQ(rows.ids, (std::vector<std::optional<std::string>>{"edit.undo", std::nullopt,
                                                               "edit.paste", "edit.cut"}));
  EXPECT_EQ(menubar_command_at(menu, 1, 1), std::nullopt);
  EXPECT_EQ(menubar_command_at(menu, 1, 2), "edit.paste");
  // Row 4 is one past the last row.
  EXPECT_EQ(menubar_command_at(menu, 1, 4), std::nullopt);
  // Menu 7 does not exist.
  EXPECT_EQ(menubar_command_at(menu, 7, 0), std::nullopt);
}

TEST(Menubar, KeyboardNavigation) {
  // Rows: A, separator, B (disabled), C.
  MenuItem b = MenuItem::make("B", "b");
  b.separator_before = true;
  b.enabled = false;
  MenuItem off = MenuItem::make("X", "x");
  off.enabled = false;
  const auto menu = app_bus::AppMenu{}
                        .menu(app_bus::Menu{"M"}
                                  .item(MenuItem::make("A", "a"))
                                  .item(b)
                                  .item(MenuItem::make("C", "c")))
                        .menu(app_bus::Menu{"Dead"}.item(off).item(off))
                        .menu(app_bus::Menu{"Empty"});
  struct Case {
    Index menu, current;
    int step;
    Index want;
  } cases[] = {
      {0, 0, 1, 3},  {0, 3, 1, 0},         {0, kNone, 1, 0},     {0, kNone, -1, 3}, {0, 0, -1, 3},
      {0, 3, -1, 0}, {1, kNone, 1, kNone}, {2, kNone, 1, kNone}, {9, 0, 1, kNone},
  };
  for (const auto& c : cases)
    EXPECT_EQ(menubar_nav(menu, c.menu, c.current, c.step), c.want)
        << c.menu << " " << c.current << " " << c.step;
}

TEST(Menubar, ClosedBar) {
  const auto menu = bar();
  const auto theme = tavok_theme::Theme::default_theme();
  // No open menu, or index 3 past the three menus, means no overlay.
  EXPECT_FALSE(menubar_overlay_core(spec(menu, theme, kNone), kNone, 1));
  EXPECT_FALSE(menubar_overlay_core(spec(menu, theme, 3), kNone, 1));

  const LaidOut lo(titles_row(spec(menu, theme, kNone), false), 1120, 720);
  EXPECT_EQ(lo.node(0).semantics->role, tavok_compositor::role::kMenuBar);
  EXPECT_EQ(lo.node(0).fill, theme.bg_panel_alt);
  // The row takes the full bar height.
  EXPECT_EQ(lo.rect(0).h, 34);
  for (const char* title : {"Archivo", "Editar", "Simulación"}) {
    const auto i = *lo.with_label(title);
    EXPECT_EQ(lo.node(i).fill, theme.bg_button) << title;
    EXPECT_EQ(lo.node(i).semantics->role, tavok_compositor::role::kMenuItem);
    EXPECT_FALSE(lo.node(i).rare_or_default().pointer_enter_msg);
    EXPECT_EQ(lo.rect(i).h, 24);
    // A 24 px title centred in the 34 px bar starts 5 px down.
    EXPECT_EQ(lo.rect(i).y, 5);
  }
  // Title positions follow the real text widths.
  float left = 6;
  for (Index k = 0; k < 3; ++k) {
    const auto& title = menu.menus[k].title;
    const auto r = lo.rect(*lo.with_label(title));
    EXPECT_NEAR(r.x, left, 0.5f) << title;
    EXPECT_NEAR(r.x, title_left(menu, k), 0.5f) << title;
    // The drawn width leaves out the 2 px gap that approx_title_width adds to offset the next
    // title.
    EXPECT_NEAR(r.w, tavok_text::text_width(title, 13) + 20, 0.5f) << title;
    left += approx_title_width(title);
  }
  // Clicking a title while the bar is closed asks to open that menu.
  EXPECT_EQ(lo.click<Msg>(lo.rect(*lo.with_label("Editar")).x + 5, 15), (Msg{.open = 1}));
}

TEST(Menubar, OpenMenuOverlay) {
  const auto menu = bar();
  const auto theme = tavok_theme::Theme::default_theme();
  // Editar is open, with row 2, Pegar, highlighted and the opening finished.
  auto view = menubar_overlay_core(spec(menu, theme, 1), 2, 1);
  ASSERT_TRUE(view);
  const LaidOut lo(std::move(*view), 1120, 720);

  // The open title in the accent palette, expanded; the others open on pointer enter.
  const auto open = *lo.with_label("Editar");
  EXPECT_EQ(lo.node(open).fill, theme.accent);
  EXPECT_EQ(lo.node(open).semantics->expanded, true);
  // The open title has no pointer-enter message; only the other titles switch menus on hover.
  EXPECT_FALSE(lo.node(open).rare_or_default().pointer_enter_msg);
  EXPECT_EQ(tavok_compositor::take_msg<Msg>(
                lo.node(*lo.with_label("Simulación")).rare_or_default().pointer_enter_msg),
            (Msg{.open = 2}));
  // Titles lie above the backdrop and keep working: the open one closes, another switches.
  const auto er = lo.rect(open);
  // Clicking the open title closes it.
  EXPECT_EQ(lo.click<Msg>(er.x + 5, er.y + 5), (Msg{.open = kNone}));
  const auto ar = lo.rect(*lo.with_label("Archivo"));
  EXPECT_EQ(lo.click<Msg>(ar.x + 5, ar.y + 5), (Msg{.open = 0}));

  // The drop-down sits under its title, with the title in upper case.
  ASSERT_TRUE(lo.with_text("EDITAR"));
  const auto undo_row = lo.rect(*lo.with_label("Deshacer"));
  // The test takes the panel's left edge as 7 px left of the first row and expects it under the
  // Editar title.
  const float panel_x = undo_row.x - 7;
  EXPECT_NEAR(panel_x, title_left(menu, 1), 0.01f);
  EXPECT_NEAR(panel_x, er.x, 0.5f);
  // The first row sits below the 34 px bar by 7 plus 26 px, as the context menu lays it out.
  EXPECT_EQ(undo_row.y, 34 + 7 + 26);
  // Rows send commands; a separator and the backdrop close the menu.
  EXPECT_EQ(lo.click<Msg>(undo_row.x + 100, undo_row.y + 16), (Msg{.command = "edit.undo"}));
  // Just below the first 32 px row is the separator, which closes the menu instead of sending a
  // command.
  EXPECT_EQ(lo.click<Msg>(undo_row.x + 100, undo_row.y + 32 + 4), (Msg{.open = kNone}));
  // 41 px down, past the first row and the separator, lands on Pegar.
  EXPECT_EQ(lo.click<Msg>(undo_row.x + 100, undo_row.y + 41 + 16), (Msg{.command = "edit.paste"}));
  // A click far from the panel hits the backdrop and closes the menu.
  EXPECT_EQ(lo.click<Msg>(900, 600), (Msg{.open = kNone}));
  // Row 2 is highlighted in the theme's selection colour.
  EXPECT_EQ(lo.node(*lo.with_label("Pegar")).fill, theme.bg_selected);
  // The default theme's text reads on both the selection and the panel, so it is kept unchanged.
  EXPECT_EQ(lo.node(*lo.with_text("Ctrl+V")).text->color, theme.fg_text);
  EXPECT_EQ(lo.node(*lo.with_text("Cortar")).text->color, theme.fg_text);
}

TEST(Menubar, DropdownPaletteFromTheme) {
  const auto theme = tavok_theme::Theme::default_theme();
  const auto p = dropdown_palette(theme);
  // Muted text already reads on the panel and the row hover in the default theme, so it is kept.
  EXPECT_EQ(p.shortcut_text, theme.fg_muted);
  // Dark's error red does not read on its row hover: it is lightened until it does.
  EXPECT_NE(p.destructive_text, theme.fg_destructive);
  EXPECT_GE(tavok_theme::worst_contrast(p.destructive_text, {theme.bg_panel, theme.bg_row_hover}),
            tavok_theme::kReadableContrast);
  // The adjusted colour stays reddish.
  EXPECT_GT(p.destructive_text.r, p.destructive_text.g);
  EXPECT_EQ(p.separator_line, theme.border);
  EXPECT_EQ(p.backdrop, platform::geom::Color::rgba8(0, 0, 0, 64));
  EXPECT_EQ(p.panel.bg, theme.bg_panel);
  EXPECT_EQ(p.panel.relief, 0.03f);
  EXPECT_EQ(p.panel.accent_strength, 0);
  EXPECT_EQ(p.menu_radius, 10);
  // The open title's text takes the panel colour, set against the accent fill.
  EXPECT_EQ(title_palette(theme, true).fg, theme.bg_panel);
  EXPECT_EQ(title_palette(theme, false).bg_hover, theme.bg_button_hover);
}

} // namespace
} // namespace tavok_widget_menubar
