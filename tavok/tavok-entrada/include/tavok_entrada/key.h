// The toolkit's keyboard vocabulary: the logical key, its named keys, the modifier state and
// the key event that views, widgets, the editor and the application's key hook receive.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace tavok_entrada {

// The numbers are the declaration order; key maps match on them.
enum class NamedKey : std::uint8_t {
  Enter,
  Escape,
  Backspace,
  Tab,
  Space,
  Delete,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Left,
  Right,
  Shift,
  Control,
  Alt,
  Meta,
  CapsLock,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

const char* name_of(NamedKey key); // "Enter", "Escape", …, "F12"

// A key outside the named set, one the platform cannot identify, or a dead key.
struct Unidentified {
  friend bool operator==(const Unidentified&, const Unidentified&) = default;
};

// The logical key: a named key, the text of a character key (not always one character), or
// an unidentified key.
using Key = std::variant<NamedKey, std::string, Unidentified>;

inline bool is_named(const Key& key, NamedKey which) {
  const auto* n = std::get_if<NamedKey>(&key);
  return n != nullptr && *n == which;
}

// Four flags, not a mask. `meta` is the platform's logo key.
struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// "Modifiers { shift: false, ctrl: true, alt: false, meta: false }"
std::ostream& operator<<(std::ostream& out, const Modifiers& m);

enum class KeyState : std::uint8_t { Pressed, Released };

struct KeyEvent {
  Key key = Unidentified{};
  // The text the key produces; absent for keys that produce none (arrows) and for modifier
  // combinations that produce none.
  std::optional<std::string> text;
  Modifiers modifiers;
  KeyState state = KeyState::Pressed;
  bool repeat = false; // an auto-repeat press, from the platform or the runtime
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

} // namespace tavok_entrada
