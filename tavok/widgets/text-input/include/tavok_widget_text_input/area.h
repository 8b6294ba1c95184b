#pragma once
// Visual rows of the multi-line area: every text line wrapped at the box width by measured
// widths, a space ending the row it breaks.

#include "tavok_widget_text_input/metricas.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_widget_text_input::area {

struct VisualRow {
  std::size_t linea = 0; // line of the text, as the editor counts lines
  std::size_t desde = 0; // column of the row's first character
  std::size_t hasta = 0; // column just past its last character
  friend bool operator==(const VisualRow&, const VisualRow&) = default;
};

// At least one row; a wrap width of at most 1 wraps nothing.
[[nodiscard]] std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width,
                                                   const Metricas& m);
// The row of a position: a caret at a wrap point belongs to the later row.
[[nodiscard]] std::size_t caret_vrow(const std::vector<VisualRow>& rows, std::size_t line,
                                     std::size_t col);
// Line n of the text without its final LF; empty past the end.
[[nodiscard]] std::string nth_line(std::string_view text, std::size_t n);
// Width of the columns [from, to) of a line (a column past the end is the end).
[[nodiscard]] float seg_width(std::string_view line, std::size_t from, std::size_t to,
                              const Metricas& m);

} // namespace tavok_widget_text_input::area
