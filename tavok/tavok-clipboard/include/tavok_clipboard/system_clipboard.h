#pragma once
// The editor's Clipboard on the desktop's clipboard, through SDL's video subsystem (and Xlib
// for what SDL cannot tell on X11). Use it on the thread that runs the event loop: a read may
// pump SDL's events while the clipboard's owner answers. Every failure is silent: a clipboard that
// could not be opened reads nothing and ignores writes.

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

  // The clipboard's text, the empty text included. None without a handle, without text on
  // the clipboard (an image or files only), or when reading fails. On X11 the CLIPBOARD
  // selection's owner is asked; other video drivers cannot tell an empty text from none and
  // read it as none.
  [[nodiscard]] std::optional<std::string> get() override;
  // Hands the text, the empty text included, to the clipboard; the result is dropped.
  void set(std::string_view text) override;

private:
  void close();

  bool m_open = false;
};

} // namespace tavok_clipboard
