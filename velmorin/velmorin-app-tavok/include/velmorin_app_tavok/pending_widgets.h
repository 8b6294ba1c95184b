#pragma once
// Stand-ins for the widget records the model holds until their libraries exist: the
// single-line text field (`TextInputState`, `TextInputEvent`) and the notification card
// (`Toast`, `ToastKind`). Each keeps the fields and operations the application calls, with
// the least behaviour behind them; replace this header with the widgets' own when they land.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavok_entrada/key.h"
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

// The edit menu's actions: 0 undo, 1 redo, 2 cut, 3 copy, 4 paste, 6 select all; 7 is none.
inline constexpr std::uint8_t kEditActionNone = 7;
inline constexpr std::size_t kEditMenuItems = 6;
// The action of the edit menu's row `index`, or none.
[[nodiscard]] std::uint8_t edit_menu_action_at(std::size_t index);
// Applies an edit action to the field; true when the text changed.
bool apply_edit_action(TextInputState& field, std::uint8_t action,
                       tavok_widget_text_editor_core::Clipboard& clipboard);

enum class ToastKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

// One notification. The owner decides when it goes; `expires_at` is creation + time to live.
struct Toast {
  std::uint64_t id = 0;
  ToastKind kind = ToastKind::Info;
  std::string title;
  std::string text;
  std::chrono::steady_clock::time_point expires_at;

  [[nodiscard]] static Toast info(std::uint64_t id, std::string text,
                                  std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Info, std::move(text), ttl);
  }
  [[nodiscard]] static Toast success(std::uint64_t id, std::string text,
                                     std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Success, std::move(text), ttl);
  }
  [[nodiscard]] static Toast error(std::uint64_t id, std::string text,
                                   std::chrono::nanoseconds ttl) {
    return make(id, ToastKind::Error, std::move(text), ttl);
  }

private:
  static Toast make(std::uint64_t id, ToastKind kind, std::string text,
                    std::chrono::nanoseconds ttl) {
    return {id, kind, {}, std::move(text), std::chrono::steady_clock::now() + ttl};
  }
};

} // namespace velmorin_app_tavok
