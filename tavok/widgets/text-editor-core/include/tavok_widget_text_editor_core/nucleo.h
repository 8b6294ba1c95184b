/*
 * Wraps a single rope and hands each query and edit straight to it, adding no clamping or checks
 * of its own, so each stated range is the caller's burden. Offsets and line indices taken before
 * an insert or remove may name a different place afterwards.
 */
#pragma once
// The strict core under Buffer: forwards to the rope unchanged. A broken precondition is a
// programming error and aborts with the rope's out-of-range report.

#include "platform/rope/rope.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_text_editor_core {

class Nucleo {
public:
  Nucleo() = default;
  [[nodiscard]] static Nucleo from_str(std::string_view text);

  // Builds a new string of the whole text on each call, so its cost grows with the document.
  [[nodiscard]] std::string text() const { return m_rope.to_string(); }
  [[nodiscard]] std::size_t len_chars() const { return m_rope.len_chars(); }
  [[nodiscard]] std::size_t len_bytes() const { return m_rope.len_bytes(); }
  [[nodiscard]] std::size_t len_lines() const { return m_rope.len_lines(); }
  // l < len_lines().
  [[nodiscard]] std::string line_string(std::size_t l) const { return m_rope.line(l); }
  [[nodiscard]] std::size_t line_len_chars(std::size_t l) const;
  [[nodiscard]] platform::rope::Rope::LineBounds line_bounds(std::size_t l) const {
    return m_rope.line_bounds(l);
  }
  [[nodiscard]] std::vector<std::size_t> line_lens() const;
  // i < len_chars().
  [[nodiscard]] char32_t char_at(std::size_t i) const { return m_rope.char_at(i); }
  // c <= len_chars().
  [[nodiscard]] std::size_t char_to_byte(std::size_t c) const { return m_rope.char_to_byte(c); }
  [[nodiscard]] std::size_t char_to_line(std::size_t c) const { return m_rope.char_to_line(c); }
  // l <= len_lines().
  [[nodiscard]] std::size_t line_to_byte(std::size_t l) const { return m_rope.line_to_byte(l); }
  [[nodiscard]] std::size_t line_to_char(std::size_t l) const { return m_rope.line_to_char(l); }
  // start <= end <= len_chars().
  [[nodiscard]] std::string slice(std::size_t start, std::size_t end) const {
    return m_rope.slice(start, end);
  }
  // The insert and remove calls change the rope in place; their offsets are character offsets, as
  // with slice.
  void insert(std::size_t at, std::string_view text) { m_rope.insert(at, text); }
  void remove(std::size_t start, std::size_t end) { m_rope.remove(start, end); }

  // Gives read-only access to the rope, so any edit still has to go through insert and remove.
  [[nodiscard]] const platform::rope::Rope& rope() const { return m_rope; }

private:
  // The only state; every member above reads or edits it.
  platform::rope::Rope m_rope;
};

} // namespace tavok_widget_text_editor_core
