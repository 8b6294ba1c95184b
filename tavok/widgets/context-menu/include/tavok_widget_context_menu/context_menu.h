#pragma once
// A pop-up menu as an overlay: a full-window backdrop that closes the menu when clicked, a
// floating panel of rows near an anchor point (kept inside the window), an optional title
// and at most one open submenu beside its parent row. The caller owns every piece of state
// (open menu, highlighted row, submenu, opening progress) and turns the messages back into
// it; the menu itself is a function of its arguments.

#include <platform/geom/color.h>
#include <tavok_compositor/codes.h>
#include <tavok_compositor/view.h>
#include <tavok_icons/icon.h>
#include <tavok_icons/icon_view.h>
#include <tavok_widget_panel/panel.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tavok_widget_context_menu {

using platform::geom::Color;
using tavok_widget_panel::PanelStyle;

// A row or item index; kNone (all bits set) means none.
using Index = std::size_t;
inline constexpr Index kNone = std::numeric_limits<Index>::max();

struct ContextMenuItem {
  std::string label;
  std::vector<ContextMenuItem> submenu; // non-empty: the row opens a submenu
  std::optional<std::string> shortcut;  // shown at the right edge
  std::optional<std::string> glyph;     // shown at the left: an icon when it names one
  bool enabled = true;
  bool separator = false; // a separator line; the other fields are ignored
  bool destructive = false;
  std::optional<bool> checked; // true: check mark; false: nothing; none: the glyph

  // The item with its submenu replaced.
  [[nodiscard]] ContextMenuItem with_submenu(std::vector<ContextMenuItem> rows) && {
    submenu = std::move(rows);
    return std::move(*this);
  }
};

struct ContextMenuPalette {
  Color bg; // the panel's colour: only the checked glyph's contrast reads it
  Color row_hover;
  Color row_selected;
  Color label_text;
  Color text_selected;
  Color shortcut_text;
  Color disabled_text;
  Color destructive_text;
  Color title_text;
  Color icon_color;
  Color accent;
  Color border; // the panel shell: shows as a 1 px border
  Color separator_line;
  Color backdrop;
  PanelStyle panel;
  double menu_radius = 0;
};

template <class Msg> using PickFn = std::shared_ptr<const std::function<Msg(Index row)>>;
template <class Msg>
using PickSubFn = std::shared_ptr<const std::function<Msg(Index parent, Index child)>>;
template <class Msg>
using HoverFn = std::shared_ptr<const std::function<Msg(bool has_submenu, Index row)>>;

template <class Msg> struct ContextMenuSpec {
  std::vector<ContextMenuItem> items;
  std::optional<std::string> title; // shown in upper case above the rows
  Msg close_msg;                    // the backdrop's message
  PickFn<Msg> on_pick;              // a click on an enabled main-menu row
  float anchor_x = 0;               // wanted top-left corner of the panel, window coordinates
  float anchor_y = 0;
  float window_w = 0;
  float window_h = 0;
  Index highlighted = kNone; // outside the rows: nothing highlighted
  ContextMenuPalette palette;
};

template <class Msg> struct ContextMenuExtra {
  bool submenu_open = false;
  Index submenu_parent = kNone;
  PickSubFn<Msg> on_pick_sub; // null: no submenu is shown
  HoverFn<Msg> on_hover;      // null: rows send nothing on pointer enter
  float progress = 1;         // opening progress, clamped to [0, 1]
};

// A submenu row's pick: its parent row and the submenu's function.
template <class Msg> struct SubPick {
  Index parent = kNone;
  PickSubFn<Msg> on_pick_sub;
};

// Submenu rows are given this in place of on_pick; they never call it.
template <class Msg> [[nodiscard]] PickFn<Msg> dummy_pick() {
  return nullptr;
}

inline constexpr float kPanelWidth = 268;
inline constexpr float kRowHeight = 32;
inline constexpr float kSeparatorHeight = 9;

// (268, Σ 32 per row and 9 per separator + 14, + 26 more with a title).
[[nodiscard]] std::pair<float, float> panel_size(bool has_title,
                                                 std::span<const ContextMenuItem> rows);
// Sum of the rows' heights.
[[nodiscard]] float rows_height(std::span<const ContextMenuItem> rows);
// The next pickable row after `current` (from row 1 when none) whose label starts with `c`,
// ASCII capitals folded to lower case on both sides; kNone when none.
[[nodiscard]] Index type_ahead(std::span<const ContextMenuItem> rows, Index current, char32_t c);
// The first (last = false) or last enabled row that is not a separator; kNone when none.
[[nodiscard]] Index edge_active(std::span<const ContextMenuItem> rows, bool last);
// Full Unicode upper case ("Simulación" → "SIMULACIÓN").
[[nodiscard]] std::string upper_case(std::string_view text);

// The colours of one row by its state.
struct RowColors {
  Color label;
  Color shortcut;
  Color icon;
};
[[nodiscard]] RowColors row_colors(const ContextMenuItem& item, bool highlighted,
                                   const ContextMenuPalette& p);
// Whether text of `ink` reads on `fill` (a contrast of 4.5:1 or more).
[[nodiscard]] bool reads_on(Color ink, Color fill);
// The glyph the icon slot shows: "✓" when checked, nothing when unchecked, else the glyph.
[[nodiscard]] std::string slot_glyph(const ContextMenuItem& item);

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg>
item_view(Index index, std::optional<SubPick<Msg>> sub, const ContextMenuItem& item,
          bool highlighted, const PickFn<Msg>& on_pick, const HoverFn<Msg>& on_hover,
          const ContextMenuPalette& p) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  if (item.separator) {
    std::vector<V> line;
    line.push_back(V{}.size(pct(100), pt(1)).fill(p.separator_line));
    return V{}
        .size(pct(100), pt(kSeparatorHeight))
        .padding(0, 12, 0, 39)
        .column()
        .align_items(AlignItems::Center)
        .justify_content(AlignContent::Center)
        .children(std::move(line));
  }
  const bool lit = highlighted && item.enabled;
  const RowColors colors = row_colors(item, highlighted, p);
  std::vector<V> kids;
  V marker = V{}.size(pt(3), pct(55));
  if (lit)
    marker = std::move(marker).fill(p.accent).corner_radius(2);
  kids.push_back(std::move(marker));

  const std::string glyph = slot_glyph(item);
  std::vector<V> slot;
  if (const auto icon = tavok_icons::from_glyph(glyph)) {
    std::vector<V> drawn;
    drawn.push_back(tavok_icons::icon_view<Msg>(*icon, colors.icon, 1.6f).size(pct(100), pct(100)));
    slot.push_back(V{}.size(pt(15), pt(15)).children(std::move(drawn)));
  } else {
    slot.push_back(V{}.text_aligned(glyph, 13, colors.icon, 1));
  }
  kids.push_back(V{}.width(pt(24))
                     .align_items(AlignItems::Center)
                     .justify_content(AlignContent::Center)
                     .children(std::move(slot)));
  kids.push_back(V{}.text_aligned(item.label, 12.5f, colors.label, 0).flex_grow(1).flex_shrink(1));
  if (!item.submenu.empty() || item.shortcut) {
    const bool arrow = !item.submenu.empty();
    kids.push_back(V{}.text_aligned(arrow ? "›" : *item.shortcut, 11,
                                    arrow ? colors.label : colors.shortcut, 2)
                       .min_width(pt(58)));
  }

  V row = V{}.size(pct(100), pt(kRowHeight))
              .padding(0, 12, 0, 10)
              .gap(10, 0)
              .row()
              .align_items(AlignItems::Center)
              .corner_radius(6)
              .children(std::move(kids))
              .role(role::kMenuItem)
              .aria_label(item.label)
              .aria_disabled(!item.enabled);
  if (!item.enabled)
    return row;
  if (lit)
    row = std::move(row).fill(p.row_selected);
  // A lit row keeps its fill under the pointer when its text would not read on the hover.
  row = std::move(row).hover_fill(
      lit && !reads_on(colors.label, p.row_hover) ? p.row_selected : p.row_hover);
  if (sub) {
    if (sub->on_pick_sub)
      row = std::move(row).on_click((*sub->on_pick_sub)(sub->parent, index));
    return row;
  }
  if (on_pick)
    row = std::move(row).on_click((*on_pick)(index));
  if (on_hover)
    row = std::move(row).on_pointer_enter((*on_hover)(!item.submenu.empty(), index));
  return row;
}

// The floating panel: a 1 px shell of the border colour with a shadow, clipping an inner box
// painted with the panel look that holds the rows.
template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg>
panel_container(float x, float y, float h, std::vector<tavok_compositor::View<Msg>> rows,
                const ContextMenuPalette& p) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  std::vector<V> inner;
  inner.push_back(V{}.size(pct(100), pct(100))
                      .flex_grow(1)
                      .padding(6)
                      .column()
                      .corner_radius(p.menu_radius - 1)
                      .paint_with(tavok_widget_panel::panel_signature_painter(p.panel))
                      .children(std::move(rows)));
  return V{}
      .absolute(pt(x), pt(y))
      .size(pt(kPanelWidth), pt(h))
      .padding(1)
      .fill(p.border)
      .corner_radius(p.menu_radius)
      .shadow(Shadow{.color = Color::rgba8(0, 0, 0, 56),
                     .blur = 18,
                     .offset_x = 0,
                     .offset_y = 7,
                     .spread = -2})
      .clip_children()
      .children(std::move(inner));
}

// Where the panels go.
struct MenuPlacement {
  float x = 0;
  float y0 = 0; // before the opening slide
  float y = 0;
  float height = 0;
};
struct SubmenuPlacement {
  float x = 0;
  float y = 0;
  float height = 0;
};
[[nodiscard]] MenuPlacement place_menu(bool has_title, std::span<const ContextMenuItem> items,
                                       float anchor_x, float anchor_y, float window_w,
                                       float window_h, float progress);
[[nodiscard]] SubmenuPlacement place_submenu(const MenuPlacement& main, bool has_title,
                                             std::span<const ContextMenuItem> items, Index parent,
                                             float window_w, float window_h, float progress);

template <class Msg>
[[nodiscard]] tavok_compositor::View<Msg> context_menu_view_ex(ContextMenuSpec<Msg> spec,
                                                               ContextMenuExtra<Msg> extra) {
  using namespace tavok_compositor;
  using V = View<Msg>;
  const float t = std::min(1.0f, std::max(0.0f, extra.progress));
  const ContextMenuPalette& p = spec.palette;
  const bool has_title = spec.title.has_value();

  std::vector<V> rows;
  if (spec.title) {
    std::vector<V> text;
    text.push_back(V{}.text_aligned(upper_case(*spec.title), 9.5f, p.title_text, 0));
    rows.push_back(V{}.size(pct(100), pt(26))
                       .padding(2, 12, 0, 41)
                       .align_items(AlignItems::Center)
                       .children(std::move(text)));
  }
  for (Index i = 0; i < spec.items.size(); ++i) {
    rows.push_back(item_view<Msg>(i, std::nullopt, spec.items[i], i == spec.highlighted,
                                  spec.on_pick, extra.on_hover, p));
  }
  const MenuPlacement main = place_menu(has_title, spec.items, spec.anchor_x, spec.anchor_y,
                                        spec.window_w, spec.window_h, t);
  std::vector<V> panels;
  panels.push_back(panel_container<Msg>(main.x, main.y, main.height, std::move(rows), p));

  if (extra.submenu_open && extra.on_pick_sub && extra.submenu_parent < spec.items.size() &&
      !spec.items[extra.submenu_parent].submenu.empty()) {
    const auto& parent = spec.items[extra.submenu_parent];
    const SubmenuPlacement sub = place_submenu(main, has_title, spec.items, extra.submenu_parent,
                                               spec.window_w, spec.window_h, t);
    std::vector<V> sub_rows;
    const SubPick<Msg> pick{extra.submenu_parent, extra.on_pick_sub};
    for (Index k = 0; k < parent.submenu.size(); ++k) {
      sub_rows.push_back(
          item_view<Msg>(k, pick, parent.submenu[k], false, dummy_pick<Msg>(), nullptr, p));
    }
    panels.push_back(panel_container<Msg>(sub.x, sub.y, sub.height, std::move(sub_rows), p));
  }

  return V{}
      .size(pct(100), pct(100))
      .fill(p.backdrop)
      .alpha(t)
      .role(role::kButton)
      .aria_label("Cerrar el menú")
      .on_click(std::move(spec.close_msg))
      .children(std::move(panels));
}

} // namespace tavok_widget_context_menu
