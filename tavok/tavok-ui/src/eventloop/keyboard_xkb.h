// Key events from the key itself: the platform's scancode and modifier state go through an
// xkbcommon keymap, which gives the keysym (the logical key) and the text the key produces.
#pragma once

#include "eventloop/platform.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavok_ui::eventloop {

// Modifier state in the keymap's terms.
struct ModifierState {
  bool shift = false;
  bool ctrl = false;
  bool caps = false;
  bool num = false;
  bool altgr = false; // the third shift level
};

class XkbKeyboard {
public:
  // The keyboard names (rules, model, layout, variant, options) a keymap is compiled from.
  struct Names {
    std::string rules, model, layout, variant, options;
  };
  // A keymap from these names; empty names take the environment's (XKB_DEFAULT_*), else the
  // library's defaults. Absent when no keymap can be compiled.
  static std::optional<XkbKeyboard> create(const Names& names = {});
  ~XkbKeyboard();
  XkbKeyboard(XkbKeyboard&&) noexcept;
  XkbKeyboard& operator=(XkbKeyboard&&) noexcept;

  // `evdev` is the kernel key code. The logical key ignores Ctrl; the text is absent while
  // Ctrl is held, for keys that produce none, and for control characters other than the
  // editing ones (Enter, Tab, Backspace, Escape, Delete).
  PlatformKey translate(std::uint32_t evdev, ModifierState mods, bool pressed, bool repeat) const;

private:
  struct Impl;
  explicit XkbKeyboard(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

// The X server's keyboard names (the root window's _XKB_RULES_NAMES), when the windowing
// layer runs on X11 and the property is readable.
std::optional<XkbKeyboard::Names> x_server_names();

// The logical key of a keysym: a W3C key name, the character text, a dead key or unidentified.
LogicalKey keysym_logic(std::uint32_t keysym);

// The kernel key code of a USB HID keyboard usage (SDL's scancodes are those usages); 0 when
// the usage has no key code.
std::uint32_t evdev_from_hid(std::uint32_t usage);

} // namespace tavok_ui::eventloop
