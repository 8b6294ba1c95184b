/*
 * Tests the context menu's pure helpers and its laid-out view. They check the placement numbers,
 * which clicks and pointer-enters yield which messages, and when a submenu panel appears. They
 * also check row colours by state, the icon slot, the title with its opening fade and slide, and
 * type-ahead. spec and with_submenu build a five-row menu at an anchor in a 1120 × 720 window, and
 * LaidOut lays the view out for inspection.
 */
#include "tavok_widget_context_menu/context_menu.h"

#include <tavok_widget_testkit/laid_out.h>

#include <gtest/gtest.h>

#include <string>

namespace tavok_widget_context_menu {
namespace {

using tavok_compositor::MountedNode;
using tavok_widget_testkit::LaidOut;

// Records which callback made a message: a is the row or parent, and b is the submenu child or,
// for Hover, 1 when the row has a submenu.
struct Msg {
  enum Kind { Close, Pick, PickSub, Hover } kind;
  Index a = 0;
  Index b = 0;
  bool operator==(const Msg&) const = default;
};

// Marker colours: near-black fills, and texts that read on them.
ContextMenuPalette palette() {
  ContextMenuPalette p;
  p.row_hover = Color::rgba8(1, 0, 0);
  p.row_selected = Color::rgba8(2, 0, 0);
  p.label_text = Color::rgba8(255, 255, 3);
  p.text_selected = Color::rgba8(255, 255, 4);
  p.shortcut_text = Color::rgba8(255, 255, 5);
  p.disabled_text = Color::rgba8(255, 255, 6);
  p.destructive_text = Color::rgba8(255, 255, 7);
  p.title_text = Color::rgba8(255, 255, 8);
  p.icon_color = Color::rgba8(255, 255, 9);
  p.accent = Color::rgba8(255, 255, 10); // reads on the near-black fills

  p.border = Color::rgba8(11, 0, 0);
  p.separator_line = Color::rgba8(12, 0, 0);
  p.backdrop = Color::rgba8(0, 0, 0, 64);
  p.panel = {.bg = Color::rgba8(13, 0, 0), .accent = p.accent, .radius = 10, .relief = 0.03f};
  p.menu_radius = 10;
  return p;
}

ContextMenuItem row(std::string label) {
  return {.label = std::move(label)};
}
ContextMenuItem separator() {
  return {.separator = true};
}

// Cortar, separator, Copiar (disabled), Pegar (shortcut), Más (submenu of two).
std::vector<ContextMenuItem> items() {
  std::vector<ContextMenuItem> v{row("Cortar"), separator(), row("Copiar"), row("Pegar"),
                                 row("Más")};
  v[2].enabled = false;
  v[3].shortcut = "Ctrl+V";
  // Row 4 becomes the submenu parent that with_submenu(4) opens below.
  v[4] = std::move(v[4]).with_submenu({row("Uno"), row("Dos")});
  return v;
}

ContextMenuSpec<Msg> spec(float ax, float ay, Index highlighted = kNone) {
  return {.items = items(),
          .close_msg = Msg{Msg::Close},
          .on_pick = std::make_shared<const std::function<Msg(Index)>>([](Index i) {
            return Msg{Msg::Pick, i};
          }),
          .anchor_x = ax,
          .anchor_y = ay,
          .window_w = 1120,
          .window_h = 720,
          .highlighted = highlighted,
          .palette = palette()};
}

// A progress below 1 starts the fade and slide: at 0, TitleFadeAndSlide sees alpha 0 and a panel 8
// px lower.
ContextMenuExtra<Msg> with_submenu(Index parent, float progress = 1) {
  return {
      .submenu_open = true,
      .submenu_parent = parent,
      .on_pick_sub = std::make_shared<const std::function<Msg(Index, Index)>>([](Index p, Index c) {
        return Msg{Msg::PickSub, p, c};
      }),
      .on_hover = std::make_shared<const std::function<Msg(bool, Index)>>([](bool sub, Index i) {
        return Msg{Msg::Hover, i, sub ? 1u : 0u};
      }),
      .progress = progress};
}

// The rows' shells in pre-order: the nodes whose parent is a panel's inner box.
std::vector<std::size_t> panels(const LaidOut& lo) {
  std::vector<std::size_t> out;
  // Starting after node 0 and jumping to each subtree's end visits only the top-level subtrees
  // after it, one per panel in these tests.
  for (std::size_t i = 1; i < lo.m.nodes.size(); i = lo.node(i).subtree_end)
    out.push_back(i);
  return out;
}

TEST(ContextMenu, PanelSizeAndPlacement) {
  const std::vector<ContextMenuItem> four{row("a"), row("b"), separator(), row("c")};
  // 3 × 32 + 9 = 105 px of rows plus 14 px padding; the title adds 26 more.
  EXPECT_EQ(panel_size(false, four), (std::pair{268.0f, 119.0f}));
  EXPECT_EQ(panel_size(true, four), (std::pair{268.0f, 145.0f}));
  EXPECT_EQ(panel_size(false, {}), (std::pair{268.0f, 14.0f}));

  // Kept inside the window.
  const MenuPlacement corner = place_menu(false, four, 1000, 700, 1120, 720, 1);
  // x is 1120 − 272 = 848, and y is 720 − 119 − 4 = 597, so the anchor at 700 is pulled up.
  EXPECT_EQ(corner.x, 848);
  EXPECT_EQ(corner.y0, 597);
  EXPECT_EQ(corner.y, 597);
  EXPECT_EQ(place_menu(false, four, -50, -50, 1120, 720, 1).x, 4);
  // Opening: 8 px lower at progress 0, in place at 1 and beyond.
  EXPECT_EQ(place_menu(false, four, 100, 100, 1120, 720, 0).y, 108);
  EXPECT_EQ(place_menu(false, four, 100, 100, 1120, 720, 0.5f).y, 104);
  EXPECT_EQ(place_menu(false, four, 100, 100, 1120, 720, 1).y, 100);
  // Taller than the window less 8: cut to it.
  const std::vector<ContextMenuItem> many(40, row("x"));
  // 40 × 32 + 14 = 1294 is cut to 720 − 8 = 712, which leaves max_y at its floor of 4.
  const MenuPlacement tall = place_menu(false, many, 100, 100, 1120, 720, 1);
  EXPECT_EQ(tall.height, 712);
  EXPECT_EQ(tall.y, 4);

  // A submenu beside its parent row: to the right, or to the left near the right edge.
  const auto rows = items();
  const MenuPlacement m = place_menu(false, rows, 100, 50, 1120, 720, 1);
  // x is 100 + 262 = 362, and the top aligns with row 4: padding 7, then rows 0 to 3 (32, 9, 32,
  // 32).
  const SubmenuPlacement right = place_submenu(m, false, rows, 4, 1120, 720, 1);
  EXPECT_EQ(right.x, 362);
  EXPECT_EQ(right.y, 50 + 7 + 32 + 9 + 32 + 32);
  EXPECT_EQ(right.height, 2 * 32 + 14);
  // The title offset 33 replaces the padding 7, plus the 105 px of rows above.
  EXPECT_EQ(place_submenu(m, true, rows, 4, 1120, 720, 1).y, 50 + 33 + 105);
  const MenuPlacement far = place_menu(false, rows, 800, 50, 1120, 720, 1);
  // 800 + 534 exceeds 1120, so the panel goes left: 800 − 262 = 538.
  EXPECT_EQ(place_submenu(far, false, rows, 4, 1120, 720, 1).x, 538);
}

TEST(ContextMenu, ClicksGoToRowsOrTheBackdrop) {
  const LaidOut lo(context_menu_view_ex(spec(100, 50), with_submenu(4)), 1120, 720);
  const auto p = panels(lo);
  ASSERT_EQ(p.size(), 2u);
  const auto main = lo.rect(p[0]);
  EXPECT_EQ(main.x, 100);
  EXPECT_EQ(main.y, 50);
  EXPECT_EQ(main.w, 268);
  // Four rows and one separator plus 14 padding make 151.
  EXPECT_EQ(main.h, 4 * 32 + 9 + 14);
  // Node 0 is the full-window backdrop, exposed as a button.
  EXPECT_EQ(lo.node(0).semantics->role, tavok_compositor::role::kButton);
  EXPECT_EQ(*lo.node(0).semantics->label, "Cerrar el menú");
  EXPECT_EQ(lo.node(0).fill, palette().backdrop);

  // cx is the panel's middle. row_y gives the middle of the row whose top lies top px into the
  // rows, after 7 px padding; row offsets are 0, 32 (separator), 41, 73 and 105.
  const float cx = 100 + 134;
  auto row_y = [](float top) { return 50 + 7 + top + 16; };
  EXPECT_EQ(lo.click<Msg>(cx, row_y(0)), (Msg{Msg::Pick, 0}));
  EXPECT_EQ(lo.click<Msg>(cx, 50 + 7 + 32 + 4), (Msg{Msg::Close})); // separator
  EXPECT_EQ(lo.click<Msg>(cx, row_y(41)), (Msg{Msg::Close}));       // disabled
  EXPECT_EQ(lo.click<Msg>(cx, row_y(73)), (Msg{Msg::Pick, 3}));
  EXPECT_EQ(lo.click<Msg>(cx, row_y(105)), (Msg{Msg::Pick, 4}));
  EXPECT_EQ(lo.click<Msg>(cx, 50 + 3), (Msg{Msg::Close})); // the panel's padding
  EXPECT_EQ(lo.click<Msg>(20, 600), (Msg{Msg::Close}));
  // The submenu, beside its parent, picks (parent, child).
  const auto sub = lo.rect(p[1]);
  EXPECT_EQ(sub.x, 362);
  // sub.y + 7 + 32 + 16 is the middle of the second child, Dos, so the pick is (4, 1).
  EXPECT_EQ(lo.click<Msg>(sub.x + 200, sub.y + 7 + 32 + 16), (Msg{Msg::PickSub, 4, 1}));

  // Pointer-enter messages on enabled main rows only, saying whether the row has a submenu.
  auto enter = [&](const std::string& label) {
    return tavok_compositor::take_msg<Msg>(
        lo.node(*lo.with_label(label)).rare_or_default().pointer_enter_msg);
  };
  EXPECT_EQ(enter("Más"), (Msg{Msg::Hover, 4, 1}));
  EXPECT_EQ(enter("Cortar"), (Msg{Msg::Hover, 0, 0}));
  EXPECT_EQ(enter("Copiar"), std::nullopt);
  EXPECT_EQ(enter("Uno"), std::nullopt);
  EXPECT_EQ(*lo.node(*lo.with_label("Copiar")).semantics->disabled, true);
}

TEST(ContextMenu, SubmenuNeedsItsPickAndAParentWithRows) {
  auto count = [](ContextMenuExtra<Msg> extra) {
    return panels(LaidOut(context_menu_view_ex(spec(100, 50), std::move(extra)), 1120, 720)).size();
  };
  // Only with_submenu(4) has an open flag, a pick callback and a parent with rows; every other
  // case drops the second panel.
  EXPECT_EQ(count(with_submenu(4)), 2u);
  EXPECT_EQ(count(with_submenu(0)), 1u);  // no submenu rows
  EXPECT_EQ(count(with_submenu(99)), 1u); // out of range
  ContextMenuExtra<Msg> no_pick = with_submenu(4);
  no_pick.on_pick_sub = nullptr;
  EXPECT_EQ(count(no_pick), 1u);
  ContextMenuExtra<Msg> closed = with_submenu(4);
  closed.submenu_open = false;
  EXPECT_EQ(count(closed), 1u);
}

TEST(ContextMenu, RowLookByState) {
  const ContextMenuPalette p = palette();
  // Returns the row's fill, its hover fill, the fill of the node right after the row, and the
  // label's text colour.
  auto colours = [&](Index highlighted, const std::string& label) {
    const LaidOut lo(context_menu_view_ex(spec(100, 50, highlighted), {}), 1120, 720);
    const auto r = *lo.with_label(label);
    const auto& n = lo.node(r);
    const auto& marker = lo.node(r + 1);
    const auto text = *lo.with_text(label);
    return std::tuple{n.fill, n.hover_fill, marker.fill, lo.node(text).text->color};
  };
  EXPECT_EQ(colours(0, "Cortar"),
            (std::tuple{std::optional{p.row_selected}, std::optional{p.row_hover},
                        std::optional{p.accent}, p.text_selected}));
  // A text colour that would not read on the row hover keeps the lit row's fill under the
  // pointer.
  {
    auto dim = spec(100, 50, 0);
    // Near-black like row_hover, so this text colour would not read there.
    dim.palette.text_selected = Color::rgba8(4, 0, 0);
    const LaidOut lo(context_menu_view_ex(std::move(dim), {}), 1120, 720);
    EXPECT_EQ(lo.node(*lo.with_label("Cortar")).hover_fill, p.row_selected);
  }
  EXPECT_EQ(colours(kNone, "Cortar"),
            (std::tuple{std::optional<Color>{}, std::optional{p.row_hover}, std::optional<Color>{},
                        p.label_text}));
  // A highlighted disabled row: no background, no marker, the disabled colour.
  EXPECT_EQ(colours(2, "Copiar"), (std::tuple{std::optional<Color>{}, std::optional<Color>{},
                                              std::optional<Color>{}, p.disabled_text}));
  // A highlighted separator highlights nothing.
  const LaidOut sep(context_menu_view_ex(spec(100, 50, 1), {}), 1120, 720);
  EXPECT_FALSE(sep.find([&](const MountedNode& n) { return n.fill == p.row_selected; }));

  // Shortcut and submenu arrow at the end, at least 58 wide.
  const LaidOut lo(context_menu_view_ex(spec(100, 50, 3), {}), 1120, 720);
  const auto shortcut = *lo.with_text("Ctrl+V");
  EXPECT_EQ(lo.node(shortcut).text->color, p.text_selected);
  EXPECT_EQ(lo.node(shortcut).text->align, 2);
  EXPECT_GE(lo.rect(shortcut).w, 58);
  // The right edge is 349, 19 px in from the panel's right side.
  EXPECT_EQ(lo.rect(shortcut).x + lo.rect(shortcut).w, 100 + 268 - 7 - 12);
  // The arrow belongs to Más, which is not highlighted, so it takes the label colour.
  EXPECT_EQ(lo.node(*lo.with_text("›")).text->color, p.label_text);

  ContextMenuItem destructive{.label = "Borrar", .destructive = true, .checked = true};
  EXPECT_EQ(row_colors(destructive, false, p).label, p.destructive_text);
  EXPECT_EQ(row_colors(destructive, true, p).shortcut, p.shortcut_text);
  // Checked and not highlighted: the accent reads on the test fills, so checked_icon is the
  // accent.
  EXPECT_EQ(row_colors(destructive, false, p).icon, p.accent);
  destructive.checked = std::nullopt;
  EXPECT_EQ(row_colors(destructive, false, p).icon, p.icon_color);
  // Highlighted rows take lit_icon, which is the accent with this palette.
  EXPECT_EQ(row_colors(destructive, true, p).icon, p.accent);

  // An accent that would not read on the row's fills gives way to the row's text colour.
  ContextMenuPalette dim = p;
  // Also near-black, so the accent fails the reads_on checks in row_colors.
  dim.accent = Color::rgba8(20, 0, 0);
  const ContextMenuItem checked{.label = "Rejilla", .checked = true};
  EXPECT_EQ(row_colors(checked, false, dim).icon, dim.icon_color);
  EXPECT_EQ(row_colors(checked, true, dim).icon, dim.text_selected);
}

TEST(ContextMenu, IconSlot) {
  const ContextMenuPalette p = palette();
  auto slot = [&](ContextMenuItem item) {
    std::vector<tavok_compositor::View<Msg>> rows;
    // Renders one row alone in a 268 × 40 column, with no highlight and no callbacks.
    rows.push_back(item_view<Msg>(0, std::nullopt, item, false, nullptr, nullptr, p));
    return LaidOut(tavok_compositor::View<Msg>{}
                       .column()
                       .size(tavok_compositor::pt(268), tavok_compositor::pt(40))
                       .children(std::move(rows)),
                   300, 40);
  };
  // Checked with no glyph: the check icon in a 15 × 15 box, accent coloured.
  const LaidOut checked = slot({.label = "Rejilla", .checked = true});
  const auto icon = checked.find([](const MountedNode& n) { return bool(n.painter); });
  ASSERT_TRUE(icon);
  EXPECT_EQ(checked.rect(*icon).w, 15);
  EXPECT_EQ(checked.rect(*icon).h, 15);
  // The accent 255, 255, 10 written as channels from 0 to 1.
  EXPECT_NE(checked.paint_one(*icon).find("color(1 1 0.0392157 1)"), std::string::npos);
  // Unchecked hides the glyph; a glyph with no icon is drawn as text.
  const LaidOut unchecked = slot({.label = "Rejilla", .glyph = "✂", .checked = false});
  // checked set to false makes slot_glyph empty even though a glyph is given.
  EXPECT_FALSE(unchecked.find([](const MountedNode& n) { return bool(n.painter); }));
  const LaidOut text = slot({.label = "Rehacer", .glyph = "↪"});
  EXPECT_EQ(text.node(*text.with_text("↪")).text->size, 13);
  EXPECT_EQ(text.node(*text.with_text("↪")).text->color, p.icon_color);
  const LaidOut scissors = slot({.label = "Cortar", .glyph = "✂"});
  // The scissors glyph is drawn by a painter, unlike the arrow glyph above.
  EXPECT_TRUE(scissors.find([](const MountedNode& n) { return bool(n.painter); }));
  // Label grows to the free width: 268 - 22 padding - 3 marker - 24 slot - 2 gaps of 10.
  EXPECT_EQ(text.rect(*text.with_text("Rehacer")).w, 268 - 22 - 3 - 24 - 20);
}

TEST(ContextMenu, TitleFadeAndSlide) {
  auto s = spec(100, 50);
  s.title = "Simulación";
  // kNone at progress 0 opens no submenu panel but still gives alpha 0 and the 8 px slide, hence y
  // 58.
  const LaidOut lo(context_menu_view_ex(std::move(s), with_submenu(kNone, 0)), 1120, 720);
  // The title is shown uppercased through upper_case.
  const auto title = lo.with_text("SIMULACIÓN");
  ASSERT_TRUE(title);
  EXPECT_EQ(lo.node(*title).text->size, 9.5f);
  EXPECT_EQ(lo.node(*title).text->color, palette().title_text);
  EXPECT_EQ(lo.node(0).alpha, 0.0f);
  EXPECT_EQ(lo.rect(panels(lo)[0]).y, 58);
  // 177 is the 137 px of rows plus 40 for title and padding.
  EXPECT_EQ(lo.rect(panels(lo)[0]).h, 4 * 32 + 9 + 40);
  // The first row starts below the 26 px title.
  EXPECT_EQ(lo.rect(*lo.with_label("Cortar")).y, 58 + 7 + 26);
  // A progress past 1 still gives full alpha.
  const LaidOut over(context_menu_view_ex(spec(100, 50), with_submenu(kNone, 3)), 1120, 720);
  EXPECT_EQ(over.node(0).alpha, 1.0f);
}

TEST(ContextMenu, TypeAheadAndEdges) {
  std::vector<ContextMenuItem> rows{row("alfa"), row("Beta"), separator(), row("bravo"),
                                    row("Éter"), row(""),     row("barco")};
  rows[6].enabled = false;
  // With no current row the scan starts at row 1, and 'B' folds to 'b' and matches Beta.
  EXPECT_EQ(type_ahead(rows, kNone, U'B'), 1u);
  EXPECT_EQ(type_ahead(rows, 1, U'b'), 3u);
  EXPECT_EQ(type_ahead(rows, 3, U'b'), 1u);     // wraps, skipping the disabled row
  EXPECT_EQ(type_ahead(rows, kNone, U'a'), 0u); // reached last with no current row
  EXPECT_EQ(type_ahead(rows, kNone, U'É'), 4u);
  EXPECT_EQ(type_ahead(rows, kNone, U'é'), kNone); // non-ASCII letters as they are
  EXPECT_EQ(type_ahead(rows, kNone, U'z'), kNone);
  EXPECT_EQ(type_ahead({}, kNone, U'a'), kNone);

  EXPECT_EQ(edge_active(rows, false), 0u);
  // Row 5 has an empty label but is pickable, so it is the last edge; the disabled row 6 is
  // skipped.
  EXPECT_EQ(edge_active(rows, true), 5u);
  // A separator, a disabled row and a separator leave no edge in either direction.
  std::vector<ContextMenuItem> dead{separator(), row("x"), separator()};
  dead[1].enabled = false;
  EXPECT_EQ(edge_active(dead, false), kNone);
  EXPECT_EQ(edge_active(dead, true), kNone);
}

} // namespace
} // namespace tavok_widget_context_menu
