#pragma once
// Stand-ins for the widget records the model holds until their libraries exist: the
// single-line text field (`TextInputState`, `TextInputEvent`) and the edit menu's actions.
// Each keeps the fields and operations the application calls, with the least behaviour
// behind them; replace this header with the widgets' own when they land.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavok_entrada/key.h"
#include "tavok_widget_context_menu/context_menu.h"
#include "tavok_widget_text_editor_core/clipboard.h"

namespace velmorin_app_tavok {

// A pointer or key event for the text field.
namespace text_input_event {
struct Key {
  tavok_entrada::KeyEvent key;
};
struct Click {
  float x = 0; // relative to the field's outer box
};
struct Drag {
  float x = 0;  // press point, the same for every event of one drag
  float dx = 0; // movement since the previous drag event
};
struct DragEnd {};
struct RightClick {
  float x = 0, y = 0; // window coordinates
};
} // namespace text_input_event
using TextInputEvent =
    std::variant<text_input_event::Key, text_input_event::Click, text_input_event::Drag,
                 text_input_event::DragEnd, text_input_event::RightClick>;

// A single-line text field: the text and a caret at its end. Typing appends, Backspace
// removes the last character, Ctrl+V pastes; pointer events change nothing.
class TextInputState {
public:
  [[nodiscard]] const std::string& text() const { return m_text; }
  [[nodiscard]] bool is_empty() const { return m_text.empty(); }
  void set_text(std::string text) { m_text = std::move(text); }
  // Applies the event; true when the text changed.
  bool handle(const TextInputEvent& event, tavok_widget_text_editor_core::Clipboard& clipboard);

private:
  std::string m_text;
};

// The edit menu's actions: 0 undo, 1 redo, 2 cut, 3 copy, 4 paste, 5 delete, 6 select all;
// 7 is none.
inline constexpr std::uint8_t kEditActionNone = 7;
inline constexpr std::size_t kEditMenuEntries = 9;

// What the edit menu offers for a field.
struct EditFlags {
  bool has_selection = false;
  bool can_undo = false;
  bool can_redo = false;
  bool can_paste = true;
  bool has_text = false;
  bool masked = false;

  [[nodiscard]] static EditFlags from_field(const TextInputState& field, bool masked) {
    return {false, false, false, true, !field.is_empty(), masked};
  }
};

// The nine rows (two of them separators) for the flags.
[[nodiscard]] std::vector<tavok_widget_context_menu::ContextMenuItem>
edit_menu_items(const EditFlags& flags);
// The action of row `index`; none for a separator, a disabled row or an index past the end.
[[nodiscard]] std::uint8_t edit_menu_action_at(const EditFlags& flags, std::size_t index);
// The next enabled row from `current` (kNone: before the first, or after the last for a
// negative step), wrapping; kNone when none is enabled.
[[nodiscard]] std::size_t edit_menu_step(const EditFlags& flags, std::size_t current,
                                         std::int32_t d);
// Applies an edit action to the field; true when the text changed.
bool apply_edit_action(TextInputState& field, std::uint8_t action,
                       tavok_widget_text_editor_core::Clipboard& clipboard);

} // namespace velmorin_app_tavok
