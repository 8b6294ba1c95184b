/*
 * Turns lines into display rows and back. cortes_de_linea picks soft-wrap cuts. MapaAjuste stores,
 * for each line, the start column of each of its rows; it is built whole, updated from line
 * changes, made as identity, or padded with filler rows. Disposicion lays folded runs over those
 * rows and precomputes, per run, its hidden row count and its start in global and visible rows, so
 * that position-to-row and row-to-line lookups are binary searches. texto_de_fila slices one row's
 * text out of its line by character columns.
 */
#include "tavok_widget_text_editor/geometria.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "text.h"

#include "platform/unicode/utf8.h"

#include <algorithm>
#include <cmath>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

// Cuts a line for c columns, final break excluded; each cut is the start column of a following
// row. A row ends just after the last whitespace within the c characters from s, or hard at s + c
// when there is none. For example, c=4 over "ab cdefgh" gives cuts 3 and 7: rows "ab ", "cdef",
// "gh". Progress is always at least one character per row.
std::vector<std::size_t> cortes_de_linea(std::string_view line, std::size_t c) {
  std::vector<std::size_t> cuts;
  if (c == 0)
    return cuts;
  const std::u32string chars = platform::unicode::to_utf32(detail::without_final_break(line));
  const std::size_t n = chars.size();
  if (n <= c)
    return cuts;
  std::size_t s = 0;
  for (;;) {
    const std::size_t limit = s + c;
    std::size_t cut = limit;
    for (std::size_t p = limit; p-- > s;) {
      if (core::is_whitespace(chars[p])) {
        cut = p + 1;
        break;
      }
    }
    cuts.push_back(cut);
    if (n - cut <= c)
      return cuts;
    s = cut;
  }
}

// Full build for n lines. Line i's rows are columnas[primera_fila[i] .. primera_fila[i+1]), each
// the start column of a row, the first always 0. Only lines whose entry in lens exceeds c are cut.
// Lines beyond lens get one row.
std::optional<MapaAjuste> MapaAjuste::construir(std::size_t c, std::size_t n,
                                                std::span<const std::size_t> lens,
                                                const core::Buffer& b) {
  if (c == 0 || n == 0)
    return std::nullopt;
  MapaAjuste m;
  m.primera_fila.reserve(n + 1);
  m.columnas.reserve(n);
  bool wrapped = false;
  for (std::size_t i = 0; i < n; ++i) {
    m.primera_fila.push_back(static_cast<std::uint32_t>(m.columnas.size()));
    m.columnas.push_back(0);
    // A line's length counts the CR of a CR LF, which no row shows: a line just that long
    // is cut nowhere and does not make the document keep a map.
    if (i < lens.size() && lens[i] > c) {
      for (std::size_t cut : cortes_de_linea(b.line(i), c)) {
        m.columnas.push_back(static_cast<std::uint32_t>(cut));
        wrapped = true;
      }
    }
  }
  m.primera_fila.push_back(static_cast<std::uint32_t>(m.columnas.size()));
  // When no line was cut, the map would be one row per line, so none is returned.
  if (!wrapped)
    return std::nullopt;
  m.ancho_cols = c;
  m.lineas = n;
  return m;
}

// Incremental rebuild. The changes are replayed on a per-line index of old lines, so unchanged
// lines copy their rows from old and only touched lines are cut again. Gives nullopt when the old
// map and old_lines disagree, when a change reaches past the lines, or when the replay does not
// end at the buffer's line count.
std::optional<MapaAjuste> update_map(const MapaAjuste* old, std::size_t c, std::size_t old_lines,
                                     std::span<const LineChange> changes, const core::Buffer& b) {
  if (c == 0 || (old && old->lineas != old_lines))
    return std::nullopt;
  // For every current line: the old line it still is, or -1 when a change touched it.
  std::vector<std::ptrdiff_t> source(old_lines);
  for (std::size_t i = 0; i < old_lines; ++i)
    source[i] = static_cast<std::ptrdiff_t>(i);
  for (const LineChange& k : changes) {
    if (k.line + k.removed_lines >= source.size())
      return std::nullopt;
    const auto first = source.begin() + static_cast<std::ptrdiff_t>(k.line);
    source.erase(first, first + static_cast<std::ptrdiff_t>(k.removed_lines + 1));
    source.insert(source.begin() + static_cast<std::ptrdiff_t>(k.line), k.inserted_lines + 1, -1);
  }
  const std::size_t n = b.len_lines();
  if (source.size() != n)
    return std::nullopt;
  MapaAjuste m;
  m.ancho_cols = c;
  m.lineas = n;
  m.primera_fila.reserve(n + 1);
  m.columnas.reserve(old ? old->columnas.size() + 16 : n + 16);
  for (std::size_t i = 0; i < n; ++i) {
    m.primera_fila.push_back(static_cast<std::uint32_t>(m.columnas.size()));
    if (source[i] >= 0) {
      // Without an old map, every untouched line keeps a single row at column 0.
      if (!old) {
        m.columnas.push_back(0);
        continue;
      }
      const auto j = static_cast<std::size_t>(source[i]);
      m.columnas.insert(m.columnas.end(), old->columnas.begin() + old->primera_fila[j],
                        old->columnas.begin() + old->primera_fila[j + 1]);
      continue;
    }
    m.columnas.push_back(0);
    if (b.line_len_chars(i) > c)
      for (std::size_t cut : cortes_de_linea(b.line(i), c))
        m.columnas.push_back(static_cast<std::uint32_t>(cut));
  }
  m.primera_fila.push_back(static_cast<std::uint32_t>(m.columnas.size()));
  return m;
}

// One row per line, every row starting at column 0; zero lines gives no map.
std::optional<MapaAjuste> MapaAjuste::identidad(std::size_t n) {
  if (n == 0)
    return std::nullopt;
  MapaAjuste m;
  m.primera_fila.resize(n + 1);
  for (std::size_t i = 0; i <= n; ++i)
    m.primera_fila[i] = static_cast<std::uint32_t>(i);
  m.columnas.assign(n, 0);
  m.lineas = n;
  return m;
}

// Pads each line up to its floor of rows with kFillerRow entries placed after its real rows. For
// example, a line with 1 row and floor 3 gets two fillers. A floor list whose size differs from
// the line count returns the map unchanged.
MapaAjuste con_piso(const MapaAjuste& mapa, std::span<const std::size_t> pisos) {
  if (pisos.size() != mapa.lineas)
    return mapa;
  MapaAjuste out;
  out.ancho_cols = mapa.ancho_cols;
  out.lineas = mapa.lineas;
  out.primera_fila.reserve(mapa.lineas + 1);
  for (std::size_t i = 0; i < mapa.lineas; ++i) {
    out.primera_fila.push_back(static_cast<std::uint32_t>(out.columnas.size()));
    const std::size_t r0 = mapa.primera_fila[i];
    const std::size_t r1 = mapa.primera_fila[i + 1];
    out.columnas.insert(out.columnas.end(), mapa.columnas.begin() + static_cast<std::ptrdiff_t>(r0),
                        mapa.columnas.begin() + static_cast<std::ptrdiff_t>(r1));
    for (std::size_t rows = r1 - r0; rows < pisos[i]; ++rows)
      out.columnas.push_back(kFillerRow);
  }
  out.primera_fila.push_back(static_cast<std::uint32_t>(out.columnas.size()));
  return out;
}

// Columns for a view width: 20 px come off the width, the rest is divided by the character width
// and floored, capped at the size_t maximum and never below 8. For example, width 300 with 7 px
// characters gives floor(280/7) = 40.
std::optional<std::size_t> ancho_ajuste_cols(float width, const EditorMetrics& m) {
  // Not finite (inf / inf is NaN, which no size_t holds): no wrap width either.
  if (!std::isfinite(width) || !std::isfinite(m.char_width))
    return std::nullopt;
  const float w = width - 20.0f;
  // The negated comparisons also reject NaN. A character width of 0.01 or less gives no wrap
  // width.
  if (!(w > 0.0f) || !(m.char_width > 0.01f))
    return std::nullopt;
  const double cols = std::floor(static_cast<double>(w) / static_cast<double>(m.char_width));
  const double most = static_cast<double>(std::numeric_limits<std::size_t>::max());
  const std::size_t c =
      cols >= most ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(cols);
  return std::max<std::size_t>(8, c);
}

// Maps a global row, counted before folds, to its line, the row's start column and, when the line
// has another row after it, that row's start. Without a map, or with an empty one, each row is a
// line, clamped to the last line.
RowDescription linea_de_fg(std::size_t lineas, const MapaAjuste* mapa, std::size_t global) {
  const std::size_t last_line = lineas == 0 ? 0 : lineas - 1;
  if (mapa == nullptr || mapa->columnas.empty())
    return {std::min(global, last_line), 0, std::nullopt};
  const std::size_t g = std::min(global, mapa->total() - 1);
  // The last line whose first row is at or before g.
  const auto it =
      std::upper_bound(mapa->primera_fila.begin(),
                       mapa->primera_fila.begin() + static_cast<std::ptrdiff_t>(mapa->lineas),
                       static_cast<std::uint32_t>(g));
  const std::size_t line = static_cast<std::size_t>(it - mapa->primera_fila.begin()) - 1;
  RowDescription row{line, mapa->columnas[g], std::nullopt};
  // next_start is set only while g+1 is still a row of the same line.
  if (g + 1 < mapa->primera_fila[std::min(lineas, line + 1)])
    row.next_start = mapa->columnas[g + 1];
  return row;
}

Disposicion Disposicion::create(std::size_t lineas, float alto_fila) {
  Disposicion d;
  d.lineas = lineas;
  // The row height is floored at 0.1 so the divisions by it in fila_en_y stay finite.
  d.alto_fila = alto_fila > 0.1f ? alto_fila : 0.1f;
  return d;
}

Disposicion& Disposicion::con_ajuste(std::shared_ptr<const MapaAjuste> m) {
  // A map built for another line count is dropped, and the layout then counts one row per line.
  mapa = (m && m->lineas == lineas) ? std::move(m) : nullptr;
  reindexar();
  return *this;
}

Disposicion& Disposicion::con_pliegues(std::vector<TramoPlegado> runs) {
  std::vector<TramoPlegado> kept;
  for (TramoPlegado t : runs) {
    if (lineas == 0 || t.inicio < 1 || t.inicio > lineas - 1 || t.fin < t.inicio)
      continue;
    t.fin = std::min(t.fin, lineas - 1);
    kept.push_back(t);
  }
  std::stable_sort(kept.begin(), kept.end(), [](const TramoPlegado& a, const TramoPlegado& b) {
    return a.inicio < b.inicio;
  });
  tramos.clear();
  for (const TramoPlegado& t : kept) {
    if (!tramos.empty() && t.inicio <= tramos.back().fin + 1)
      tramos.back().fin = std::max(tramos.back().fin, t.fin);
    else
      tramos.push_back(t);
  }
  reindexar();
  return *this;
}

// Computes, for each run in global rows: the rows hidden by earlier runs, its first row, its
// hidden row count, and its first row minus the rows hidden before it, which is its place in
// visible rows. Runs are sorted and disjoint, so inicio_global and inicio_visible ascend. For
// example, with no map and runs 2..3 and 6..6, the result is inicio_global {2,6}, ocultas {2,1},
// ocultas_previas {0,2}, inicio_visible {2,4}.
void Disposicion::reindexar() {
  const std::size_t n = tramos.size();
  ocultas_previas.assign(n, 0);
  inicio_global.assign(n, 0);
  ocultas.assign(n, 0);
  inicio_visible.assign(n, 0);
  std::size_t s = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t a = std::min(lineas, tramos[i].inicio);
    const std::size_t b = std::min(lineas, tramos[i].fin + 1);
    const std::size_t g0 = mapa ? mapa->primera_fila[a] : a;
    const std::size_t g1 = mapa ? mapa->primera_fila[b] : b;
    ocultas_previas[i] = s;
    inicio_global[i] = g0;
    ocultas[i] = g1 > g0 ? g1 - g0 : 0;
    inicio_visible[i] = g0 - std::min(g0, s);
    s += ocultas[i];
  }
}

std::size_t Disposicion::base() const {
  return mapa ? mapa->total() : lineas;
}

// The rows left after folds. A hidden count at or above the base gives 0, and filas() still
// reports 1 so an empty layout has a row to draw.
std::size_t Disposicion::visible_rows() const {
  const std::size_t hidden = tramos.empty() ? 0 : ocultas_previas.back() + ocultas.back();
  const std::size_t b = base();
  return hidden >= b ? 0 : b - hidden;
}

std::size_t Disposicion::filas() const {
  return std::max<std::size_t>(1, visible_rows());
}

std::size_t Disposicion::last_row() const {
  return filas() - 1;
}

float Disposicion::alto_total() const {
  return alto_fila * static_cast<float>(filas());
}

// Rows past the end are clamped to filas(), so y_de(filas()) is the bottom edge.
float Disposicion::y_de(std::size_t fila) const {
  return alto_fila * static_cast<float>(std::min(fila, filas()));
}

std::size_t Disposicion::fila_en_y(float y) const {
  if (!(y > 0.0f))
    return 0;
  // The small epsilon keeps a y that lands on a row boundary from falling into the row above
  // through rounding. For example, y=40 with row height 20 gives row 2. Zero, negative and NaN y
  // give row 0.
  const double r = std::floor(static_cast<double>(y) / static_cast<double>(alto_fila) + 0.0001);
  if (r >= static_cast<double>(last_row()))
    return last_row();
  return static_cast<std::size_t>(r);
}

// The last run starting at or before the line hides it when the line is within that run's end.
std::optional<TramoPlegado> Disposicion::pliegue_que_oculta(std::size_t line) const {
  const auto it =
      std::upper_bound(tramos.begin(), tramos.end(), line,
                       [](std::size_t l, const TramoPlegado& t) { return l < t.inicio; });
  if (it == tramos.begin())
    return std::nullopt;
  const TramoPlegado& t = *(it - 1);
  if (line <= t.fin)
    return t;
  return std::nullopt;
}

bool Disposicion::esta_oculta(std::size_t line) const {
  return pliegue_que_oculta(line).has_value();
}

// A hidden position maps to column 0 of the header line above its run. With a map, the row is the
// line's last row whose start column is at or before col. The rows hidden by runs starting at or
// before that row are then subtracted.
std::size_t Disposicion::fila_de_pos(std::size_t line, std::size_t col) const {
  std::size_t l = std::min(line, lineas == 0 ? 0 : lineas - 1);
  if (const auto t = pliegue_que_oculta(l)) {
    l = t->inicio - 1;
    col = 0;
  }
  std::size_t g = l;
  if (mapa) {
    const std::size_t r0 = mapa->primera_fila[l];
    const std::size_t r1 = mapa->primera_fila[l + 1];
    const auto first = mapa->columnas.begin() + static_cast<std::ptrdiff_t>(r0);
    const auto last = mapa->columnas.begin() + static_cast<std::ptrdiff_t>(r1);
    // Start columns ascend within a line and fillers (u32 max) come last, so they never match.
    const std::uint64_t c = std::min<std::uint64_t>(col, kFillerRow - 1);
    const std::size_t k = static_cast<std::size_t>(
        std::upper_bound(first, last, static_cast<std::uint32_t>(c)) - first);
    // k counts the starts that are <= col and is at least 1, since the first start is 0. For
    // example, starts {0,40,80} with col 50 give k=2, which is row r0+1.
    g = r0 + std::max<std::size_t>(k, 1) - 1;
  }
  if (!tramos.empty()) {
    const auto it = std::upper_bound(inicio_global.begin(), inicio_global.end(), g);
    if (it != inicio_global.begin()) {
      const std::size_t i = static_cast<std::size_t>(it - inicio_global.begin()) - 1;
      const std::size_t minus = ocultas_previas[i] + std::min(g - inicio_global[i], ocultas[i]);
      g = g > minus ? g - minus : 0;
    }
  }
  return std::min(g, last_row());
}

RowDescription Disposicion::linea_de_fila(std::size_t fila) const {
  std::size_t f = std::min(fila, last_row());
  if (!tramos.empty()) {
    const auto it = std::upper_bound(inicio_visible.begin(), inicio_visible.end(), f);
    if (it != inicio_visible.begin()) {
      const std::size_t i = static_cast<std::size_t>(it - inicio_visible.begin()) - 1;
      f += ocultas_previas[i] + ocultas[i];
    }
    const std::size_t b = base();
    f = std::min(f, b == 0 ? 0 : b - 1);
  }
  return linea_de_fg(lineas, mapa.get(), f);
}

// Byte offset of character column col in UTF-8 text. Each step skips a lead byte and, for a lead
// of 0xC0 or above, its continuation bytes. A column past the end gives the text's size.
std::size_t byte_de_columna(std::string_view text, std::size_t col) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < col; ++k) {
    if (i >= text.size())
      return text.size();
    const auto lead = static_cast<unsigned char>(text[i]);
    ++i;
    if (lead >= 0xC0)
      while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        ++i;
  }
  return std::min(i, text.size());
}

// A row's slice of its line, with the final break excluded. A row that is the whole line returns
// the whole line; otherwise the slice runs from the row's start column to the next row's start, or
// to the end. A filler row's start, the u32 maximum, lands past the end and yields empty text.
std::string texto_de_fila(std::string_view line, const RowDescription& row) {
  const std::string_view text = detail::without_final_break(line);
  if (row.is_whole_line())
    return std::string(text);
  const std::size_t b0 = byte_de_columna(text, row.start);
  const std::size_t b1 = row.next_start ? byte_de_columna(text, *row.next_start) : text.size();
  if (b0 >= b1)
    return {};
  return std::string(text.substr(b0, b1 - b0));
}

} // namespace tavok_widget_text_editor
