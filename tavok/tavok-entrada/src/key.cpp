/*
 * Gives each named key its printable name and prints a modifier set in a debug form that lists all
 * four flags.
 */
#include "tavok_entrada/key.h"

namespace tavok_entrada {

const char* name_of(NamedKey key) {
  static constexpr const char* kNames[] = {
      "Enter",   "Escape", "Backspace", "Tab",      "Space", "Delete", "Insert", "Home",
      "End",     "PageUp", "PageDown",  "Up",       "Down",  "Left",   "Right",  "Shift",
      "Control", "Alt",    "Meta",      "CapsLock", "F1",    "F2",     "F3",     "F4",
      "F5",      "F6",     "F7",        "F8",       "F9",    "F10",    "F11",    "F12"};
  // The enumerator's value indexes the table, so the table must follow NamedKey's order; F12 is
  // 31, the last of the 32 entries.
  return kNames[static_cast<std::size_t>(key)];
}

std::ostream& operator<<(std::ostream& out, const Modifiers& m) {
  auto b = [](bool v) { return v ? "true" : "false"; };
  return out << "Modifiers { shift: " << b(m.shift) << ", ctrl: " << b(m.ctrl)
             << ", alt: " << b(m.alt) << ", meta: " << b(m.meta) << " }";
}

} // namespace tavok_entrada
