#include "tavok_clipboard/system_clipboard.h"

#include <SDL.h>

namespace tavok_clipboard {

namespace {

bool open_facility() {
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

} // namespace

SystemClipboard::SystemClipboard() : m_open(open_facility()) {}

SystemClipboard::SystemClipboard(const SystemClipboard&)
    : tavok_widget_text_editor_core::Clipboard(), m_open(open_facility()) {}

SystemClipboard& SystemClipboard::operator=(const SystemClipboard& other) {
  if (this != &other) {
    close();
    m_open = open_facility();
  }
  return *this;
}

SystemClipboard::SystemClipboard(SystemClipboard&& other) noexcept : m_open(other.m_open) {
  other.m_open = false;
}

SystemClipboard& SystemClipboard::operator=(SystemClipboard&& other) noexcept {
  if (this != &other) {
    close();
    m_open = other.m_open;
    other.m_open = false;
  }
  return *this;
}

SystemClipboard::~SystemClipboard() {
  close();
}

void SystemClipboard::close() {
  if (m_open)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_open = false;
}

std::optional<std::string> SystemClipboard::get() {
  if (!m_open || SDL_HasClipboardText() != SDL_TRUE)
    return std::nullopt;
  char* text = SDL_GetClipboardText();
  if (text == nullptr)
    return std::nullopt;
  std::string out(text);
  SDL_free(text);
  return out;
}

void SystemClipboard::set(std::string_view text) {
  if (!m_open)
    return;
  const std::string owned(text);
  (void)SDL_SetClipboardText(owned.c_str());
}

} // namespace tavok_clipboard
