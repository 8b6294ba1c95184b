// The overlay above the window: the open menubar menu or the name field's edit menu.
#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {

namespace cm = tavok_widget_context_menu;

// Packs what the menubar widget needs. A closed menubar is passed as the widget's kNone sentinel,
// and the open callback turns kNone back into an empty MenuOpen, so the widget closes menus with
// the same message it opens them with. A chosen item comes back as MenuCommand carrying its action
// id.
tavok_widget_menubar::MenuBarSpec<Msg> menubar_spec(const app_bus::AppMenu& menu,
                                                    std::optional<std::size_t> open,
                                                    const tavok_theme::Theme& theme,
                                                    float window_w, float window_h) {
  return tavok_widget_menubar::MenuBarSpec<Msg>{
      open.value_or(cm::kNone),
      menu,
      theme,
      std::make_shared<const std::function<Msg(cm::Index)>>([](cm::Index i) {
        return Msg{Msg::MenuOpen{i == cm::kNone ? std::nullopt : std::optional<std::size_t>(i)}};
      }),
      std::make_shared<const std::function<Msg(const std::string&)>>(
          [](const std::string& id) { return Msg{Msg::MenuCommand{id}}; }),
      window_w,
      window_h,
      kMenuBarHeight};
}

// An open edit context menu takes the overlay, and then the menubar is not built at all; otherwise
// the menubar overlay is returned. The edit action's enum value is cast to the byte that
// EditMenuAction carries, and the keyboard highlight is set on the spec after it is built.
std::optional<View> Velmorin::view_overlay(const Model& model) {
  const tavok_theme::Theme theme = model.theme;
  // Menus stay inside the window as it is now, not as it started.
  const float w = model.window_w;
  const float h = model.window_h;
  if (model.edit_menu_at) {
    auto spec = tavok_widget_edit_menu::edit_context_menu<Msg>(
        model.edit_menu_at->first, model.edit_menu_at->second, w, h, theme,
        name_field_flags(model), Msg{Msg::CloseMenus{}},
        [](tavok_widget_edit_menu::EditAction a) {
          return Msg{Msg::EditMenuAction{static_cast<std::uint8_t>(a)}};
        });
    spec.highlighted = model.edit_highlight;
    cm::ContextMenuExtra<Msg> extra;
    extra.progress = tween_progress(model.edit_menu_anim);
    return cm::context_menu_view_ex(std::move(spec), std::move(extra));
  }
  const auto menu = app_menu(model);
  const auto spec = menubar_spec(menu, model.open_menu, theme, w, h);
  return tavok_widget_menubar::menubar_overlay_core(spec, model.menu_highlight,
                                                    tween_progress(model.menu_anim));
}

} // namespace velmorin_app_tavok
