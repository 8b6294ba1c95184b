#include "tavok_clipboard/system_clipboard.h"

#include "x11_selection.h"

#include <SDL.h>

#include <cstring>
#include <utility>

namespace tavok_clipboard {

namespace {

bool open_facility() {
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// As long as SDL itself waits for a selection's owner.
constexpr std::chrono::milliseconds kOwnerTimeout{1000};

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
  if (!m_open)
    return std::nullopt;
  char* raw = SDL_GetClipboardText();
  if (raw == nullptr)
    return std::nullopt;
  std::string text(raw);
  SDL_free(raw);
  // On X, SDL reads an empty text and no text alike as "", and an owner that refuses text as
  // the text it last handed over; the selection's owner is asked directly. SDL's read came
  // first all the same: its round trip makes the server see this process's last set. SDL's
  // events are pumped meanwhile so that its clipboard window answers when this process is
  // the owner.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    detail::SelectionText read =
        detail::read_clipboard_selection([] { SDL_PumpEvents(); }, kOwnerTimeout);
    switch (read.kind) {
    case detail::SelectionText::Kind::None:
      return std::nullopt;
    case detail::SelectionText::Kind::Text:
      return std::move(read.text);
    case detail::SelectionText::Kind::Incremental:
      break; // in pieces: what SDL read
    }
  }
  // Elsewhere an empty text cannot be told from none: both read as none.
  if (text.empty())
    return std::nullopt;
  return text;
}

void SystemClipboard::set(std::string_view text) {
  if (!m_open)
    return;
  const std::string owned(text);
  (void)SDL_SetClipboardText(owned.c_str());
}

} // namespace tavok_clipboard
