/*
 * Turns kernel key codes and a modifier state into a logical key and the text the key types, using
 * an xkbcommon keymap. create compiles the keymap from rule names, which x_server_names can read
 * from the X server's root window, and caches the keymap's modifier indices. Before each lookup,
 * translate writes the caller's whole modifier state into the xkb state, so no modifier state
 * carries over between calls. keysym_logic classifies a keysym as a named, character, dead or
 * unidentified key, and evdev_from_hid maps USB HID usages to kernel key codes.
 */
#include "keyboard_xkb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <string>

namespace tavok_ui::eventloop {

// Owns the context, keymap and state. Each is released in reverse order of creation, and a null
// one is skipped, so a half-built Impl from a failed create is released correctly.
struct XkbKeyboard::Impl {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;
  // An index is XKB_MOD_INVALID when the keymap lacks that modifier, and mask then contributes no
  // bit for it.
  xkb_mod_index_t shift = XKB_MOD_INVALID, ctrl = XKB_MOD_INVALID, caps = XKB_MOD_INVALID,
                  num = XKB_MOD_INVALID, level3 = XKB_MOD_INVALID;
  ~Impl() {
    if (state)
      xkb_state_unref(state);
    if (keymap)
      xkb_keymap_unref(keymap);
    if (context)
      xkb_context_unref(context);
  }

  // For example, index 2 switched on gives 1<<2 = 4; a switched-off or invalid index gives 0.
  xkb_mod_mask_t mask(xkb_mod_index_t i, bool on) const {
    return (on && i != XKB_MOD_INVALID) ? (xkb_mod_mask_t{1} << i) : 0;
  }
  // Each call replaces the whole mask. Shift, the level-three modifier and optionally Ctrl go in
  // as depressed, Caps and Num as locked, and latched modifiers and all layout groups are set to
  // 0.
  void set_mods(const ModifierState& m, bool with_ctrl) const {
    const xkb_mod_mask_t pressed =
        mask(shift, m.shift) | mask(level3, m.altgr) | mask(ctrl, with_ctrl && m.ctrl);
    const xkb_mod_mask_t locked = mask(caps, m.caps) | mask(num, m.num);
    xkb_state_update_mask(state, pressed, 0, locked, 0, 0, 0);
  }
};

// Every failure returns nullopt, and Impl's destructor then releases whatever was already created.
std::optional<XkbKeyboard> XkbKeyboard::create(const Names& names) {
  auto impl = std::make_unique<Impl>();
  impl->context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!impl->context)
    return std::nullopt;
  // Empty names become null pointers, so xkbcommon falls back to the environment or its defaults.
  // The pointers refer into names, which lives for the whole call.
  auto or_null = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  const xkb_rule_names rmlvo{or_null(names.rules), or_null(names.model), or_null(names.layout),
                             or_null(names.variant), or_null(names.options)};
  impl->keymap = xkb_keymap_new_from_names(impl->context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!impl->keymap)
    return std::nullopt;
  impl->state = xkb_state_new(impl->keymap);
  if (!impl->state)
    return std::nullopt;
  impl->shift = xkb_keymap_mod_get_index(impl->keymap, XKB_MOD_NAME_SHIFT);
  impl->ctrl = xkb_keymap_mod_get_index(impl->keymap, XKB_MOD_NAME_CTRL);
  impl->caps = xkb_keymap_mod_get_index(impl->keymap, XKB_MOD_NAME_CAPS);
  impl->num = xkb_keymap_mod_get_index(impl->keymap, XKB_MOD_NAME_NUM);
  // AltGr is taken as the Mod5 modifier. In a keymap without Mod5 the index is invalid and altgr
  // has no effect.
  impl->level3 = xkb_keymap_mod_get_index(impl->keymap, "Mod5");
  return XkbKeyboard(std::move(impl));
}

XkbKeyboard::XkbKeyboard(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
XkbKeyboard::~XkbKeyboard() = default;
XkbKeyboard::XkbKeyboard(XkbKeyboard&&) noexcept = default;
XkbKeyboard& XkbKeyboard::operator=(XkbKeyboard&&) noexcept = default;

PlatformKey XkbKeyboard::translate(std::uint32_t evdev, ModifierState mods, bool pressed,
                                   bool repeat) const {
  PlatformKey key;
  key.pressed = pressed;
  key.repeat = repeat;
  // Key code 0 returns only the pressed and repeat flags, with the logical key and text left at
  // their defaults.
  if (evdev == 0)
    return key;
  // xkbcommon keycodes are the kernel's codes plus 8.
  const xkb_keycode_t code = evdev + 8;
  // Ctrl is never put into the state, so the logical key ignores it. For example, Ctrl+Shift+a
  // looks up Shift+a.
  m_impl->set_mods(mods, false);
  key.logical = keysym_logic(xkb_state_key_get_one_sym(m_impl->state, code));
  // While Ctrl is held no text is produced at all.
  if (mods.ctrl)
    return key;
  char buf[64];
  const int n = xkb_state_key_get_utf8(m_impl->state, code, buf, sizeof buf);
  // n is the byte count without the terminator. A result of 0 or less, or one that fills the
  // buffer (truncated), gives no text.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf)
    return key;
  const std::string text(buf, static_cast<std::size_t>(n));
  const unsigned char c = static_cast<unsigned char>(text[0]);
  // Only single-byte control characters are filtered out. Carriage return, tab, backspace, escape
  // and DEL keep their text, any other byte below 0x20 gets none, and multi-byte text is always
  // kept.
  const bool control = text.size() == 1 && (c < 0x20 || c == 0x7f);
  const bool from_editing = c == '\r' || c == '\t' || c == '\b' || c == 0x1b || c == 0x7f;
  if (!control || from_editing)
    key.text = text;
  return key;
}

std::optional<XkbKeyboard::Names> x_server_names() {
  // Opens its own display connection on each call and closes it before returning.
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr)
    return std::nullopt;
  std::optional<XkbKeyboard::Names> names;
  // Passing True means the atom is not created, so when no one has interned it the property is not
  // read.
  const Atom property = XInternAtom(x, "_XKB_RULES_NAMES", True);
  Atom kind = None;
  int format = 0;
  unsigned long n = 0, rest = 0;
  unsigned char* data = nullptr;
  // The length is in 32-bit units, so up to 4096 bytes are read. format must be 8 for byte data.
  if (property != None &&
      XGetWindowProperty(x, DefaultRootWindow(x), property, 0, 1024, False, XA_STRING, &kind,
                         &format, &n, &rest, &data) == Success &&
      data != nullptr && format == 8) {
    // Five NUL-separated strings: rules, model, layout, variant, options.
    std::string parts[5];
    std::size_t i = 0;
    // Each NUL ends a part; missing trailing parts stay empty and bytes after the fifth NUL are
    // ignored. For example, "evdev\0pc105\0us\0\0" gives rules evdev, model pc105 and layout us,
    // with variant and options empty.
    for (unsigned long k = 0; k < n && i < 5; ++k) {
      if (data[k] == 0) {
        ++i;
      } else {
        parts[i] += static_cast<char>(data[k]);
      }
    }
    // A short property still yields Names, and create treats its empty parts as defaults.
    names = XkbKeyboard::Names{parts[0], parts[1], parts[2], parts[3], parts[4]};
  }
  // data is freed whenever Xlib returned it, even when the format check failed.
  if (data != nullptr)
    XFree(data);
  XCloseDisplay(x);
  return names;
}

namespace {

struct Named {
  std::uint32_t keysym;
  const char* name;
};

// Searched linearly; keypad and ISO variants map to the same name as the main key. These names
// must match the strings that tecla_de_ventana and repeats_by_name compare against.
constexpr Named kNamedKeys[] = {
    {XKB_KEY_Return, "Enter"},
    {XKB_KEY_KP_Enter, "Enter"},
    {XKB_KEY_ISO_Enter, "Enter"},
    {XKB_KEY_Escape, "Escape"},
    {XKB_KEY_BackSpace, "Backspace"},
    {XKB_KEY_Tab, "Tab"},
    {XKB_KEY_ISO_Left_Tab, "Tab"},
    {XKB_KEY_KP_Tab, "Tab"},
    {XKB_KEY_space, "Space"},
    {XKB_KEY_KP_Space, "Space"},
    {XKB_KEY_Delete, "Delete"},
    {XKB_KEY_KP_Delete, "Delete"},
    {XKB_KEY_Insert, "Insert"},
    {XKB_KEY_KP_Insert, "Insert"},
    {XKB_KEY_Home, "Home"},
    {XKB_KEY_KP_Home, "Home"},
    {XKB_KEY_End, "End"},
    {XKB_KEY_KP_End, "End"},
    {XKB_KEY_Prior, "PageUp"},
    {XKB_KEY_KP_Prior, "PageUp"},
    {XKB_KEY_Next, "PageDown"},
    {XKB_KEY_KP_Next, "PageDown"},
    {XKB_KEY_Up, "ArrowUp"},
    {XKB_KEY_KP_Up, "ArrowUp"},
    {XKB_KEY_Down, "ArrowDown"},
    {XKB_KEY_KP_Down, "ArrowDown"},
    {XKB_KEY_Left, "ArrowLeft"},
    {XKB_KEY_KP_Left, "ArrowLeft"},
    {XKB_KEY_Right, "ArrowRight"},
    {XKB_KEY_KP_Right, "ArrowRight"},
    {XKB_KEY_Shift_L, "Shift"},
    {XKB_KEY_Shift_R, "Shift"},
    {XKB_KEY_Control_L, "Control"},
    {XKB_KEY_Control_R, "Control"},
    {XKB_KEY_Alt_L, "Alt"},
    {XKB_KEY_Alt_R, "Alt"},
    {XKB_KEY_Meta_L, "Meta"},
    {XKB_KEY_Meta_R, "Meta"},
    {XKB_KEY_Super_L, "Super"},
    {XKB_KEY_Super_R, "Super"},
    {XKB_KEY_Hyper_L, "Hyper"},
    {XKB_KEY_Hyper_R, "Hyper"},
    {XKB_KEY_ISO_Level3_Shift, "AltGraph"},
    {XKB_KEY_Mode_switch, "ModeChange"},
    {XKB_KEY_Caps_Lock, "CapsLock"},
    {XKB_KEY_Num_Lock, "NumLock"},
    {XKB_KEY_Scroll_Lock, "ScrollLock"},
    {XKB_KEY_Print, "PrintScreen"},
    {XKB_KEY_Pause, "Pause"},
    {XKB_KEY_Menu, "ContextMenu"},
    {XKB_KEY_Clear, "Clear"},
    {XKB_KEY_KP_Begin, "Clear"},
};

} // namespace

LogicalKey keysym_logic(std::uint32_t keysym) {
  using T = LogicalKey::Kind;
  // Checked in order: no symbol, the name table, function keys, dead keys, then the keysym's UTF-8
  // text.
  if (keysym == XKB_KEY_NoSymbol)
    return {T::Unidentified, {}};
  for (const auto& n : kNamedKeys)
    if (n.keysym == keysym)
      return {T::Named, n.name};
  // The function keysyms are contiguous, so F1+4 gives "F5".
  if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
    return {T::Named, "F" + std::to_string(keysym - XKB_KEY_F1 + 1)};
  if (keysym >= XKB_KEY_dead_grave && keysym <= XKB_KEY_dead_greek)
    return {T::Dead, {}};
  char buf[16];
  const int n = xkb_keysym_to_utf8(keysym, buf, sizeof buf);
  // n == 2 means a single byte of text.
  if (n > 1) { // the count includes the terminating zero
    const unsigned char c = static_cast<unsigned char>(buf[0]);
    // A single control byte is Unidentified; all other text becomes a Character of n-1 bytes.
    if (n == 2 && (c < 0x20 || c == 0x7f))
      return {T::Unidentified, {}};
    return {T::Character, std::string(buf, static_cast<std::size_t>(n - 1))};
  }
  return {T::Unidentified, {}};
}

std::uint32_t evdev_from_hid(std::uint32_t usage) {
  // HID keyboard usages 0x00..0x73 in order, then the modifiers at 0xE0..0xE7.
  static constexpr std::array<std::uint8_t, 0x74> kBlock = {
      0,   0,   0,   0,   30,  48,  46,  32,
      18,  33,  34,  35,  23,  36,  37,  38, // 0x00 a..l
      50,  49,  24,  25,  16,  19,  31,  20,
      22,  47,  17,  45,  21,  44,  2,   3, // 0x10 m..z 1 2
      4,   5,   6,   7,   8,   9,   10,  11,
      28,  1,   14,  15,  57,  12,  13,  26, // 0x20 3..0 ret..[
      27,  43,  43,  39,  40,  41,  51,  52,
      53,  58,  59,  60,  61,  62,  63,  64, // 0x30 ]..F6
      65,  66,  67,  68,  87,  88,  99,  70,
      119, 110, 102, 104, 111, 107, 109, 106, // 0x40 F7..right
      105, 108, 103, 69,  98,  55,  74,  78,
      96,  79,  80,  81,  75,  76,  77,  71, // 0x50 left..kp7
      72,  73,  82,  83,  86,  127, 116, 117,
      183, 184, 185, 186, 187, 188, 189, 190, // 0x60
      191, 192, 193, 194,                     // 0x70 F21..F24
  };
  static constexpr std::array<std::uint8_t, 8> kModifierKeycodes = {29, 42, 56,  125,
                                                                    97, 54, 100, 126};
  // Usages below 0x74 index the block and 0xE0..0xE7 the modifier table. Anything else, and any
  // block entry of 0, gives 0, which translate returns as an unidentified key.
  if (usage < kBlock.size())
    return kBlock[usage];
  if (usage >= 0xE0 && usage <= 0xE7)
    return kModifierKeycodes[usage - 0xE0];
  return 0;
}

} // namespace tavok_ui::eventloop
