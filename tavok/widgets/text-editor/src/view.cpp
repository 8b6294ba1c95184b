/*
 * Maps document lines and columns onto the rows of a visible window over a Disposicion layout that
 * includes wrap and folds. Ventana holds the first layout row (primera), the row count (cantidad)
 * and the layout pointer, which fila_de, tramos and ubicar require to be set. Free functions clip
 * per-line color runs and spans to a single wrapped row, rebased to the row's start. with_alpha
 * scales a color's alpha, and sangria_efectiva estimates a line's indent from the nearest line
 * above that has text.
 */
#include "tavok_widget_text_editor/view.h"

#include "tavok_widget_text_editor/state.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

std::pair<std::size_t, std::size_t> Ventana::rango_lineas() const {
  // An empty window or a missing layout gives {0,0}; otherwise the lines of the first and last
  // window rows.
  if (cantidad == 0 || disposicion == nullptr)
    return {0, 0};
  return {linea_de(0), linea_de(cantidad - 1)};
}

RowDescription Ventana::fila_de(std::size_t window_row) const {
  return disposicion->linea_de_fila(primera + window_row);
}

std::size_t Ventana::linea_de(std::size_t window_row) const {
  return fila_de(window_row).line;
}

// Splits columns [from, to) of a line into one piece per window row, with each piece's ends
// relative to its row's start. The last flag is set on the row that ends the line. Example:
// wrapped at 10 and 20, columns 5..15 give (5,10) on the first row and (0,5) on the next. Hidden
// lines, empty ranges and rows outside the window give nothing.
std::vector<TramoFila> Ventana::tramos(std::size_t line, std::size_t from, std::size_t to) const {
  std::vector<TramoFila> out;
  const Disposicion& d = *disposicion;
  if (from >= to || d.esta_oculta(line))
    return out;
  const std::size_t r0 = d.fila_de_pos(line, from);
  const std::size_t r1 = d.fila_de_pos(line, to - 1);
  for (std::size_t i = r0; i <= r1; ++i) {
    const RowDescription row = d.linea_de_fila(i);
    // The rows between r0 and r1 belong to this line unless the layout moved on.
    if (row.line != line)
      break;
    const std::size_t a = std::max(from, row.start);
    const std::size_t e = (row.next_start && *row.next_start < to) ? *row.next_start : to;
    if (a < e && i >= primera && i - primera < cantidad)
      out.push_back({i - primera, a - row.start, e - row.start, !row.next_start});
  }
  return out;
}

std::optional<std::pair<std::size_t, std::size_t>> Ventana::ubicar(std::size_t line,
                                                                   std::size_t col) const {
  const Disposicion& d = *disposicion;
  if (d.esta_oculta(line))
    return std::nullopt;
  const std::size_t r = d.fila_de_pos(line, col);
  // Positions scrolled out of the window give nullopt.
  if (r < primera || r - primera >= cantidad)
    return std::nullopt;
  const RowDescription row = d.linea_de_fila(r);
  // A column before the row's start gives 0.
  return std::pair{r - primera, col > row.start ? col - row.start : 0};
}

std::span<const ColorRun> runs_de_fila(std::span<const ColorRun> runs, std::string_view line,
                                       const RowDescription& row, std::vector<ColorRun>& scratch) {
  if (row.is_whole_line())
    return runs;
  const std::string_view text = detail::without_final_break(line);
  const std::size_t b0 = byte_de_columna(text, row.start);
  const std::size_t b1 = row.next_start ? byte_de_columna(text, *row.next_start) : text.size();
  scratch.clear();
  for (const ColorRun& r : runs) {
    const std::size_t a = std::max(r.start, b0);
    const std::size_t b = std::min(r.end, b1);
    if (a < b)
      scratch.push_back({a - b0, b - b0, r.color});
  }
  return scratch;
}

namespace {

// Unlike the color runs, these spans are already in columns. The last row of a line has no end, so
// it runs to the largest size.
template <class T>
std::span<const T> clip(std::span<const T> spans, const RowDescription& row,
                        std::vector<T>& scratch) {
  if (row.is_whole_line())
    return spans;
  const std::size_t s = row.start;
  const std::size_t e = row.next_start.value_or(std::numeric_limits<std::size_t>::max());
  scratch.clear();
  for (const T& span : spans) {
    const std::size_t a = std::max(span.start, s);
    const std::size_t b = std::min(span.end, e);
    if (a < b) {
      T piece = span;
      piece.start = a - s;
      piece.end = b - s;
      scratch.push_back(std::move(piece));
    }
  }
  return scratch;
}

} // namespace

std::span<const core::Span> spans_de_fila(std::span<const core::Span> spans,
                                          const RowDescription& row,
                                          std::vector<core::Span>& scratch) {
  return clip(spans, row, scratch);
}

std::span<const StyledSpan> styled_de_fila(std::span<const StyledSpan> spans,
                                           const RowDescription& row,
                                           std::vector<StyledSpan>& scratch) {
  return clip(spans, row, scratch);
}

// Channels are clamped to [0,1] and rounded to 0–255. Alpha is the scaled quantized alpha,
// floored: a=1 and alpha 0.5 give 255*0.5=127.5, so 127.
Color with_alpha(Color color, float alpha) {
  // NaN counts as 0.
  const auto unit = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };
  const float f = unit(alpha);
  const auto q = [&](float c) {
    return static_cast<std::uint8_t>(std::floor(unit(c) * 255.0f + 0.5f));
  };
  const std::uint8_t a8 = static_cast<std::uint8_t>(std::floor(std::min(255.0f, f * q(color.a))));
  return Color::rgba8(q(color.r), q(color.g), q(color.b), a8);
}

// Looks from the line up to 64 lines above it and returns the leading width of the first line with
// text. Tabs advance to the next multiple of 4, so "  \tx" gives 4. If all those lines are blank
// or missing, the result is 0.
std::size_t sangria_efectiva(const EditorState& state, std::size_t line) {
  const std::size_t lowest = line > 64 ? line - 64 : 0;
  // Counts down from line to lowest inclusive without wrapping below zero.
  for (std::size_t l = line + 1; l-- > lowest;) {
    const std::optional<std::string> text = state.line(l);
    if (!text)
      continue;
    std::size_t width = 0;
    bool blank = true;
    for (char c : *text) {
      if (c == ' ') {
        width += 1;
      } else if (c == '\t') {
        width = (width / 4 + 1) * 4;
      } else if (c == '\n' || c == '\r') {
        break;
      } else {
        blank = false;
        break;
      }
    }
    if (!blank)
      return width;
  }
  return 0;
}

} // namespace tavok_widget_text_editor
