#pragma once
// The editor's Clipboard on the desktop's clipboard, through SDL's video subsystem. Use it on
// the thread that runs the event loop. Every failure is silent: a clipboard that could not be
// opened reads nothing and ignores writes.

#include "tavok_widget_text_editor_core/clipboard.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavok_clipboard {

class SystemClipboard final : public tavok_widget_text_editor_core::Clipboard {
public:
  // Opens the facility (holds a reference on SDL's video subsystem while alive).
  SystemClipboard();
  // A copy does not share the original's state: it opens the facility afresh.
  SystemClipboard(const SystemClipboard&);
  SystemClipboard& operator=(const SystemClipboard&);
  SystemClipboard(SystemClipboard&& other) noexcept;
  SystemClipboard& operator=(SystemClipboard&& other) noexcept;
  ~SystemClipboard() override;

  [[nodiscard]] bool is_open() const { return m_open; }

  // None without a handle, without text on the clipboard (SDL cannot tell an empty text
  // from none), or when reading fails.
  [[nodiscard]] std::optional<std::string> get() override;
  // Hands the text, the empty text included, to the clipboard; the result is dropped.
  void set(std::string_view text) override;

private:
  void close();

  bool m_open = false;
};

} // namespace tavok_clipboard
