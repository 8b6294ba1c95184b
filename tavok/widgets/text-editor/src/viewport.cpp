// Scroll positions, the visible window, pixel hit tests and caret motions by display row.

#include "tavok_widget_text_editor/viewport.h"
#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "tavok_widget_text_editor_core/ops.h"
#include "text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;
using core::Extend;

namespace {

// Row count never below 1, so callers can take v1(d) - 1 as the last row index and clamp to it
// even when the layout reports no rows.
std::size_t v1(const Disposicion& d) {
  return std::max<std::size_t>(1, d.visible_rows());
}

// Row and remainder of a document y (>= 0).
Desplazamiento row_of_y(float y, float dx, const Disposicion& d) {
  const float h = d.alto_fila;
  std::size_t r = 0;
  if (y > 0.0f) {
    // The 0.0001 absorbs float error at row boundaries: y 59.999 with rows of 20 gives 2.99995,
    // which floors to row 3 instead of row 2 with 19.999 left over.
    const double f = std::floor(static_cast<double>(y) / static_cast<double>(h) + 0.0001);
    r = std::min(v1(d) - 1, detail::to_index(f));
  }
  // That nudge can pick a row whose top lies just past y, so the remainder is floored at zero.
  const float rest = std::max(0.0f, y - h * static_cast<float>(std::min(v1(d), r)));
  return {r, rest, dx};
}

// An unset or non-positive view height counts as 200 rows tall, the same count filas_completas
// falls back to.
float effective_height(const Viewport& v, const Disposicion& d) {
  return v.alto_vista > 0.0f ? v.alto_vista : 200.0f * d.alto_fila;
}

} // namespace

// Fixed-width measure: the count from core::count_chars times m_width.
float Monoespaciada::ancho(std::string_view text) const {
  return static_cast<float>(core::count_chars(text)) * m_width;
}

float Monoespaciada::x_de_columna(std::string_view, std::size_t col) const {
  return static_cast<float>(col) * m_width;
}

// Rounds to the nearest column boundary: with m_width 10, x 24 gives column 2 and x 25 gives
// column 3. Zero, negative and NaN x all land on column 0, and results too large for size_t
// saturate.
std::size_t Monoespaciada::columna_en_x(std::string_view, float x) const {
  if (!(x > 0.0f))
    return 0;
  const double c = std::floor(static_cast<double>(x) / static_cast<double>(m_width) + 0.5);
  if (!(c < static_cast<double>(std::numeric_limits<std::size_t>::max())))
    return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(c);
}

// Absolute y of this offset: the row's top plus dy, with the row index capped at the row count.
float Desplazamiento::y_documento(const Disposicion& d) const {
  return dy + d.alto_fila * static_cast<float>(std::min(v1(d), fila));
}

// Re-splits the absolute y so dy falls within one row: fila 2 with dy 45 and rows of 20 becomes
// fila 4 with dy 5, given enough rows; a negative total counts as 0.
Desplazamiento Desplazamiento::normalizar(const Disposicion& d) const {
  return row_of_y(std::max(0.0f, y_documento(d)), dx, d);
}

Desplazamiento Desplazamiento::desde_y(float y, float dx, const Disposicion& d) {
  return row_of_y(std::max(0.0f, y), dx, d);
}

// Never less than one line tall, so 0 lines gives one line's height; the metrics are stored with
// the view.
Viewport Viewport::por_lineas(std::size_t lines, const EditorMetrics& m) {
  Viewport v;
  v.alto_vista =
      std::max(0.0f, static_cast<float>(std::max<std::size_t>(1, lines)) * m.line_height);
  v.metricas = m;
  return v;
}

// Largest scroll y: content height minus view height, never below 0. For example, 10 rows of 20 in
// a 120 px view give 80.
float Viewport::max_y(const Disposicion& d) const {
  return std::max(0.0f, static_cast<float>(v1(d)) * d.alto_fila - effective_height(*this, d));
}

Desplazamiento Viewport::desplazar_y(const Disposicion& d, float delta) const {
  // Clamping before the split keeps every scroll inside the content range.
  const float y = std::clamp(desplazamiento.y_documento(d) + delta, 0.0f, max_y(d));
  return row_of_y(y, desplazamiento.dx, d);
}

// Whole rows that fit, never fewer than 1: 130 px with rows of 20 gives 6.
std::size_t Viewport::filas_completas(const Disposicion& d) const {
  if (!(alto_vista > 0.0f))
    return 200;
  return std::max<std::size_t>(
      1, detail::to_index(std::floor(static_cast<double>(alto_vista) / d.alto_fila)));
}

// Two more than the whole rows, covering the partial rows cut at the top and bottom edges.
std::size_t Viewport::filas_a_materializar(const Disposicion& d) const {
  if (!(alto_vista > 0.0f))
    return 202;
  return filas_completas(d) + 2;
}

// Yields the first row, the end row capped at the row count, and -dy as the pixel shift of the
// first row: fila 3 with dy 7, 8 rows to build and 20 rows gives {3, 11, -7}.
VisibleRange Viewport::rango_visible(const Disposicion& d) const {
  const std::size_t n = filas_a_materializar(d);
  const Desplazamiento p = desplazamiento.normalizar(d);
  const std::size_t first = std::min(v1(d) - 1, p.fila);
  return {first, std::min(v1(d), first + n), -p.dy};
}

// Scrolls only as far as needed to keep margen rows of space around the row. If the row's top
// minus the margin is above the current top, that becomes the target; otherwise the view moves
// down just enough for the row's bottom plus the margin, and never up. With rows of 20, margen 2,
// a 200 px view at top 0 and fila 12: max(0, 240 + 20 + 40 - 200) = 100.
Desplazamiento Viewport::asegurar_fila_visible(const Disposicion& d, std::size_t fila) const {
  const float h = d.alto_fila;
  const float t = desplazamiento.y_documento(d);
  const float r = h * static_cast<float>(std::min(v1(d), fila));
  const float m = h * static_cast<float>(margen);
  float target = r - m < t ? r - m : std::max(t, r + h + m - effective_height(*this, d));
  target = std::clamp(target, 0.0f, max_y(d));
  return row_of_y(target, desplazamiento.dx, d);
}

Pos Viewport::pos_en(const Disposicion& d, const Buffer& text, const MedidorTexto& measurer,
                     float x, float y) const {
  // Widget pixel to document y: drop the inset, add the scroll.
  const float yy = std::max(0.0f, y - kInsetY + desplazamiento.y_documento(d));
  const std::size_t row = row_of_y(yy, 0, d).fila;
  const RowDescription desc = d.linea_de_fila(row);
  const std::string row_text = texto_de_fila(text.line(desc.line), desc);
  const float xx = std::max(0.0f, x - kInsetX + desplazamiento.dx);
  // The column is measured within the row's own text, then offset by the row's start column.
  const std::size_t w = measurer.columna_en_x(row_text, xx);
  // Saturating add, so an enormous measured column cannot wrap around past size_t.
  std::size_t col = desc.start + std::min(w, std::numeric_limits<std::size_t>::max() - desc.start);
  // On a wrapped row the column stops at next_start, where the following row begins.
  if (desc.next_start)
    col = std::min(col, *desc.next_start);
  return {desc.line, col};
}

// Moves the caret delta display rows, keeping its offset within the row from preferred_col.
// Extending keeps an existing anchor or starts one at the caret; otherwise the selection is
// dropped.
void mover_un_renglon(const Disposicion& d, const Buffer& b, Cursor& c, std::ptrdiff_t delta,
                      Extend extend) {
  if (extend == Extend::Yes) {
    if (!c.anchor)
      c.anchor = c.caret;
  } else {
    c.anchor.reset();
  }
  const std::size_t r = d.fila_de_pos(c.caret.line, c.caret.col);
  const RowDescription here = d.linea_de_fila(r);
  // Offset of the wanted column within the current row, or 0 if the preferred column lies before
  // the row.
  const std::size_t o = c.preferred_col > here.start ? c.preferred_col - here.start : 0;
  // Up from the first row goes to the start of the text, and down from the last row to the end of
  // the last line.
  if (delta < 0 && r == 0) {
    c.caret = {0, 0};
    c.preferred_col = 0;
    return;
  }
  if (delta > 0 && r == d.last_row()) {
    const std::size_t last = b.last_line();
    c.caret = {last, b.line_len_chars(last)};
    c.preferred_col = c.caret.col;
    return;
  }
  const std::ptrdiff_t t0 = static_cast<std::ptrdiff_t>(r) + delta;
  const std::size_t t = t0 < 0 ? 0 : std::min(static_cast<std::size_t>(t0), d.last_row());
  const RowDescription row = d.linea_de_fila(t);
  const std::size_t g = row.start + o;
  // The caret stops at the row's last column: on a wrapped row one before next_start, else the
  // line's end. preferred_col keeps the unclamped g, so crossing a short row returns to the wider
  // column later. For example, offset 7 into a row spanning 20 to 25 leaves the caret at 24 and
  // preferred_col at 27.
  const std::size_t last_col =
      row.next_start ? std::max(row.start, *row.next_start - 1) : b.line_len_chars(row.line);
  c.caret = {row.line, std::min(g, last_col)};
  c.preferred_col = g;
}

// Moves to the start or end of the caret's display row. Rows that begin or end their line defer to
// move_home or move_end, which take extend themselves; settle applies the anchor rule only on the
// wrapped-row branches.
void borde_de_un_renglon(const Disposicion& d, const Buffer& b, Cursor& c, bool start,
                         Extend extend) {
  const std::size_t r = d.fila_de_pos(c.caret.line, c.caret.col);
  const RowDescription row = d.linea_de_fila(r);
  const auto settle = [&] {
    if (extend == Extend::Yes) {
      if (!c.anchor)
        c.anchor = c.caret;
    } else {
      c.anchor.reset();
    }
  };
  if (start) {
    if (row.start == 0) {
      c.move_home(b, extend);
      return;
    }
    settle();
    c.caret.col = row.start;
    c.preferred_col = row.start;
    return;
  }
  if (!row.next_start) {
    c.move_end(b, extend);
    return;
  }
  settle();
  // The end of a wrapped row is one before the next row's start, never before the row's own start.
  c.caret.col = std::max(row.start, *row.next_start - 1);
  c.preferred_col = c.caret.col;
}

// --- On the state.

void EditorState::scroll_by(std::int32_t delta_lines) {
  // Line-based scroll, bounded by the last line index.
  m_rows.scroll_by(delta_lines, m_document.buffer().last_line());
}

// Follows the primary cursor only.
void EditorState::ensure_caret_visible(std::size_t visible_lines) {
  m_rows.ensure_line_visible(m_selections.primary().caret.line, visible_lines,
                             m_document.buffer().last_line());
}

void EditorState::desplazar_px(const Viewport& viewport, float delta_y) {
  m_rows.desplazar_px(m_document, viewport, delta_y);
}

void EditorState::asegurar_caret_visible(const Viewport& viewport) {
  m_rows.scroll_to_show(m_document, viewport, m_selections.primary().caret);
}

Pos EditorState::pos_en(const Viewport& viewport, float x, float y) const {
  return m_rows.pos_en(m_document.buffer(), viewport, x, y);
}

void EditorState::click_en(const Viewport& viewport, float x, float y) {
  click_en_at(viewport, x, y, std::chrono::steady_clock::now());
}

// The click time is a parameter so callers can decide how clicks group into series; click_en
// passes the steady clock's now.
void EditorState::click_en_at(const Viewport& viewport, float x, float y, TimePoint when) {
  // preparar_ajuste runs with this view's width and metrics before pos_en reads the rows.
  preparar_ajuste(viewport.ancho_vista, viewport.metricas);
  const Pos p = pos_en(viewport, x, y);
  register_click_at(p.line, p.col, when);
  m_touched = true;
}

void EditorState::arrastrar_a(const Viewport& viewport, float x, float y) {
  preparar_ajuste(viewport.ancho_vista, viewport.metricas);
  const Pos p = pos_en(viewport, x, y);
  extend_selection_to(p.line, p.col);
  m_touched = true;
}

void EditorState::pointer_drag(const EditorMetrics& metrics, float x, float y, float dx, float dy) {
  const ViewRows::DragStep step = m_rows.drag(m_document.buffer(), metrics, x, y, dx, dy);
  Cursor& c = m_selections.primary();
  // A press in this step places the caret first and, when guard lines exist, snaps it off them.
  if (step.press) {
    c.set_caret(m_document.buffer(), step.press->line, step.press->col);
    if (!m_selections.guard_lines().empty())
      snap_cursor(c, 0);
  }
  // After the press, so that a new drag anchors where it started.
  if (!c.anchor)
    c.anchor = c.caret;
  c.caret = step.caret;
  // preferred_col follows the dragged caret, so later vertical motions start from it.
  c.preferred_col = step.caret.col;
  m_touched = true;
}

bool EditorState::mover_renglones(std::ptrdiff_t delta, Extend extend) {
  // The row map follows the text before a key reads it.
  m_rows.refresh(m_document);
  // Without wrapping or its row map there are no display rows; the call returns false and leaves
  // every cursor untouched.
  if (!m_rows.ajuste() || !m_rows.mapa_ajuste())
    return false;
  // Default metrics suffice, because the row helpers read only row starts, row lines and the last
  // row, never pixel heights.
  const Disposicion d = disposicion(EditorMetrics{});
  m_selections.for_each(
      [&](Cursor& c) { mover_un_renglon(d, m_document.buffer(), c, delta, extend); });
  // Row motions can bring several cursors onto one place, so duplicates are merged afterwards.
  dedupe_cursors();
  return true;
}

bool EditorState::borde_de_renglon(bool start, Extend extend) {
  // The row map follows the text before a key reads it.
  m_rows.refresh(m_document);
  if (!m_rows.ajuste() || !m_rows.mapa_ajuste())
    return false;
  const Disposicion d = disposicion(EditorMetrics{});
  m_selections.for_each(
      [&](Cursor& c) { borde_de_un_renglon(d, m_document.buffer(), c, start, extend); });
  dedupe_cursors();
  return true;
}

} // namespace tavok_widget_text_editor
