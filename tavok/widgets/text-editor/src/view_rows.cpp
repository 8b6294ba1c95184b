// Folds and the foldable regions of the text, soft wrap and the row layout, scroll and drag.

#include "tavok_widget_text_editor/view_rows.h"

#include "text.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

// The width stored for lines core::sangria reports no width for; real widths are capped one below
// it.
constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();

std::uint32_t width_of(const core::Buffer& b, std::size_t line) {
  const std::optional<std::size_t> w = core::sangria(b.line(line));
  return w ? static_cast<std::uint32_t>(std::min<std::size_t>(*w, kNoText - 1)) : kNoText;
}

} // namespace

// --- Folds.

bool ViewRows::esta_plegado(std::size_t line) const {
  // m_folded is kept sorted and without duplicates by fold's insert at lower_bound, so a binary
  // search works.
  return std::binary_search(m_folded.begin(), m_folded.end(), line);
}

std::vector<ViewRows::Plegable> ViewRows::plegables(const Buffer& b) const {
  // A nonzero ends[l] marks a region from l to ends[l]; zero means no region starts there.
  // Scanning by l gives the regions sorted by start.
  const std::vector<std::uint32_t>& ends = indents(b).ends;
  std::vector<Plegable> regions;
  for (std::size_t l = 0; l < ends.size(); ++l)
    if (ends[l] != 0)
      regions.push_back({l, ends[l]});
  return regions;
}

std::optional<ViewRows::Plegable> ViewRows::plegable_en_linea(const Buffer& b,
                                                              std::size_t line) const {
  const std::vector<std::uint32_t>& ends = indents(b).ends;
  if (line >= ends.size() || ends[line] == 0)
    return std::nullopt;
  return Plegable{line, ends[line]};
}

bool ViewRows::fold(const Buffer& b, std::size_t line) {
  const auto it = std::lower_bound(m_folded.begin(), m_folded.end(), line);
  // Folding twice or folding a line with no region does nothing and returns false.
  if ((it != m_folded.end() && *it == line) || !plegable_en_linea(b, line))
    return false;
  m_folded.insert(it, line);
  return true;
}

bool ViewRows::unfold(std::size_t line) {
  const auto it = std::lower_bound(m_folded.begin(), m_folded.end(), line);
  if (it == m_folded.end() || *it != line)
    return false;
  m_folded.erase(it);
  return true;
}

void ViewRows::fold_all(const Buffer& b) {
  std::vector<std::size_t> kept;
  std::optional<std::size_t> last_end;
  for (const Plegable& p : plegables(b)) {
    if (!last_end || p.inicio > *last_end) {
      kept.push_back(p.inicio);
      last_end = p.fin;
    }
  }
  m_folded = std::move(kept);
}

std::vector<TramoPlegado> ViewRows::tramos_plegados(const Buffer& b) const {
  std::vector<TramoPlegado> runs;
  runs.reserve(m_folded.size());
  for (std::size_t s : m_folded) {
    // A fold whose region no longer exists hides nothing but is kept.
    if (const auto r = plegable_en_linea(b, s))
      runs.push_back({s + 1, r->fin});
  }
  return runs;
}

void ViewRows::revelar(const Buffer& b, std::size_t line) {
  // Unfolds every fold that hides the line, that is, where s < line <= fin. A fold whose header is
  // the line itself stays.
  std::erase_if(m_folded, [&](std::size_t s) {
    const auto r = plegable_en_linea(b, s);
    return r && s < line && line <= r->fin;
  });
}

// --- Soft wrap and the row map.

void ViewRows::set_ajuste(bool on) {
  // Turning wrap off drops the map and its key so nothing stale is reused.
  if (on == m_wrap)
    return;
  m_wrap = on;
  if (!on) {
    m_wrap_map.reset();
    m_wrap_key.reset();
  }
}

void ViewRows::preparar_ajuste(const Document& doc, float width, const EditorMetrics& metrics) {
  // With wrap, horizontal scroll is reset, and the text is wrapped at the column count the width
  // allows, if there is one.
  if (m_wrap) {
    m_scroll.dx = 0;
    if (const std::optional<std::size_t> cols = ancho_ajuste_cols(width, metrics))
      wrap_to_columns(doc, *cols);
    return;
  }
  const std::size_t n = doc.buffer().len_lines();
  // Without wrap, a map is only needed for the floors. Floors that do not match the line count
  // mean no map.
  if (m_floors.size() != n) {
    m_wrap_map.reset();
    m_wrap_key.reset();
    return;
  }
  // Column 0 in the key marks the unwrapped map, cached per revision, line count and floors.
  const WrapKey key{0, doc.revision(), n, floors_hash()};
  if (m_wrap_key == key)
    return;
  m_wrap_map = identity_with_floors(doc.buffer());
  m_wrap_key = key;
}

void ViewRows::refresh(const Document& doc) {
  // Re-wraps at the last column count so a new revision gets a current map.
  if (m_wrap && m_wrap_key)
    wrap_to_columns(doc, m_wrap_key->columns);
}

Disposicion ViewRows::disposicion(const Buffer& b, const EditorMetrics& metrics) const {
  Disposicion d = Disposicion::create(b.len_lines(), metrics.line_height);
  d.con_ajuste(m_wrap_map);
  if (!m_folded.empty())
    d.con_pliegues(tramos_plegados(b));
  return d;
}

std::uint64_t ViewRows::floors_hash() const {
  // A position-weighted sum used only as part of the cache key: [1,0] gives 1 and [0,1] gives 2.
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < m_floors.size(); ++i)
    h += static_cast<std::uint64_t>(i + 1) * static_cast<std::uint64_t>(m_floors[i]);
  return h;
}

std::shared_ptr<const MapaAjuste> ViewRows::identity_with_floors(const Buffer& b) const {
  auto m = MapaAjuste::identidad(b.len_lines());
  // When MapaAjuste::identidad yields nothing, there is no map.
  if (!m)
    return nullptr;
  return std::make_shared<const MapaAjuste>(con_piso(*m, m_floors));
}

void ViewRows::wrap_to_columns(const Document& doc, std::size_t columns) {
  const Buffer& b = doc.buffer();
  const std::size_t n = b.len_lines();
  const std::uint64_t h = floors_hash();
  const bool with_floors = m_floors.size() == n;
  const WrapKey key{columns, doc.revision(), n, h};
  if (m_wrap_key == key)
    return;
  // After edits at the same width, only the changed lines are cut again.
  if (m_wrap_key && m_changes_valid && m_floors.empty() && m_wrap_key->columns == columns &&
      m_wrap_key->floor_hash == h) {
    const std::optional<MapaAjuste> m =
        update_map(m_wrap_map.get(), columns, m_wrap_key->lines, m_wrap_changes, b);
    if (m) {
      m_wrap_map =
          m->total() == m->lineas ? nullptr : std::make_shared<const MapaAjuste>(std::move(*m));
      m_wrap_key = key;
      m_wrap_changes.clear();
      return;
    }
  }
  const std::vector<std::size_t> lens = b.line_lens();
  std::optional<MapaAjuste> m = MapaAjuste::construir(columns, n, lens, b);
  if (!m) {
    m_wrap_map = with_floors ? identity_with_floors(b) : nullptr;
  } else {
    m_wrap_map =
        std::make_shared<const MapaAjuste>(with_floors ? con_piso(*m, m_floors) : std::move(*m));
  }
  m_wrap_changes.clear();
  // A full rebuild starts a fresh change log.
  m_changes_valid = true;
  m_wrap_key = key;
}

// --- Scroll.

void ViewRows::scroll_by(std::int32_t delta_lines, std::size_t last_line) {
  // The row and the delta are added in wrapping 32-bit arithmetic and read as signed. Row 3 plus
  // -5 gives -2, which becomes 0; the result is clamped to last_line and the pixel offset is
  // cleared.
  const auto base = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_scroll.fila));
  const std::int64_t sum = static_cast<std::int64_t>(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(delta_lines)));
  m_scroll.fila = sum <= 0 ? 0 : std::min(static_cast<std::size_t>(sum), last_line);
  m_scroll.dy = 0;
}

void ViewRows::ensure_line_visible(std::size_t line, std::size_t visible_lines,
                                   std::size_t last_line) {
  // With no visible lines nothing moves.
  if (visible_lines == 0)
    return;
  if (line < m_scroll.fila)
    m_scroll.fila = line;
  else if (line >= m_scroll.fila + visible_lines)
    m_scroll.fila = line + 1 - visible_lines;
  m_scroll.fila = std::min(m_scroll.fila, last_line);
  m_scroll.dy = 0;
}

void ViewRows::desplazar_px(const Document& doc, const Viewport& viewport, float delta_y) {
  // The wrap map is prepared before the layout is built, so the scroll sees current rows.
  preparar_ajuste(doc, viewport.ancho_vista, viewport.metricas);
  m_scroll = viewport.desplazar_y(disposicion(doc.buffer(), viewport.metricas), delta_y);
}

void ViewRows::scroll_to_show(const Document& doc, const Viewport& viewport, Pos pos) {
  preparar_ajuste(doc, viewport.ancho_vista, viewport.metricas);
  const Disposicion d = disposicion(doc.buffer(), viewport.metricas);
  m_scroll = viewport.asegurar_fila_visible(d, d.fila_de_pos(pos.line, pos.col));
}

ViewRows::Pos ViewRows::pos_en(const Buffer& b, const Viewport& viewport, float x, float y) const {
  return viewport.pos_en(disposicion(b, viewport.metricas), b,
                         Monoespaciada(std::max(viewport.metricas.char_width, 0.01f)), x, y);
}

// --- Drag.

ViewRows::DragStep ViewRows::drag(const Buffer& b, const EditorMetrics& metrics, float x, float y,
                                  float dx, float dy) {
  // Rows are counted below the inset by line height and floored; columns are rounded to the
  // nearest one. Both go through to_index, so positions above or left of the inset give 0. A new
  // press is taken when no drag is active or the press point differs; after that, dx and dy build
  // up from it, and the caret column is clamped to the line's length.
  const float lh = metrics.line_height;
  const float cw = metrics.char_width;
  const std::size_t last = b.last_line();
  const auto line_at = [&](float py) {
    const std::size_t rows = detail::to_index(std::floor(static_cast<double>(py - kInsetY) / lh));
    // Clamping rows to last before adding keeps the sum from overflowing.
    return std::min(last, m_scroll.fila + std::min(rows, last));
  };
  const auto col_at = [&](float px) {
    return detail::to_index(std::round(static_cast<double>(px - kInsetX) / cw));
  };
  DragStep step;
  if (!m_drag.active || m_drag.x != x || m_drag.y != y) {
    step.press = Pos{line_at(y), col_at(x)};
    m_drag = {true, x, y, 0, 0};
  }
  m_drag.dx += dx;
  m_drag.dy += dy;
  const std::size_t line = line_at(y + m_drag.dy);
  step.caret = {line, std::min(b.line_len_chars(line), col_at(x + m_drag.dx))};
  return step;
}

// --- Changes of the text.

void ViewRows::note_change(const Buffer& b, const LineChange& change) {
  // The indent cache is updated first. The wrap change log holds up to 1024 changes; past that it
  // is dropped and marked invalid, which forces a full re-wrap.
  note_indents(b, change);
  if (m_changes_valid) {
    constexpr std::size_t kMaxChanges = 1024;
    if (m_wrap_changes.size() < kMaxChanges) {
      m_wrap_changes.push_back(change);
    } else {
      m_wrap_changes.clear();
      m_changes_valid = false;
    }
  }
  const auto [line, removed_lines, inserted_lines] = change;
  // Changes within one line, or no folds, leave folds as they are.
  if ((removed_lines == 0 && inserted_lines == 0) || m_folded.empty())
    return;
  std::vector<std::size_t> kept;
  for (std::size_t f : m_folded) {
    if (f <= line)
      kept.push_back(f);
    else if (f > line + removed_lines)
      kept.push_back(f - removed_lines + inserted_lines);
  }
  m_folded = std::move(kept);
}

// Marks the indent cache and wrap log stale so the next use rebuilds in full.
void ViewRows::text_replaced() {
  m_indents.valid = false;
  m_wrap_changes.clear();
  m_changes_valid = false;
}

// Replaces the widths of the changed lines with placeholders and queues them for remeasuring. When
// line counts disagree with the change, the window widens to the line before and the counts are
// recomputed. A window out of bounds, or more than 4096 pending lines, invalidates the cache
// instead.
void ViewRows::note_indents(const Buffer& b, const LineChange& change) {
  Indents& s = m_indents;
  if (!s.valid)
    return;
  const auto [line, removed_lines, inserted_lines] = change;
  const std::size_t now = b.len_lines();
  std::size_t first = line;
  std::size_t old_count = removed_lines + 1;
  std::size_t new_count = inserted_lines + 1;
  if (now + removed_lines != s.lines + inserted_lines) {
    // A CR and an LF met or parted at the edge of the change: take the lines beside it too.
    first = line > 0 ? line - 1 : 0;
    old_count = std::min(s.lines - std::min(first, s.lines), line - first + removed_lines + 2);
    new_count = old_count + now - s.lines;
  }
  constexpr std::size_t kMaxPending = 4096;
  if (first + old_count > s.lines || first + new_count > now ||
      s.pending.size() + new_count > kMaxPending) {
    s.valid = false;
    return;
  }
  // Pending lines inside the replaced window are dropped and later ones shifted, so indices match
  // the new text.
  std::erase_if(s.pending, [&](std::size_t l) { return l >= first && l < first + old_count; });
  for (std::size_t& l : s.pending)
    if (l >= first + old_count)
      l = l - old_count + new_count;
  // Region ends only need recomputing once the line count changes, or once a remeasured width
  // differs.
  if (old_count != new_count) {
    const auto at = s.widths.begin() + static_cast<std::ptrdiff_t>(first);
    s.widths.erase(at, at + static_cast<std::ptrdiff_t>(old_count));
    s.widths.insert(s.widths.begin() + static_cast<std::ptrdiff_t>(first), new_count, kNoText);
    s.ends_valid = false;
  }
  for (std::size_t l = first; l < first + new_count; ++l)
    s.pending.push_back(l);
  s.lines = now;
}

// The cache is filled lazily, which the const method can do only because m_indents is writable
// here. A missing cache or a size mismatch remeasures every line. Otherwise only the pending lines
// are remeasured, and the region ends are recomputed only if a width changed.
const ViewRows::Indents& ViewRows::indents(const Buffer& b) const {
  Indents& s = m_indents;
  const std::size_t n = b.len_lines();
  if (!s.valid || s.widths.size() != n || s.lines != n) {
    s.widths.resize(n);
    for (std::size_t l = 0; l < n; ++l)
      s.widths[l] = width_of(b, l);
    s.pending.clear();
    s.lines = n;
    s.valid = true;
    s.ends_valid = false;
  }
  for (std::size_t l : s.pending) {
    // Pending lines past the end are skipped.
    if (l >= n)
      continue;
    const std::uint32_t w = width_of(b, l);
    if (w != s.widths[l]) {
      s.widths[l] = w;
      s.ends_valid = false;
    }
  }
  s.pending.clear();
  if (!s.ends_valid) {
    s.ends = core::region_ends(s.widths);
    s.ends_valid = true;
  }
  return s;
}

} // namespace tavok_widget_text_editor
