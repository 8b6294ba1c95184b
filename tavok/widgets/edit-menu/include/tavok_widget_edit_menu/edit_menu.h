#pragma once
// The edit menu of a text field: undo, redo, cut, copy, paste, delete and select all. Which
// entries are enabled comes from the field's editor; an action is performed by replaying the
// key the editor's own key map binds to it. The menu holds no state: every operation takes
// the current flags.

#include <tavok_compositor/view.h>
#include <tavok_entrada/key.h>
#include <tavok_theme/theme.h>
#include <tavok_widget_context_menu/context_menu.h>
#include <tavok_widget_menubar/menubar.h>
#include <tavok_widget_text_editor/state.h>
#include <tavok_widget_text_editor_core/clipboard.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavok_widget_edit_menu {

enum class EditAction : std::uint8_t {
  Undo = 0,
  Redo = 1,
  Cut = 2,
  Copy = 3,
  Paste = 4,
  Delete = 5,
  SelectAll = 6,
};
// Where an action is optional, 7 stands for none.
inline constexpr std::uint8_t kNoAction = 7;

struct EditFlags {
  bool has_selection = false;
  bool can_undo = false;
  bool can_redo = false;
  bool can_paste = false;
  bool has_text = false;
  bool masked = false; // cut and copy are not offered for hidden text
  friend bool operator==(const EditFlags&, const EditFlags&) = default;

  [[nodiscard]] static EditFlags from_editor(const tavok_widget_text_editor::EditorState& editor,
                                             bool masked);
  [[nodiscard]] static EditFlags
  from_editor_with_paste(const tavok_widget_text_editor::EditorState& editor, bool masked,
                         bool can_paste);
};

inline constexpr std::size_t kEntries = 9;

struct Entries {
  std::vector<tavok_widget_context_menu::ContextMenuItem> items;
  // One per index; the separators hold SelectAll, never reported.
  std::array<EditAction, kEntries> actions;
};

[[nodiscard]] Entries entries(const EditFlags& flags);
[[nodiscard]] std::vector<tavok_widget_context_menu::ContextMenuItem>
edit_menu_items(const EditFlags& flags);
// The next enabled entry from `current` (-1: none) in `direction`; -1 when none is enabled.
[[nodiscard]] int edit_menu_step(const EditFlags& flags, int current, int direction);
// The action of an enabled entry, or none (past the end, a separator or disabled).
[[nodiscard]] std::optional<EditAction> edit_menu_action_at(const EditFlags& flags,
                                                            std::size_t index);
// Performs the action; the editor's result code (0 edited, 1 handled, 2 not handled).
std::uint8_t apply(tavok_widget_text_editor::EditorState& editor, EditAction action,
                   tavok_widget_text_editor_core::Clipboard& clipboard);
// The key event of a character pressed with Ctrl.
[[nodiscard]] tavok_entrada::KeyEvent ctrl_char(char32_t c);

// The menu as a context menu; `make` turns an action into the caller's message.
template <class Msg, class F>
[[nodiscard]] tavok_widget_context_menu::ContextMenuSpec<Msg>
edit_context_menu(float anchor_x, float anchor_y, float window_w, float window_h,
                  const tavok_theme::Theme& theme, const EditFlags& flags, Msg close_msg, F make) {
  Entries e = entries(flags);
  const auto actions = std::make_shared<const std::array<EditAction, kEntries>>(e.actions);
  auto pick = std::make_shared<const std::function<Msg(tavok_widget_context_menu::Index)>>(
      [actions, make = std::move(make)](tavok_widget_context_menu::Index i) -> Msg {
        return make(i < actions->size() ? (*actions)[i] : EditAction::SelectAll);
      });
  return tavok_widget_context_menu::ContextMenuSpec<Msg>{
      .items = std::move(e.items),
      .title = std::string("Edición"),
      .close_msg = std::move(close_msg),
      .on_pick = std::move(pick),
      .anchor_x = anchor_x,
      .anchor_y = anchor_y,
      .window_w = window_w,
      .window_h = window_h,
      .highlighted = tavok_widget_context_menu::kNone,
      .palette = tavok_widget_menubar::dropdown_palette(theme)};
}

} // namespace tavok_widget_edit_menu
