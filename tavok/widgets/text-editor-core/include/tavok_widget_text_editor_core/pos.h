#pragma once

#include <cstddef>

namespace tavok_widget_text_editor_core {

// A place in the text: line from 0, column in characters from the line's start.
struct Pos {
  std::size_t line = 0;
  std::size_t col = 0;
  friend bool operator==(const Pos&, const Pos&) = default;
};

} // namespace tavok_widget_text_editor_core
