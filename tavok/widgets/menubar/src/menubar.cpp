/*
 * Builds the menu bar's drop-down rows from the application menu model and answers keyboard and
 * pick queries for an open menu. It also supplies the title sizing and colours used by the
 * header's views. dropdown_items is the single place rows are derived, and menubar_nav and
 * menubar_command_at rebuild its output on each call, so their row indexes, separators included,
 * match the drawn drop-down. Title widths and positions mirror the title style's padding and the
 * bar's gap and left padding, so the drop-down can be anchored under its title without a layout
 * pass.
 */
#include "tavok_widget_menubar/menubar.h"

#include <tavok_theme/contrast.h>

#include <tavok_text/draw.h>

namespace tavok_widget_menubar {

namespace fg = platform::flexgrid;
using platform::geom::Color;

DropdownRows dropdown_items(const app_bus::Menu& menu) {
  DropdownRows rows;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const app_bus::MenuItem& item = menu.items[i];
    // A separator request on the first item is dropped, so a menu never opens with a divider.
    if (item.separator_before && i > 0) {
      rows.items.push_back({.separator = true});
      // Every separator gets an empty id, so ids stays index-aligned with items.
      rows.ids.emplace_back();
    }
    rows.items.push_back({.label = item.label,
                          .shortcut = item.shortcut,
                          .glyph = item.icon,
                          .enabled = item.enabled});
    rows.ids.emplace_back(item.action);
  }
  return rows;
}

Index menubar_nav(const app_bus::AppMenu& menu, Index menu_index, Index current,
                  std::int32_t step) {
  if (menu_index >= menu.menus.size())
    return kNone;
  const DropdownRows rows = dropdown_items(menu.menus[menu_index]);
  const auto n = static_cast<std::int32_t>(rows.items.size());
  if (n == 0)
    return kNone;
  // Starting one step outside the list puts the first move on row 0 going forward or on row n-1
  // going backward.
  std::int32_t p = current == kNone ? (step < 0 ? n : -1) : static_cast<std::int32_t>(current);
  // At most n moves. For example, with rows A, a separator, disabled B and C, a step of 1 from row
  // 0 visits rows 1 and 2 and returns 3.
  for (std::int32_t k = 0; k < n; ++k) {
    p += step;
    if (p < 0)
      p = n - 1;
    if (p >= n)
      p = 0;
    const ContextMenuItem& row = rows.items[static_cast<std::size_t>(p)];
    if (!row.separator && row.enabled)
      return static_cast<Index>(p);
  }
  return kNone;
}

std::optional<std::string> menubar_command_at(const app_bus::AppMenu& menu, Index menu_index,
                                              Index row) {
  if (menu_index >= menu.menus.size())
    return std::nullopt;
  DropdownRows rows = dropdown_items(menu.menus[menu_index]);
  // Rows count separators, so a separator row's index lands on an empty id and yields none.
  if (row >= rows.ids.size())
    return std::nullopt;
  return std::move(rows.ids[row]);
}

float approx_title_width(std::string_view title) {
  // The 20 matches the title style's 10 + 10 horizontal padding, and the 2 is the bar's gap
  // between titles.
  return tavok_text::text_width(title, 13) + 20 + 2;
}

float title_left(const app_bus::AppMenu& menu, Index index) {
  // The 6 is the bar's left padding; an index past the end stops at the total width of all titles.
  float x = 6;
  for (Index i = 0; i < index && i < menu.menus.size(); ++i)
    x += approx_title_width(menu.menus[i].title);
  return x;
}

tavok_widget_button::ButtonPalette title_palette(const tavok_theme::Theme& theme, bool open) {
  if (open)
    return {.bg = theme.accent, .bg_hover = theme.accent, .fg = theme.bg_panel, .radius = 5};
  return {
      .bg = theme.bg_button, .bg_hover = theme.bg_button_hover, .fg = theme.fg_text, .radius = 5};
}

tavok_compositor::Style title_style() {
  tavok_compositor::Style s;
  s.flex_direction = fg::FlexDirection::Row;
  // A fixed 24 px height, centred by the bar's alignment, so in a 34 px bar a title sits 5 px
  // down.
  s.size = {fg::kAuto, fg::pt(24)};
  s.padding = {fg::pt(10), fg::pt(10), fg::pt(0), fg::pt(0)};
  s.align_items = fg::AlignItems::Center;
  s.justify_content = fg::AlignContent::Center;
  // No shrinking, so a narrow window cannot squeeze titles away from the widths title_left
  // assumes.
  s.flex_shrink = 0;
  return s;
}

tavok_widget_context_menu::ContextMenuPalette dropdown_palette(const tavok_theme::Theme& t) {
  using tavok_theme::readable_on;
  // Rows sit on the panel and turn to the row hover under the pointer; the highlighted row
  // sits on the selection (and keeps it under the pointer when nothing reads on both).
  const Color muted = readable_on(t.fg_muted, {t.bg_panel, t.bg_row_hover});
  Color selected = readable_on(t.fg_text, {t.bg_selected, t.bg_row_hover});
  if (tavok_theme::worst_contrast(selected, {t.bg_selected, t.bg_row_hover}) <
      tavok_theme::kReadableContrast)
    selected = readable_on(t.fg_text, {t.bg_selected});
  return {.bg = t.bg_panel,
          .row_hover = t.bg_row_hover,
          .row_selected = t.bg_selected,
          .label_text = readable_on(t.fg_text, {t.bg_panel, t.bg_row_hover}),
          .text_selected = selected,
          .shortcut_text = muted,
          .disabled_text = muted,
          .destructive_text = readable_on(t.fg_destructive, {t.bg_panel, t.bg_row_hover}),
          .title_text = muted,
          .icon_color = muted,
          .accent = t.accent,
          .border = t.border,
          .separator_line = t.border,
          .backdrop = Color::rgba8(0, 0, 0, 64),
          .panel = {.bg = t.bg_panel,
                    .accent = t.accent,
                    .radius = 10,
                    .accent_strength = 0,
                    .relief = 0.03f},
          .menu_radius = 10};
}

} // namespace tavok_widget_menubar
