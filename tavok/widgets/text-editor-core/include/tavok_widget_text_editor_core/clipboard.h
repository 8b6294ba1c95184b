#pragma once
// The door through which cut, copy and paste reach a clipboard. The editor borrows one for
// the length of a call and never keeps it.

#include <optional>
#include <string>
#include <string_view>

namespace tavok_widget_text_editor_core {

class Clipboard {
public:
  virtual ~Clipboard() = default;
  // The clipboard's text; none when it holds none or cannot be read.
  [[nodiscard]] virtual std::optional<std::string> get() = 0;
  // Replaces the clipboard's text; a failure is ignored.
  virtual void set(std::string_view text) = 0;
};

// Always empty and unwritable.
class NullClipboard final : public Clipboard {
public:
  std::optional<std::string> get() override { return std::nullopt; }
  void set(std::string_view) override {}
};

// A clipboard private to the process.
class MemClipboard final : public Clipboard {
public:
  std::optional<std::string> get() override { return m_text; }
  void set(std::string_view text) override { m_text = std::string(text); }

private:
  std::optional<std::string> m_text;
};

} // namespace tavok_widget_text_editor_core
