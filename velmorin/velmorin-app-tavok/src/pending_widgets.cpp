/*
 * A small text field and an edit context menu. TextInputState appends typed text, spaces and
 * pasted clipboard text, and Backspace drops the last character. The menu is a fixed table whose
 * entries are enabled from EditFlags, and stepping through it skips separators and disabled
 * entries. Of the menu's actions, only Paste changes the field.
 */
#include "velmorin_app_tavok/pending_widgets.h"

#include <limits>

namespace velmorin_app_tavok {

namespace {

// Drops the last UTF-8 sequence.
bool pop_char(std::string& text) {
  // Walks back over continuation bytes (10xxxxxx) to the lead byte and erases from there; for
  // example, "añ" (61 C3 B1) stops at C3 and leaves "a". Empty text returns false, so Backspace
  // reports it was not handled.
  if (text.empty())
    return false;
  std::size_t i = text.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    --i;
  text.erase(i);
  return true;
}

} // namespace

bool TextInputState::handle(const TextInputEvent& event,
                            tavok_widget_text_editor_core::Clipboard& clipboard) {
  const auto* key = std::get_if<text_input_event::Key>(&event);
  // Only key presses are handled; releases and other events return false.
  if (key == nullptr || key->key.state != tavok_entrada::KeyState::Pressed)
    return false;
  const auto& k = key->key;
  if (const auto* named = std::get_if<tavok_entrada::NamedKey>(&k.key)) {
    if (*named == tavok_entrada::NamedKey::Backspace)
      return pop_char(m_text);
    if (*named == tavok_entrada::NamedKey::Space) {
      m_text += ' ';
      return true;
    }
    return false;
  }
  // With Ctrl held, only V acts, by pasting; an empty clipboard reports the key as unhandled.
  if (k.modifiers.ctrl) {
    const auto* chars = std::get_if<std::string>(&k.key);
    if (chars != nullptr && (*chars == "v" || *chars == "V")) {
      auto pasted = clipboard.get();
      if (!pasted || pasted->empty())
        return false;
      m_text += *pasted;
      return true;
    }
    return false;
  }
  // Any other key appends the text it carries, if it carries any.
  if (!k.text || k.text->empty())
    return false;
  m_text += *k.text;
  return true;
}

namespace {

struct EditEntry {
  const char* label;
  const char* glyph;
  const char* shortcut;
  std::uint8_t action; // kEditActionNone: a separator
};

// Action codes 0 to 6 are what entry_enabled and apply_edit_action switch on; separator rows carry
// kEditActionNone.
constexpr EditEntry kEntries[kEditMenuEntries] = {
    {"Deshacer", "\xe2\x86\xa9", "Ctrl+Z", 0},
    {"Rehacer", "\xe2\x86\xaa", "Ctrl+Y", 1},
    {"", nullptr, nullptr, kEditActionNone},
    {"Cortar", "\xe2\x9c\x82", "Ctrl+X", 2},
    {"Copiar", "\xe2\xa7\x89", "Ctrl+C", 3},
    {"Pegar", "\xe2\x8e\x98", "Ctrl+V", 4},
    {"Eliminar", "\xe2\x9c\x97", "Supr", 5},
    {"", nullptr, nullptr, kEditActionNone},
    {"Seleccionar todo", "\xe2\x9d\x90", "Ctrl+A", 6},
};

bool entry_enabled(const EditFlags& f, std::uint8_t action) {
  switch (action) {
  case 0:
    return f.can_undo;
  case 1:
    return f.can_redo;
  case 2:
  case 3:
    // Cut and Copy stay disabled on a masked field.
    return f.has_selection && !f.masked;
  case 4:
    return f.can_paste;
  case 5:
    return f.has_selection;
  case 6:
    return f.has_text;
  default:
    return false;
  }
}

} // namespace

std::vector<tavok_widget_context_menu::ContextMenuItem> edit_menu_items(const EditFlags& flags) {
  std::vector<tavok_widget_context_menu::ContextMenuItem> items;
  for (const auto& e : kEntries) {
    tavok_widget_context_menu::ContextMenuItem item;
    if (e.action == kEditActionNone) {
      item.separator = true;
      item.enabled = false;
    } else {
      item.label = e.label;
      item.glyph = e.glyph;
      item.shortcut = e.shortcut;
      item.enabled = entry_enabled(flags, e.action);
      // Delete is flagged destructive.
      item.destructive = e.action == 5;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Returns the action only when it is enabled, so separators, disabled entries and indices out of
// range all give kEditActionNone.
std::uint8_t edit_menu_action_at(const EditFlags& flags, std::size_t index) {
  if (index >= kEditMenuEntries)
    return kEditActionNone;
  const auto action = kEntries[index].action;
  return entry_enabled(flags, action) ? action : kEditActionNone;
}

// Steps by d with wraparound, trying at most one full cycle, and returns the size_t maximum when
// nothing is enabled. From an out-of-range start, d = -1 begins at n and lands first on n - 1,
// while d = 1 begins at -1 and lands on 0.
std::size_t edit_menu_step(const EditFlags& flags, std::size_t current, std::int32_t d) {
  const auto n = static_cast<std::int64_t>(kEditMenuEntries);
  std::int64_t at = current < kEditMenuEntries ? static_cast<std::int64_t>(current)
                                               : (d < 0 ? n : -1);
  for (std::int64_t tries = 0; tries < n; ++tries) {
    at += d;
    if (at < 0)
      at = n - 1;
    else if (at >= n)
      at = 0;
    if (edit_menu_action_at(flags, static_cast<std::size_t>(at)) != kEditActionNone)
      return static_cast<std::size_t>(at);
  }
  return std::numeric_limits<std::size_t>::max();
}

bool apply_edit_action(TextInputState& field, std::uint8_t action,
                       tavok_widget_text_editor_core::Clipboard& clipboard) {
  // Only Paste (4) acts here; every other action returns false.
  if (action != 4)
    return false;
  auto pasted = clipboard.get();
  if (!pasted || pasted->empty())
    return false;
  field.set_text(field.text() + *pasted);
  return true;
}

} // namespace velmorin_app_tavok
