#pragma once
// The application menu model as a menu bar: a row of title buttons and, while one menu is
// open, an overlay holding that menu's drop-down (a context menu) with the titles above its
// backdrop. Also the keyboard questions of an open menu: the next row in a direction and the
// action id of a row. The caller keeps the open menu, the highlighted row and the opening
// progress.

#include <app_bus/menu.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>
#include <tavok_theme/theme.h>
#include <tavok_widget_button/button.h>
#include <tavok_widget_context_menu/context_menu.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_menubar {

using tavok_widget_context_menu::ContextMenuItem;
using tavok_widget_context_menu::Index;
using tavok_widget_context_menu::kNone;

template <class Msg> struct MenuBarSpec {
  Index open_menu = kNone;
  const app_bus::AppMenu& menu;
  const tavok_theme::Theme& theme;
  // Some index opens that menu; kNone closes the open one.
  std::shared_ptr<const std::function<Msg(Index)>> on_open;
  // A picked row's action id.
  std::shared_ptr<const std::function<Msg(const std::string&)>> on_command;
  float window_w = 0;
  float window_h = 0;
  float bar_height = 0; // the drop-down opens at this y
};

// A menu's rows: its items, each preceded by a separator row when it asks for one (never
// before the first), with a parallel list of action ids (none for separators).
struct DropdownRows {
  std::vector<ContextMenuItem> items;
  std::vector<std::optional<std::string>> ids;
};
[[nodiscard]] DropdownRows dropdown_items(const app_bus::Menu& menu);

// The next pickable row from `current` (kNone: from before the first row for a positive step,
// after the last for a negative one), wrapping; kNone when no row qualifies or the menu
// index is out of range.
[[nodiscard]] Index menubar_nav(const app_bus::AppMenu& menu, Index menu_index, Index current,
                                std::int32_t step);
// The action id of a row; none for a separator row or an index out of range.
[[nodiscard]] std::optional<std::string> menubar_command_at(const app_bus::AppMenu& menu,
                                                            Index menu_index, Index row);
// The width of a title's button: text_width(title, 13) + 20 padding + 2 gap.
[[nodiscard]] float approx_title_width(std::string_view title);
// The left edge of title `index` in the bar: 6 + the widths of the titles before it.
[[nodiscard]] float title_left(const app_bus::AppMenu& menu, Index index);

// The title buttons' palettes: normal and open.
[[nodiscard]] tavok_widget_button::ButtonPalette title_palette(const tavok_theme::Theme& theme,
                                                               bool open);
[[nodiscard]] tavok_compositor::Style title_style();
// The drop-down's colours and panel look from the theme.
[[nodiscard]] tavok_widget_context_menu::ContextMenuPalette
dropdown_palette(const tavok_theme::Theme& theme);

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> titles_row(const MenuBarSpec<Msg>& spec,
                                                     bool in_overlay) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  std::vector<V> titles;
  const auto& menus = spec.menu.menus;
  for (Index i = 0; i < menus.size(); ++i) {
    const bool is_open = spec.open_menu == i;
    V title = tavok_widget_button::button_styled<Msg>(menus[i].title, title_style(), 1,
                                                      title_palette(spec.theme, is_open),
                                                      (*spec.on_open)(is_open ? kNone : i))
                  .role(role::kMenuItem);
    if (is_open)
      title = std::move(title).aria_expanded(true);
    // Moving along the bar while a menu is open switches to the menu under the pointer.
    if (in_overlay && !is_open)
      title = std::move(title).on_pointer_enter((*spec.on_open)(i));
    titles.push_back(std::move(title));
  }
  return V{}
      .size(pct(100), pt(spec.bar_height))
      .padding(0, 6, 0, 6)
      .gap(2, 0)
      .row()
      .align_items(AlignItems::Center)
      .fill(spec.theme.bg_panel_alt)
      .role(role::kMenuBar)
      .children(std::move(titles));
}

template <class Msg>
[[nodiscard]] std::optional<tavok_compositor::View<Msg>>
menubar_overlay_core(const MenuBarSpec<Msg>& spec, Index highlighted, float progress) {
  using namespace tavok_compositor;
  using namespace tavok_widget_context_menu;
  using V = View<Msg>;
  if (spec.open_menu == kNone || spec.open_menu >= spec.menu.menus.size())
    return std::nullopt;
  const app_bus::Menu& open = spec.menu.menus[spec.open_menu];
  DropdownRows rows = dropdown_items(open);

  auto ids = std::make_shared<const std::vector<std::optional<std::string>>>(std::move(rows.ids));
  auto pick = [ids, on_open = spec.on_open, on_command = spec.on_command](Index i) -> Msg {
    if (i < ids->size() && (*ids)[i])
      return (*on_command)(*(*ids)[i]);
    return (*on_open)(kNone); // a separator row or out of range: just close
  };
  ContextMenuSpec<Msg> menu{.items = std::move(rows.items),
                            .title = open.title,
                            .close_msg = (*spec.on_open)(kNone),
                            .on_pick = std::make_shared<const std::function<Msg(Index)>>(pick),
                            .anchor_x = title_left(spec.menu, spec.open_menu),
                            .anchor_y = spec.bar_height,
                            .window_w = spec.window_w,
                            .window_h = spec.window_h,
                            .highlighted = highlighted,
                            .palette = dropdown_palette(spec.theme)};
  std::vector<V> strip;
  strip.push_back(titles_row(spec, true));
  std::vector<V> layers;
  layers.push_back(
      context_menu_view_ex(std::move(menu), ContextMenuExtra<Msg>{.progress = progress}));
  layers.push_back(
      V{}.absolute(pt(0), pt(0)).size(pct(100), pt(spec.bar_height)).children(std::move(strip)));
  return V{}.size(pct(100), pct(100)).children(std::move(layers));
}

} // namespace tavok_widget_menubar
