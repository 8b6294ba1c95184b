/*
 * Turns window-level logical keys into the application's key type, and scancodes into keysyms,
 * logical keys and text through an xkb keymap. Window keys from a fixed named set map to their
 * named key. Characters keep their text, and every other key becomes Unidentified. For hardware
 * keys, a HID usage is first converted to an evdev keycode with evdev_from_hid, then translated
 * with the active modifiers and the press and repeat flags. The last case reads the layout names
 * from a running X server and needs that display to be given in the environment.
 */
#include "eventloop/keys.h"

#include "../src/eventloop/keyboard_xkb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tavok_ui::eventloop {
namespace {

using tavok_entrada::Key;
using tavok_entrada::NamedKey;
using tavok_entrada::Unidentified;
using T = LogicalKey::Kind;

// Named keys outside the known set (Super, AltGraph, F13, NumLock), dead keys and unidentified
// keys all become Unidentified. Character keys keep their text, even non-ASCII text such as "ñ".
TEST(WindowKey, NamedSetCharactersAndTheRest) {
  struct Case {
    LogicalKey logical;
    Key expected;
  };
  const Case cases[] = {
      {{T::Named, "ArrowUp"}, NamedKey::Up},   {{T::Named, "Enter"}, NamedKey::Enter},
      {{T::Named, "Meta"}, NamedKey::Meta},    {{T::Named, "F12"}, NamedKey::F12},
      {{T::Named, "Super"}, Unidentified{}},   {{T::Named, "AltGraph"}, Unidentified{}},
      {{T::Named, "F13"}, Unidentified{}},     {{T::Named, "NumLock"}, Unidentified{}},
      {{T::Character, "ñ"}, std::string("ñ")}, {{T::Character, "R"}, std::string("R")},
      {{T::Dead, ""}, Unidentified{}},         {{T::Unidentified, ""}, Unidentified{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tecla_de_ventana(c.logical), c.expected) << c.logical.value;
}

// HID usages of the keys below.
constexpr std::uint32_t kA = 0x04, kEnter = 0x28, kLeft = 0x50, kSuperLeft = 0xE3, kKp1 = 0x59,
                        kF13 = 0x68, kSemicolon = 0x33, kBackspace = 0x2A;

// The helper throws instead of using an ASSERT, because gtest's fatal assertions need a void
// function. A missing keymap still fails any test that calls it.
XkbKeyboard keyboard_with(const char* layout) {
  auto t = XkbKeyboard::create({.layout = layout});
  if (!t)
    throw std::runtime_error("sin keymap");
  return std::move(*t);
}

TEST(XkbKeyboard, KeysymAndTextFromScancodeAndModifiers) {
  const XkbKeyboard us = keyboard_with("us");
  struct Case {
    const char* name;
    std::uint32_t usage;
    ModifierState mods;
    LogicalKey logical;
    std::optional<std::string> text;
  };
  // Ctrl keeps the character but removes its text, while Caps Lock and Shift both give "A". Enter
  // and Backspace produce the control text "\r" and "\b". Keypad 1 types "1" only with NumLock on
  // and is End without it.
  const Case cases[] = {
      {"a", kA, {}, {T::Character, "a"}, "a"},
      {"shift+a", kA, {.shift = true}, {T::Character, "A"}, "A"},
      {"caps a", kA, {.caps = true}, {T::Character, "A"}, "A"},
      {"ctrl+a", kA, {.ctrl = true}, {T::Character, "a"}, std::nullopt},
      {"enter", kEnter, {}, {T::Named, "Enter"}, "\r"},
      {"backspace", kBackspace, {}, {T::Named, "Backspace"}, "\b"},
      {"left", kLeft, {}, {T::Named, "ArrowLeft"}, std::nullopt},
      {"super", kSuperLeft, {}, {T::Named, "Super"}, std::nullopt},
      {"kp1 numlock", kKp1, {.num = true}, {T::Character, "1"}, "1"},
      {"kp1", kKp1, {}, {T::Named, "End"}, std::nullopt},
      // xkb's evdev keycodes put a vendor key where the thirteenth function key would be.
      {"f13", kF13, {}, {T::Unidentified, ""}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The third and fourth arguments are the pressed and repeat flags, as the Spanish case below
    // shows by passing false and true.
    const auto t = us.translate(evdev_from_hid(c.usage), c.mods, true, false);
    EXPECT_EQ(t.logical, c.logical) << c.name << ": " << t.logical.value;
    EXPECT_EQ(t.text, c.text) << c.name;
  }
  // On the Spanish layout, the key at the US semicolon's place types "ñ". The released and
  // repeating flags come back unchanged.
  const auto es = keyboard_with("es").translate(evdev_from_hid(kSemicolon), {}, false, true);
  EXPECT_EQ(es.logical, (LogicalKey{T::Character, "ñ"}));
  EXPECT_EQ(es.text, "ñ");
  EXPECT_FALSE(es.pressed);
  EXPECT_TRUE(es.repeat);
  EXPECT_EQ(keysym_logic(0xfe51).kind, T::Dead); // dead acute
  // The keysym for F13 does map to a named F13. The Unidentified result above comes from the evdev
  // keycode at that place, not from this mapping.
  EXPECT_EQ(keysym_logic(0xffca), (LogicalKey{T::Named, "F13"}));
  // Usages below the table (0x03) and past it (0x200) have no evdev keycode and give 0.
  EXPECT_EQ(evdev_from_hid(0x03), 0u);
  EXPECT_EQ(evdev_from_hid(0x200), 0u);
}

// Runs only when a display is given. It reads the X server's layout names and checks that a keymap
// can be built from them.
TEST(XkbKeyboard, ServerLayoutNames) {
  const char* screen = std::getenv("VELMORIN_TEST_X_DISPLAY");
  if (screen == nullptr)
    GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is not set";
  setenv("DISPLAY", screen, 1);
  const auto names = x_server_names();
  ASSERT_TRUE(names);
  EXPECT_FALSE(names->layout.empty());
  EXPECT_TRUE(XkbKeyboard::create(*names));
}

} // namespace
} // namespace tavok_ui::eventloop
