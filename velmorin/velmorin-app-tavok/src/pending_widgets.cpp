#include "velmorin_app_tavok/pending_widgets.h"

namespace velmorin_app_tavok {

namespace {

// Drops the last UTF-8 sequence.
bool pop_char(std::string& text) {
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
  if (!k.text || k.text->empty())
    return false;
  m_text += *k.text;
  return true;
}

std::uint8_t edit_menu_action_at(std::size_t index) {
  static constexpr std::uint8_t kActions[kEditMenuItems] = {0, 1, 2, 3, 4, 6};
  return index < kEditMenuItems ? kActions[index] : kEditActionNone;
}

bool apply_edit_action(TextInputState& field, std::uint8_t action,
                       tavok_widget_text_editor_core::Clipboard& clipboard) {
  if (action != 4)
    return false;
  auto pasted = clipboard.get();
  if (!pasted || pasted->empty())
    return false;
  field.set_text(field.text() + *pasted);
  return true;
}

} // namespace velmorin_app_tavok
