// The menus, the overlay above the window (toasts, the hint) and the window around the map:
// its size, the side panel's tabs and the configuration.
#include <algorithm>
#include <chrono>
#include <thread>

#include "handlers.h"
#include "nurel_config_tavok/nurel_config_tavok.h"
#include "solvu_localize/localize.h"
#include "tavok_compositor/render/montaje.h"
#include "tavok_motion/animate.h"
#include "tavok_text/draw.h"
#include "tavok_theme/motion.h"
#include "tavok_widget_edit_menu/edit_menu.h"
#include "tavok_widget_menubar/menubar.h"

namespace velmorin_app_tavok {

namespace {

constexpr auto kMenuOpening = std::chrono::milliseconds(80);

// Sets the tween to run from 0 to 1 over 80 ms with a cubic ease-out. animate is given the same 80
// ms and a factory for Noop, a message whose handler changes nothing.
void start_opening(tavok_motion::Tween<float>& tween, const Handle& handle) {
  tween.start = std::chrono::steady_clock::now();
  tween.duration = kMenuOpening;
  tween.easing = [](float x) { return tavok_theme::motion::ease_out_cubic(x); };
  tween.from = 0.0f;
  tween.to = 1.0f;
  tavok_motion::animate(handle, kMenuOpening, [] { return Msg{Msg::Noop{}}; });
}

// Only an outcome of 0 copies the editor's text back into the selected concept's id, the same
// write RenameKey makes after a key the field handled.
void apply_edit_menu_action(Model& model, std::uint8_t action) {
  if (!model.renaming)
    return;
  // Actions outside the menu's six (a stale or forged byte) do nothing.
  if (action > static_cast<std::uint8_t>(tavok_widget_edit_menu::EditAction::SelectAll))
    return;
  const auto outcome = tavok_widget_edit_menu::apply(
      model.id_input.editor, static_cast<tavok_widget_edit_menu::EditAction>(action),
      model.clipboard);
  if (outcome == 0)
    if (auto* c = model.selected_concept())
      c->id = model.id_input.text();
}

} // namespace

// The job sleeps four seconds on its own thread and then posts ToastExpire with this id. Toasts
// are removed by id rather than by position, so toasts that expire out of order do not disturb
// each other.
void push_toast(Model& model, const Handle& handle, Toast toast) {
  const std::uint64_t id = toast.id;
  model.toasts.push_back(std::move(toast));
  handle.spawn([id]() {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    return Msg{Msg::ToastExpire{id}};
  });
}

namespace handlers {

// Gives none when no menu is open; otherwise it asks the menubar which command sits under the
// current highlight of the open menu.
std::optional<std::string> menu_command_at_highlight(const Model& model) {
  if (!model.open_menu)
    return std::nullopt;
  return tavok_widget_menubar::menubar_command_at(app_menu(model), *model.open_menu,
                                                  model.menu_highlight);
}

// msg.menu may be empty, which closes the menubar. Either way the highlight and any edit menu are
// cleared, and the opening animation starts only when a menu is actually open.
void apply(Model& model, Msg::MenuOpen& msg, const Handle& handle) {
  model.open_menu = msg.menu;
  model.menu_highlight = kNoIndex;
  model.edit_menu_at.reset();
  if (model.open_menu)
    start_opening(model.menu_anim, handle);
}

void apply(Model& model, Msg::MenuNav& msg, const Handle&) {
  if (!model.open_menu)
    return;
  model.menu_highlight = tavok_widget_menubar::menubar_nav(app_menu(model), *model.open_menu,
                                                           model.menu_highlight, msg.d);
}

void apply(Model&, Msg::Noop&, const Handle&) {}

void apply(Model& model, Msg::EditMenuStep& msg, const Handle&) {
  // kNoIndex is passed to the step function as -1, and any negative answer comes back as kNoIndex,
  // so "nothing highlighted" survives the round trip.
  const int current =
      model.edit_highlight == kNoIndex ? -1 : static_cast<int>(model.edit_highlight);
  const int next = tavok_widget_edit_menu::edit_menu_step(name_field_flags(model), current, msg.d);
  model.edit_highlight = next < 0 ? kNoIndex : static_cast<std::size_t>(next);
}

void apply(Model& model, Msg::EditMenuActivate&, const Handle&) {
  const auto action =
      tavok_widget_edit_menu::edit_menu_action_at(name_field_flags(model), model.edit_highlight);
  if (!action)
    return;
  // The edit menu closes before the action runs, even when the action itself turns out to do
  // nothing.
  model.edit_menu_at.reset();
  apply_edit_menu_action(model, static_cast<std::uint8_t>(*action));
}

// Only the name field has an edit menu, so outside a rename this does nothing. Opening it closes
// the menubar, so at most one of the two is open.
void apply(Model& model, Msg::OpenEditMenu& msg, const Handle& handle) {
  if (!model.renaming)
    return;
  model.edit_menu_at = std::pair{msg.x, msg.y};
  model.edit_highlight = kNoIndex;
  model.open_menu.reset();
  start_opening(model.edit_menu_anim, handle);
}

void apply(Model& model, Msg::EditMenuAction& msg, const Handle&) {
  model.edit_menu_at.reset();
  apply_edit_menu_action(model, msg.action);
}

void apply(Model& model, Msg::CloseMenus&, const Handle&) {
  model.open_menu.reset();
  model.menu_highlight = kNoIndex;
  model.edit_menu_at.reset();
  model.edit_highlight = kNoIndex;
}

void apply(Model& model, Msg::ToastExpire& msg, const Handle&) {
  // An id that is already gone, such as a toast that was dismissed earlier, matches nothing and
  // changes nothing.
  std::erase_if(model.toasts, [&](const Toast& t) { return t.id == msg.id; });
}

void apply(Model& model, Msg::DismissHint&, const Handle&) {
  model.hint_dismissed = true;
}

void apply(Model& model, Msg::ShowHint&, const Handle&) {
  model.hint_dismissed = false;
}

void apply(Model& model, Msg::WindowResized& msg, const Handle&) {
  model.window_w = msg.w;
  model.window_h = msg.h;
}

void apply(Model& model, Msg::SelectTab& msg, const Handle&) {
  model.panel_tab = msg.tab;
  // Each tab starts at its top. An offset carried over from another tab's content could point past
  // the end of this one.
  model.panel_scroll = 0.0f;
}

void apply(Model& model, Msg::ScrollPanel& msg, const Handle&) {
  // The end of the content as last painted; the tab's fixed limit until the panel is painted.
  const float view = model.panel_height.px();
  const float content = model.panel_content_height.px();
  const float end = view > 0.0f && content > 0.0f ? std::max(content - view, 0.0f)
                                                  : panel_scroll_limit(model.panel_tab);
  // An offset left beyond a content that has since shrunk scrolls from the end.
  const float v = std::min(model.panel_scroll, end) + 28.0f * msg.d;
  model.panel_scroll = clamp_or(v, 0.0f, end, 0.0f);
}

// Mounts and lays out the whole view off screen at the window's size to find the first text-input
// node, which is the name field. It then scrolls the panel just far enough to show the field with
// a 14 px margin above and below.
void reveal_name_field(Model& model) {
  if (!model.renaming)
    return;
  namespace montaje = tavok_compositor::render::montaje;
  tavok_compositor::LayoutTree tree;
  const auto mounted = montaje::mount(tree, Velmorin::view(model));
  const auto layout = tree.compute_with_measure_reciclando(
      mounted.root, model.window_w, model.window_h,
      montaje::LeafMeasure{tavok_text::measure_ts(), mounted}, std::nullopt);
  if (!layout)
    return;
  const auto& nodes = mounted.nodes;
  const auto field = std::find_if(nodes.begin(), nodes.end(), [](const auto& n) {
    return n.semantics && n.semantics->role == tavok_compositor::role::kTextInput;
  });
  if (field == nodes.end())
    return;
  const auto at = static_cast<std::size_t>(field - nodes.begin());
  // The panel is the field's innermost clipping ancestor; the scrolled column its child
  // that holds the field.
  std::optional<std::size_t> panel, column;
  // Nodes are stored in pre-order, with subtree_end as the exclusive end of each node's subtree.
  // Walking back from the field, the first node whose subtree reaches past it and that clips its
  // children is the innermost clipping ancestor.
  for (std::size_t k = at; k-- > 0;)
    if (nodes[k].subtree_end > at && nodes[k].clip_children) {
      panel = k;
      break;
    }
  if (!panel)
    return;
  // This hops from one child of the panel to the next by jumping to subtree_end, and keeps the
  // child whose subtree contains the field.
  for (std::size_t k = *panel + 1; k < at; k = nodes[k].subtree_end)
    if (nodes[k].subtree_end > at)
      column = k;
  if (!column)
    return;
  const auto f = layout->get(field->node_id);
  const auto p = layout->get(nodes[*panel].node_id);
  const auto c = layout->get(nodes[*column].node_id);
  if (!f || !p || !c)
    return;
  // Offsets within the column: where the panel shows it from, and the field with a margin.
  constexpr float kMargin = 14.0f;
  // Example: the panel shows the column from 0 with a height of 300, and the field sits at 500
  // with a height of 24. Then bottom = 538 > 300, so scroll becomes 238, and top = 486 is not
  // above it, so scroll stays at 238.
  const float shown = p->y - c->y;
  const float top = f->y - c->y - kMargin;
  const float bottom = f->y + f->h - c->y + kMargin;
  float scroll = shown;
  if (bottom > scroll + p->h)
    scroll = bottom - p->h;
  if (top < scroll)
    scroll = top;
  if (scroll == shown)
    return;
  // Limited to the column's height minus the panel's height, so the panel can never show past the
  // end of its content.
  model.panel_scroll = clamp_or(scroll, 0.0f, std::max(c->h - p->h, 0.0f), model.panel_scroll);
}

void apply(Model& model, Msg::ConfigChanged& msg, const Handle&) {
  // The current theme is handed in alongside the new config when building the theme.
  model.theme = nurel_config_tavok::theme_from_nurel(msg.config, model.theme);
  solvu_localize::set_configured_locale(msg.config.lang);
}

} // namespace handlers
} // namespace velmorin_app_tavok
