// The multi-line area: visual rows and the area operations of the state.

#include "tavok_widget_text_input/area.h"
#include "tavok_widget_text_input/text_input.h"

#include "tavok_widget_text_editor_core/spans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavok_widget_text_input {

namespace area {

namespace {

// The lines as the editor's buffer cuts them (at every break), each without a final LF: the
// columns of a line are the buffer's columns, where a CR or another break character counts.
std::vector<std::string_view> split_lines(std::string_view text) {
  return tavok_widget_text_editor_core::iterate_lines(text);
}

} // namespace

std::string nth_line(std::string_view text, std::size_t n) {
  // An empty text and an n past the last line both give an empty string.
  if (text.empty())
    return {};
  const std::vector<std::string_view> all = split_lines(text);
  return n < all.size() ? std::string(all[n]) : std::string();
}

float seg_width(std::string_view line, std::size_t from, std::size_t to, const Metricas& m) {
  if (from >= to)
    return 0;
  // Columns are characters, so they become byte offsets before the slice is measured.
  const std::size_t b0 = byte_of(line, from);
  const std::size_t b1 = byte_of(line, to);
  return medir_crudo(line.substr(b0, b1 - b0), m);
}

std::vector<VisualRow> visual_layout(std::string_view text, float wrap_width, const Metricas& m) {
  std::vector<VisualRow> rows;
  const std::vector<std::string_view> all = split_lines(text);
  for (std::size_t l = 0; l < all.size(); ++l) {
    const std::string_view line = all[l];
    const std::size_t n = count_chars(line);
    // A wrap width of 1 or less (no box width reported yet), an empty line, or a line that fits
    // makes one row covering the whole line.
    if (wrap_width <= 1 || n == 0 || seg_width(line, 0, n, m) <= wrap_width) {
      rows.push_back({l, 0, n});
      continue;
    }
    const auto fits = [&](std::size_t k, std::size_t e) {
      return seg_width(line, k, e, m) <= wrap_width;
    };
    // Each row takes the longest run from k that fits, then ends just after that run's last space.
    // With 10 px characters, wrap 50 and "ab cdefgh": lengths 1, 2 and 4 fit and 8 does not, the
    // search finds 5, and the space at 2 makes the row [0, 3); then come [3, 8) and [8, 9).
    for (std::size_t k = 0; k < n;) {
      // Exponential search for a bracket, then binary search inside it.
      std::size_t good = k;
      std::size_t upper = n;
      for (std::size_t step = 1; k + step < n; step *= 2) {
        if (fits(k, k + step)) {
          good = k + step;
        } else {
          upper = k + step - 1;
          break;
        }
      }
      std::size_t lo = good, hi = upper;
      while (lo < hi) {
        // Rounding mid up lets lo advance when hi is lo + 1, so the search ends.
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (fits(k, mid))
          lo = mid;
        else
          hi = mid - 1;
      }
      // At least one character per row, even one wider than the wrap width, so k always advances.
      std::size_t end = std::max(lo, k + 1);
      if (end < n) {
        // Break after the last space of the row, when it has one.
        const std::size_t b0 = byte_of(line, k);
        const std::size_t b1 = byte_of(line, end);
        // The space stays on this row; a space at k still gives end = k + 1.
        const std::size_t sp = line.substr(b0, b1 - b0).rfind(' ');
        if (sp != std::string_view::npos)
          end = count_chars(line.substr(0, b0 + sp)) + 1;
      } else {
        end = n;
      }
      rows.push_back({l, k, end});
      k = end;
    }
  }
  return rows;
}

std::size_t caret_vrow(const std::vector<VisualRow>& rows, std::size_t line, std::size_t col) {
  // A column on a wrap boundary goes to the row that starts there.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].linea == line && rows[i].desde <= col && rows[i].hasta > col)
      return i;
  // Otherwise the column is at a line's end, an empty line's [0, 0) row included, and the line's
  // last row takes it; a column that matches nothing gives row 0.
  for (std::size_t i = rows.size(); i-- > 0;)
    if (rows[i].linea == line && rows[i].desde <= col && rows[i].hasta == col)
      return i;
  return 0;
}

} // namespace area

using namespace area;

namespace {

// A float row or column count as an index: NaN and negatives give 0, too large the largest.
std::size_t to_index(double v) {
  if (!(v > 0.0))
    return 0;
  constexpr auto kMost = std::numeric_limits<std::size_t>::max();
  return v < static_cast<double>(kMost) ? static_cast<std::size_t>(v) : kMost;
}

} // namespace

float TextInputState::current_wrap_width() const {
  const float w = ancho_caja->get();
  // The cell starts at 0, so before any box width is reported this gives 0, which visual_layout
  // takes as no wrapping; a 200 px box with paddings 8 and 6 wraps at 186.
  if (w <= 1)
    return 0;
  const Metricas m = metricas();
  return std::max(w - m.pad_izq - m.pad_der, 0.0f);
}

std::pair<std::size_t, std::size_t> TextInputState::line_col_at(float x, float y) const {
  const Metricas m = metricas();
  const std::string text = editor.text();
  const std::vector<VisualRow> rows = visual_layout(text, current_wrap_width(), m);
  // With row height 19, pad 5, no scroll and y = 30, floor(25 / 19) = 1; rows past the last clamp
  // to it, and rows above the first clamp to 0.
  const double fy = std::floor(static_cast<double>(y + scroll_y->get() - m.pad_sup) /
                               static_cast<double>(m.alto_linea));
  const std::size_t i = std::min(to_index(fy), rows.size() - 1);
  const VisualRow& r = rows[i];
  const std::string line = nth_line(text, r.linea);
  const std::size_t b0 = byte_of(line, r.desde);
  const std::size_t b1 = byte_of(line, r.hasta);
  // The column is found in the row's own slice, with the left padding taken off x.
  const std::size_t col =
      col_from_x_pad_m(std::string_view(line).substr(b0, b1 - b0), x, m.pad_izq, m);
  return {r.linea, std::min(r.hasta, r.desde + col)};
}

void TextInputState::set_caret_2d(float x, float y) {
  // A pointer placement drops the x kept for vertical moves.
  x_preferida.reset();
  const auto [l, c] = line_col_at(x, y);
  editor.set_caret_at(l, c);
}

void TextInputState::extend_sel_2d(float x, float y) {
  x_preferida.reset();
  const auto [l, c] = line_col_at(x, y);
  editor.extend_selection_to(l, c);
}

void TextInputState::place_caret_2d(float x, float y) {
  place_caret_2d_at(x, y, std::chrono::steady_clock::now());
}

void TextInputState::place_caret_2d_at(float x, float y, TimePoint when) {
  x_preferida.reset();
  const auto [l, c] = line_col_at(x, y);
  // Goes through the editor's click registration with the event time instead of setting the caret
  // directly.
  editor.register_click_at(l, c, when);
}

std::size_t TextInputState::vrow_del_caret() const {
  const auto rows = visual_layout(editor.text(), current_wrap_width(), metricas());
  return caret_vrow(rows, editor.cursor().caret.line, editor.cursor().caret.col);
}

bool TextInputState::en_ultimo_renglon_visual() const {
  // An empty layout counts as one row.
  return vrow_del_caret() + 1 >= std::max<std::size_t>(renglones_visuales(), 1);
}

std::size_t TextInputState::renglones_visuales() const {
  return visual_layout(editor.text(), current_wrap_width(), metricas()).size();
}

std::size_t TextInputState::renglones_visuales_de(std::string_view text) const {
  return visual_layout(text, current_wrap_width(), metricas()).size();
}

std::size_t TextInputState::avance_en_renglon() const {
  const auto rows = visual_layout(editor.text(), current_wrap_width(), metricas());
  if (rows.empty())
    return 0;
  // Several rows: how many '0' characters fit in the wrap width, at least 1; e.g. wrap 186 and a
  // 7.8 px '0' give 23. The '0' width is held to 1 or more so the division stays finite.
  if (rows.size() == 1)
    return rows[0].hasta - rows[0].desde;
  const float w0 = std::max(ancho_caracter(), 1.0f);
  return std::max<std::size_t>(to_index(std::floor(static_cast<double>(current_wrap_width()) / w0)),
                               1);
}

namespace {

void move_or_extend(EditorState& editor, std::size_t line, std::size_t col, bool extend) {
  if (extend)
    editor.extend_selection_to(line, col);
  else
    editor.set_caret_at(line, col);
}

} // namespace

bool TextInputState::move_vertical_visual(int direction, bool extend) {
  const Metricas m = metricas();
  const std::string text = editor.text();
  const auto rows = visual_layout(text, current_wrap_width(), m);
  const auto caret = editor.cursor().caret;
  const std::size_t i = caret_vrow(rows, caret.line, caret.col);
  // The x kept from a previous vertical move wins over the caret's offset in its row, so moving
  // through a short row returns to the same x on longer ones.
  const float x = x_preferida ? *x_preferida
                              : seg_width(nth_line(text, caret.line), rows[i].desde, caret.col, m);
  const std::ptrdiff_t t = static_cast<std::ptrdiff_t>(i) + direction;
  // Moving past the first row goes to the text's start, and past the last row to that row's end;
  // both drop the kept x.
  if (t < 0) {
    move_or_extend(editor, 0, 0, extend);
    x_preferida.reset();
    return true;
  }
  if (static_cast<std::size_t>(t) >= rows.size()) {
    move_or_extend(editor, rows.back().linea, rows.back().hasta, extend);
    x_preferida.reset();
    return true;
  }
  const VisualRow& r = rows[static_cast<std::size_t>(t)];
  const std::string line = nth_line(text, r.linea);
  const std::size_t b0 = byte_of(line, r.desde);
  const std::size_t b1 = byte_of(line, r.hasta);
  const std::size_t col =
      col_from_x_pad_m(std::string_view(line).substr(b0, b1 - b0), m.pad_izq + x, m.pad_izq, m);
  move_or_extend(editor, r.linea, std::min(r.hasta, r.desde + col), extend);
  x_preferida = x;
  return true;
}

bool TextInputState::move_horizontal_visual(bool to_end, bool extend) {
  const std::string text = editor.text();
  const auto rows = visual_layout(text, current_wrap_width(), metricas());
  const auto caret = editor.cursor().caret;
  const VisualRow& r = rows[caret_vrow(rows, caret.line, caret.col)];
  std::size_t target = r.desde;
  if (to_end) {
    target = r.hasta;
    const std::string line = nth_line(text, r.linea);
    // On a wrapped row ending after a space, End stops before that space: at hasta, caret_vrow
    // would put the caret at the next row's start.
    if (r.hasta > r.desde && r.hasta < count_chars(line) && line[byte_of(line, r.hasta - 1)] == ' ')
      target = r.hasta - 1;
  }
  move_or_extend(editor, r.linea, target, extend);
  x_preferida.reset();
  return true;
}

bool TextInputState::handle_area(AreaEvent event, Clipboard& clipboard) {
  return handle_area_at(std::move(event), clipboard, std::chrono::steady_clock::now());
}

bool TextInputState::handle_area_at(AreaEvent event, Clipboard& clipboard, TimePoint when) {
  using tavok_entrada::NamedKey;
  if (auto* k = std::get_if<area_event::Key>(&event)) {
    const auto& e = k->key;
    const auto* named = std::get_if<NamedKey>(&e.key);
    // Only presses without Ctrl or Alt take the visual-row paths, with Shift extending the
    // selection; every other key goes to the editor.
    const bool plain =
        !e.modifiers.ctrl && !e.modifiers.alt && e.state == tavok_entrada::KeyState::Pressed;
    if (named && plain && (*named == NamedKey::Up || *named == NamedKey::Down))
      return move_vertical_visual(*named == NamedKey::Up ? -1 : 1, e.modifiers.shift);
    if (named && plain && (*named == NamedKey::Home || *named == NamedKey::End))
      return move_horizontal_visual(*named == NamedKey::End, e.modifiers.shift);
    x_preferida.reset();
    return apply_key_with_clipboard(e, clipboard);
  }
  if (auto* i = std::get_if<area_event::Ime>(&event)) {
    x_preferida.reset();
    return apply_ime(i->ime);
  }
  if (auto* c = std::get_if<area_event::Click>(&event)) {
    dragging = false;
    drag_pos = {c->x, c->y};
    place_caret_2d_at(c->x, c->y, when);
    return true;
  }
  if (auto* d = std::get_if<area_event::Drag>(&event)) {
    // The first Drag places the caret at the press point, and each event adds its movement: a
    // press at x 40 with dx 5 then 3 extends the selection to 45, then 48.
    if (!dragging) {
      set_caret_2d(d->x, d->y);
      drag_pos = {d->x, d->y};
      dragging = true;
    }
    drag_pos.first += d->dx;
    drag_pos.second += d->dy;
    extend_sel_2d(drag_pos.first, drag_pos.second);
    return true;
  }
  if (std::holds_alternative<area_event::DragEnd>(event)) {
    dragging = false;
    // Ending a drag reports no change; a RightClick falls through to false as well.
    return false;
  }
  return false;
}

} // namespace tavok_widget_text_input
