#pragma once
// The editor's text. Every index is clamped into range before it reaches the strict core, so
// no call can fail. Offsets and columns count characters; only char_to_byte and
// line_to_byte speak bytes.

#include "tavok_widget_text_editor_core/nucleo.h"
#include "tavok_widget_text_editor_core/pos.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor_core {

class Buffer {
public:
  Buffer() = default;
  [[nodiscard]] static Buffer from_str(std::string_view text);

  [[nodiscard]] std::string text() const { return m_core.text(); }
  void set_text(std::string_view text);
  void replace_all(std::string_view text) { set_text(text); }
  [[nodiscard]] bool is_empty() const { return len_chars() == 0; }
  [[nodiscard]] std::size_t len_chars() const { return m_core.len_chars(); }
  [[nodiscard]] std::size_t len_bytes() const { return m_core.len_bytes(); }
  [[nodiscard]] std::size_t len_lines() const { return m_core.len_lines(); }
  [[nodiscard]] std::size_t last_line() const { return len_lines() - 1; }

  // The line's text with its break; empty beyond the last line.
  [[nodiscard]] std::string line(std::size_t l) const;
  // Characters of the line, less a final LF (a CR or another break character counts).
  [[nodiscard]] std::size_t line_len_chars(std::size_t l) const;
  [[nodiscard]] std::vector<std::size_t> line_lens() const { return m_core.line_lens(); }
  [[nodiscard]] std::optional<char32_t> char_at(std::size_t i) const;
  [[nodiscard]] std::string slice(std::size_t start, std::size_t end) const;
  void insert(std::size_t at, std::string_view text);
  void remove(std::size_t start, std::size_t end);

  [[nodiscard]] std::size_t char_to_byte(std::size_t c) const;
  [[nodiscard]] std::size_t char_to_line(std::size_t c) const;
  [[nodiscard]] std::size_t line_to_char(std::size_t l) const;
  [[nodiscard]] std::size_t line_to_byte(std::size_t l) const;
  [[nodiscard]] Pos offset_to_pos(std::size_t offset) const;
  [[nodiscard]] std::size_t pos_to_offset(std::size_t line, std::size_t col) const;
  [[nodiscard]] std::size_t pos_to_offset(Pos p) const { return pos_to_offset(p.line, p.col); }
  // The word left of a column: (start column, its text).
  [[nodiscard]] std::pair<std::size_t, std::string> current_word_prefix(std::size_t line,
                                                                        std::size_t col) const;

  [[nodiscard]] const Nucleo& core() const { return m_core; }

private:
  Nucleo m_core;
};

} // namespace tavok_widget_text_editor_core
