// The window: menubar titles, status bar, hint bar, the world and the side panel, and the
// toasts over them.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "solvu_localize/localize.h"
#include "tavok_widget_toast/toast.h"
#include "velmorin_app_tavok/pane_3d.h"
#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/views.h"
#include "velmorin_canvas_tavok/canvas_view.h"

namespace velmorin_app_tavok {

using solvu_localize::t;
using tavok_compositor::AlignContent;
using tavok_compositor::AlignItems;
using tavok_compositor::pct;
using tavok_compositor::pt;

View status_bar(const Model& model, const tavok_theme::Theme& theme) {
  const std::string sep = "  \xc2\xb7  ";
  // The grid label, the live world's lemming count, the epoch and the tick, each pair parted by
  // sep. The count reads model.sim.world, while the side panel's stats in view read
  // displayed_world.
  const std::string line =
      grid_label() + sep + "pob " + std::to_string(model.sim.world.lemmings.size()) + sep +
      "epoch " + std::to_string(model.sim.epoch) + sep + "tick " + std::to_string(model.sim.ticks);
  std::vector<View> kids;
  kids.push_back(growing_label(line, 12, theme.fg_text));
  // A fixed 120 pt cell that never grows, so the growing line takes the rest of the row and
  // SpaceBetween pushes the two apart.
  kids.push_back(View{}
                     .size(pt(120), pct(100))
                     .flex_grow(0)
                     // A rewound view is frozen on an old tick even while the clock is on.
                     .text_aligned(t(model.world_runs() ? "velmorin-status-running"
                                                        : "velmorin-status-paused"),
                                   12, accent_ink(theme), 2));
  return View{}
      .row()
      .size(pct(100), pt(kStatusBarHeight))
      .padding(0, 14, 0, 14)
      .align_items(AlignItems::Center)
      .justify_content(AlignContent::SpaceBetween)
      .fill(theme.bg_panel)
      .children(std::move(kids));
}

// Returns the hint row: a label that grows and shrinks, then a 28 pt box holding a close button
// that sends Msg::DismissHint.
View onboarding_bar(const tavok_theme::Theme& theme) {
  std::vector<View> close;
  // The 28 px box leaves the standard 10 px side padding no room for the glyph, and the
  // standard 30 px height no room in the row.
  auto style = tavok_widget_button::standard_style();
  style.padding.left = style.padding.right = tavok_compositor::pt(0);
  // The button fills the 28 px box's full height, which is the row's height.
  style.size.height = pct(100);
  close.push_back(tavok_widget_button::button_styled<Msg>(
      "\xe2\x9c\x95", style, 1, panel_button_palette(theme), Msg::DismissHint{}));
  std::vector<View> kids;
  // One line however narrow the window; what does not fit ends in "…" inside the hint's own
  // box, so the close button never covers a cut word.
  kids.push_back(
      growing_label(t("velmorin-map-hint"), 11.5f, accent_ink(theme)).text_max_lines(1, true));
  // flex_shrink(0) keeps the close box at 28 pt, so only the hint gives up width when the window
  // narrows.
  kids.push_back(View{}.size(pt(28), pct(100)).flex_shrink(0).children(std::move(close)));
  // The button's shadow is cut at the row's edge rather than drawn over the panel below.
  return View{}
      .row()
      .size(pct(100), pt(kHintBarHeight))
      .padding(0, 6, 0, 14)
      .align_items(AlignItems::Center)
      .fill(theme.bg_panel)
      .clip_children()
      .children(std::move(kids));
}

// The zero basis with grow and shrink 1 gives the pane whatever width its row leaves. Zero
// minimums let it shrink below the canvas content, and clipping keeps the drawing inside the pane.
View canvas_pane(std::shared_ptr<const velmorin_render_plan::RenderPlan> plan,
                 std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> picture, float pan_x,
                 float pan_y, float zoom) {
  std::vector<View> kids;
  kids.push_back(velmorin_canvas_tavok::canvas_view_arc<Msg>(
      std::move(plan), std::move(picture), kCanvasBackground, pan_x, pan_y, zoom));
  return View{}
      .width(tavok_compositor::Dimension::auto_())
      .height(pct(100))
      .flex_basis(pt(0))
      .flex_grow(1)
      .flex_shrink(1)
      .min_width(pt(0))
      .min_height(pt(0))
      .clip_children()
      .children(std::move(kids));
}

// Without a picture. zoom is left to the default its declaration gives it.
View canvas_pane(std::shared_ptr<const velmorin_render_plan::RenderPlan> plan, float pan_x,
                 float pan_y) {
  return canvas_pane(std::move(plan), nullptr, pan_x, pan_y);
}

// Must match the stacking in view: the menubar titles, then the status bar, then the hint bar
// unless dismissed, then the world row. Width and height are clamped at 0, so a window narrower
// than kSidePanelWidth gives a width of 0, not a negative one.
tavok_compositor::PaintRect map_pane_rect(const Model& model) {
  const float top =
      kMenuBarHeight + kStatusBarHeight + (model.hint_dismissed ? 0.0f : kHintBarHeight);
  return {0.0f, top, std::max(model.window_w - kSidePanelWidth, 0.0f),
          std::max(model.window_h - top, 0.0f)};
}

namespace {

// A full-window layer that keeps the toast stack in its bottom-right corner whatever the
// window's size.
View toast_layer(std::span<const Toast> toasts) {
  // One card height per toast, in order. place_stack from the origin gives the whole stack's
  // height, and the box adds kMargin on every side.
  std::vector<float> heights;
  for (const auto& toast : toasts)
    heights.push_back(tavok_widget_toast::card_height(toast));
  const auto at = tavok_widget_toast::place_stack(heights, 0, 0);
  const float w = tavok_widget_toast::kStackWidth + 2 * tavok_widget_toast::kMargin;
  const float h = at.height + 2 * tavok_widget_toast::kMargin;
  std::vector<View> stack;
  stack.push_back(tavok_widget_toast::toast_stack_view<Msg>(
      toasts, w, h, [](std::uint64_t id) { return Msg{Msg::ToastExpire{id}}; }));
  std::vector<View> box;
  box.push_back(View{}.size(pt(w), pt(h)).flex_shrink(0).children(std::move(stack)));
  // Absolute at zero insets, the layer covers the window. The column's FlexEnd on both axes puts
  // the box at the bottom and the right.
  return View{}
      .position(tavok_compositor::Position::Absolute)
      .inset(pt(0), pt(0), pt(0), pt(0))
      .size(pct(100), pct(100))
      .column()
      .justify_content(AlignContent::FlexEnd)
      .align_items(AlignItems::FlexEnd)
      .children(std::move(box));
}

} // namespace

View Velmorin::view(const Model& model) {
  // Inks are raised to the contrast they need on their fills before anything is built.
  const auto theme = readable_theme(model.theme);
  const auto stats = velmorin_core::WorldStats::from_world(model.sim.displayed_world());
  auto status = status_bar(model, theme);

  // The world pane is either the 3D view or the 2D canvas with its handlers. In both cases the
  // side panel follows it in the same row.
  View world = model.mode_3d ? canvas_pane_3d(model) : canvas_with_handlers(model);
  std::vector<View> content;
  content.push_back(std::move(world));
  content.push_back(side_panel(model, stats, model.psi_metrics, theme));
  auto row = View{}
                 .row()
                 .width(pct(100))
                 .height(tavok_compositor::Dimension::auto_())
                 .min_width(pt(0))
                 .min_height(pt(0))
                 .flex_grow(1)
                 .flex_shrink(1)
                 .children(std::move(content));

  const auto menu = app_menu(model);
  // The menubar spec gets the window size along with the open menu and the theme.
  const auto spec = menubar_spec(menu, model.open_menu, theme, model.window_w, model.window_h);
  std::vector<View> kids;
  kids.push_back(tavok_widget_menubar::titles_row(spec, false));
  kids.push_back(std::move(status));
  if (!model.hint_dismissed)
    kids.push_back(onboarding_bar(theme));
  kids.push_back(std::move(row));
  auto root = View{}
                  .column()
                  .size(pct(100), pct(100))
                  .fill(theme.bg_app)
                  .on_right_click_at([](float x, float y, float, float) -> std::optional<Msg> {
                    return Msg{Msg::OpenEditMenu{x, y}};
                  })
                  .children(std::move(kids));

  // Toasts past their expires_at are dropped here by the clock, so one still in the model before
  // its ToastExpire arrives is not drawn.
  const auto now = std::chrono::steady_clock::now();
  std::vector<Toast> alive;
  for (const auto& toast : model.toasts)
    if (toast.expires_at > now)
      alive.push_back(toast);
  // With no live toast the root is returned alone, without a wrapping layer.
  if (alive.empty())
    return root;
  std::vector<View> layers;
  layers.push_back(std::move(root));
  layers.push_back(toast_layer(alive));
  // The toast layer is absolute, so it lies over the root rather than beside it in the row.
  return View{}.row().size(pct(100), pct(100)).children(std::move(layers));
}

// Dropped files are ignored.
std::optional<Msg> Velmorin::on_file_drop(const Model&, std::filesystem::path) {
  return std::nullopt;
}

// Reports the new logical size as floats, for update to store.
std::optional<Msg> Velmorin::on_resize(const Model&, tavok_ui::LogicalSize size) {
  return Msg{Msg::WindowResized{static_cast<float>(size.width), static_cast<float>(size.height)}};
}

} // namespace velmorin_app_tavok
