#pragma once
// Pieces an editor view needs to draw wrapped and folded text row by row: a window of
// visible rows, the split of a column range into per-row pieces, colour runs and spans cut
// to one row, the effective indentation of blank lines, and the default palette.
//
// The clipping functions return the input itself, uncopied, when the row is the whole line;
// otherwise they fill `scratch` and return a view of it.

#include "tavok_widget_text_editor/geometria.h"

#include "platform/geom/color.h"
#include "tavok_widget_text_editor_core/spans.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor {

using platform::geom::Color;
class EditorState;

// One row's piece of a column range.
struct TramoFila {
  std::size_t fila = 0;      // row inside the window, 0 = its first row
  std::size_t desde = 0;     // columns relative to the row's start column
  std::size_t hasta = 0;     // exclusive
  bool fin_de_linea = false; // the row is its line's last
  friend bool operator==(const TramoFila&, const TramoFila&) = default;
};

struct Ventana {
  const Disposicion* disposicion = nullptr;
  std::size_t primera = 0;  // first visible row of the window
  std::size_t cantidad = 0; // rows in the window

  [[nodiscard]] std::pair<std::size_t, std::size_t> rango_lineas() const;
  [[nodiscard]] std::vector<TramoFila> tramos(std::size_t line, std::size_t from,
                                              std::size_t to) const;
  // (window row, column within the row); none when hidden or outside the window.
  [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> ubicar(std::size_t line,
                                                                          std::size_t col) const;
  [[nodiscard]] RowDescription fila_de(std::size_t window_row) const;
  [[nodiscard]] std::size_t linea_de(std::size_t window_row) const;
};

// A coloured byte range of one line.
struct ColorRun {
  std::size_t start = 0; // bytes
  std::size_t end = 0;
  Color color;
  friend bool operator==(const ColorRun&, const ColorRun&) = default;
};

// A styled character range of one line; only start and end are interpreted here.
struct StyledSpan {
  std::optional<std::string> text;
  Color color;
  std::size_t start = 0; // characters
  std::size_t end = 0;
  std::optional<Color> background;
  std::optional<Color> underline;
  std::uint16_t weight = 0;
  std::uint8_t style = 0;
  friend bool operator==(const StyledSpan&, const StyledSpan&) = default;
};

[[nodiscard]] std::span<const ColorRun> runs_de_fila(std::span<const ColorRun> runs,
                                                     std::string_view line,
                                                     const RowDescription& row,
                                                     std::vector<ColorRun>& scratch);
[[nodiscard]] std::span<const tavok_widget_text_editor_core::Span>
spans_de_fila(std::span<const tavok_widget_text_editor_core::Span> spans, const RowDescription& row,
              std::vector<tavok_widget_text_editor_core::Span>& scratch);
[[nodiscard]] std::span<const StyledSpan> styled_de_fila(std::span<const StyledSpan> spans,
                                                         const RowDescription& row,
                                                         std::vector<StyledSpan>& scratch);

// The colour with its alpha scaled by `alpha` (clamped to [0, 1]), quantised to 8 bits.
[[nodiscard]] Color with_alpha(Color color, float alpha);

// Indentation for guides on blank lines: that of the nearest non-blank line at or above,
// looking at most 64 lines up.
[[nodiscard]] std::size_t sangria_efectiva(const EditorState& state, std::size_t line);

struct EditorPalette {
  Color background = Color::rgba8(0x10, 0x14, 0x1c);
  Color gutter_background = Color::rgba8(0x16, 0x1a, 0x24);
  Color selection = Color::rgba8(0x3a, 0x4e, 0x80);
  Color current_line = Color::rgba8(0x12, 0x16, 0x1e);
  Color text = Color::rgba8(0xd6, 0xde, 0xe8);
  Color line_number = Color::rgba8(0x8c, 0x98, 0xaa);
  Color current_line_number = Color::rgba8(0xd6, 0xde, 0xe8);
  Color caret = Color::rgba8(0x6e, 0x8c, 0xdc);
  Color indent_guide = Color::rgba8(0x36, 0x40, 0x56);
  Color active_guide = Color::rgba8(0x36, 0x40, 0x56);
  Color error = Color::rgba8(0xdc, 0x6e, 0x6e);
  Color warning = Color::rgba8(0xe5, 0xc0, 0x7b);
  Color info = Color::rgba8(0x61, 0xaf, 0xef);
  Color fold = Color::rgba8(0x8c, 0x98, 0xaa);
  friend bool operator==(const EditorPalette&, const EditorPalette&) = default;
};

} // namespace tavok_widget_text_editor
