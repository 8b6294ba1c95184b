// Folds of the state, soft wrap and the row layout of the current text.

#include "tavok_widget_text_editor/state.h"

#include <algorithm>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

core::LineSource lineas_de(const Buffer& b) {
  return [&b](std::size_t l) -> std::optional<std::string> {
    if (l >= b.len_lines())
      return std::nullopt;
    return b.line(l);
  };
}

// This width is stored for a line when core::sangria gives none. ancho_de clamps real widths to
// one below it, so the two never collide.
constexpr std::uint32_t kSinTexto = std::numeric_limits<std::uint32_t>::max();

std::uint32_t ancho_de(const Buffer& b, std::size_t line) {
  const std::optional<std::size_t> w = core::sangria(b.line(line));
  return w ? static_cast<std::uint32_t>(std::min<std::size_t>(*w, kSinTexto - 1)) : kSinTexto;
}

} // namespace

// Keeps the cached widths in step with an edit without rescanning the buffer. The old lines of the
// edited span are replaced by placeholders and queued in pendientes, to be measured on the next
// sangrias() call.
void EditorState::anotar_sangrias(std::size_t line, std::size_t quitadas, std::size_t puestas) {
  Sangrias& s = m_sangrias;
  if (!s.valida)
    return;
  const std::size_t now = m_document.buffer().len_lines();
  std::size_t primera = line;
  std::size_t viejas = quitadas + 1;
  std::size_t nuevas = puestas + 1;
  // s.lineas is the count before the edit, so both sides match when the buffer changed by exactly
  // puestas minus quitadas lines.
  if (now + quitadas != s.lineas + puestas) {
    // A CR and an LF met or parted at the edge of the change: take the lines beside it too.
    primera = line > 0 ? line - 1 : 0;
    // The widened span starts one line earlier and reaches up to two lines past the edit, capped
    // at the old lines left from primera. nuevas then follows from the net change in line count.
    viejas = std::min(s.lineas - std::min(primera, s.lineas), line - primera + quitadas + 2);
    nuevas = viejas + now - s.lineas;
  }
  constexpr std::size_t kMaxPendientes = 4096;
  // A span that does not fit the old or new text, or a queue past kMaxPendientes, drops the cache
  // so that sangrias() rebuilds every line.
  if (primera + viejas > s.lineas || primera + nuevas > now ||
      s.pendientes.size() + nuevas > kMaxPendientes) {
    s.valida = false;
    return;
  }
  std::erase_if(s.pendientes, [&](std::size_t l) { return l >= primera && l < primera + viejas; });
  for (std::size_t& l : s.pendientes)
    if (l >= primera + viejas)
      l = l - viejas + nuevas;
  // A count change shifts every later width, so fines must be recomputed. Edits that keep the
  // count leave this to the width comparison in sangrias().
  if (viejas != nuevas) {
    const auto at = s.anchos.begin() + static_cast<std::ptrdiff_t>(primera);
    s.anchos.erase(at, at + static_cast<std::ptrdiff_t>(viejas));
    s.anchos.insert(s.anchos.begin() + static_cast<std::ptrdiff_t>(primera), nuevas, kSinTexto);
    s.fines_validos = false;
  }
  for (std::size_t l = primera; l < primera + nuevas; ++l)
    s.pendientes.push_back(l);
  s.lineas = now;
}

// Brings the cache up to date lazily even though the method is const. The cache is rescanned in
// full when it is invalid or its size disagrees with the buffer; otherwise only queued lines are
// remeasured. region_ends reruns only when some width actually changed.
const EditorState::Sangrias& EditorState::sangrias() const {
  Sangrias& s = m_sangrias;
  const std::size_t n = m_document.buffer().len_lines();
  if (!s.valida || s.anchos.size() != n || s.lineas != n) {
    s.anchos.resize(n);
    for (std::size_t l = 0; l < n; ++l)
      s.anchos[l] = ancho_de(m_document.buffer(), l);
    s.pendientes.clear();
    s.lineas = n;
    s.valida = true;
    s.fines_validos = false;
  }
  for (std::size_t l : s.pendientes) {
    if (l >= n)
      continue;
    const std::uint32_t w = ancho_de(m_document.buffer(), l);
    if (w != s.anchos[l]) {
      s.anchos[l] = w;
      s.fines_validos = false;
    }
  }
  s.pendientes.clear();
  if (!s.fines_validos) {
    s.fines = core::region_ends(s.anchos);
    s.fines_validos = true;
  }
  return s;
}

// A zero in fines means no foldable region starts on that line; any other value is the region's
// last line.
std::vector<Plegable> EditorState::plegables() const {
  const std::vector<std::uint32_t>& fines = sangrias().fines;
  std::vector<Plegable> regions;
  for (std::size_t l = 0; l < fines.size(); ++l)
    if (fines[l] != 0)
      regions.push_back({l, fines[l]});
  return regions;
}

std::optional<Plegable> EditorState::plegable_en_linea(std::size_t line) const {
  const std::vector<std::uint32_t>& fines = sangrias().fines;
  if (line >= fines.size() || fines[line] == 0)
    return std::nullopt;
  return Plegable{line, fines[line]};
}

bool EditorState::hay_plegable_en(std::size_t line) const {
  return plegable_en_linea(line).has_value();
}

bool EditorState::esta_plegado(std::size_t line) const {
  return std::binary_search(m_plegados.begin(), m_plegados.end(), line);
}

// m_plegados stays sorted for binary search. Unfolding needs no caret fix, while folding may hide
// the caret and so calls rescatar_caret.
bool EditorState::alternar_pliegue(std::size_t line) {
  const auto it = std::lower_bound(m_plegados.begin(), m_plegados.end(), line);
  if (it != m_plegados.end() && *it == line) {
    m_plegados.erase(it);
    return true;
  }
  if (!hay_plegable_en(line))
    return false;
  m_plegados.insert(it, line);
  rescatar_caret();
  return true;
}

// Folds only outermost regions. plegables() lists regions by start line, so a region starting at
// or before the last kept end is skipped. For example, regions 2 to 10, 4 to 6 and 12 to 15 keep 2
// and 12.
void EditorState::plegar_todo() {
  std::vector<std::size_t> kept;
  std::optional<std::size_t> last_end;
  for (const Plegable& p : plegables()) {
    if (!last_end || p.inicio > *last_end) {
      kept.push_back(p.inicio);
      last_end = p.fin;
    }
  }
  m_plegados = std::move(kept);
  rescatar_caret();
}

// A fold hides the lines after its start up to the region end. Stored starts whose region no
// longer exists are left out here but stay in m_plegados.
std::vector<TramoPlegado> EditorState::tramos_plegados() const {
  std::vector<TramoPlegado> runs;
  runs.reserve(m_plegados.size());
  for (std::size_t s : m_plegados) {
    if (const auto r = plegable_en_linea(s))
      runs.push_back({s + 1, r->fin});
  }
  return runs;
}

// Removes every fold whose hidden lines include line. A fold starting on line itself stays, since
// its first line is shown.
void EditorState::revelar(std::size_t line) {
  std::erase_if(m_plegados, [&](std::size_t s) {
    const auto r = plegable_en_linea(s);
    return r && s < line && line <= r->fin;
  });
}

void EditorState::revelar_caret() {
  revelar(m_selections.primary().caret.line);
}

// Default metrics suffice because only which lines are hidden matters. A hidden caret moves to
// column 0 of the fold's start line, then goes through snap_cursor.
void EditorState::rescatar_caret() {
  const Disposicion d = disposicion(EditorMetrics{});
  if (const auto run = d.pliegue_que_oculta(m_selections.primary().caret.line)) {
    m_selections.primary().set_caret(m_document.buffer(), run->inicio - 1, 0);
    snap_cursor(m_selections.primary(), 0);
  }
}

std::vector<std::size_t> EditorState::lineas_pegajosas(std::size_t line,
                                                       std::size_t maximum) const {
  if (maximum == 0)
    return {};
  std::vector<std::size_t> chain =
      core::cadena_de_bloques(line, 2000, lineas_de(m_document.buffer()));
  if (chain.size() > maximum)
    chain.erase(chain.begin(), chain.end() - static_cast<std::ptrdiff_t>(maximum));
  return chain;
}

void EditorState::set_ajuste(bool on) {
  if (on == m_ajuste)
    return;
  m_ajuste = on;
  if (!on) {
    m_mapa_ajuste.reset();
    m_clave_ajuste.reset();
  }
}

bool EditorState::alternar_ajuste() {
  set_ajuste(!m_ajuste);
  return m_ajuste;
}

// With wrap on, the horizontal scroll is zeroed and the map is rebuilt for the width's columns;
// the old map is kept when no column count comes back. With wrap off, a map exists only when
// m_pisos has one entry per line. That map is keyed with zero columns and rebuilt only when the
// revision, line count or floors change.
void EditorState::preparar_ajuste(float width, const EditorMetrics& metrics) {
  if (m_ajuste) {
    m_scroll_x = 0;
    if (const std::optional<std::size_t> cols = ancho_ajuste_cols(width, metrics))
      wrap_to_columns(*cols);
    return;
  }
  const std::size_t n = m_document.buffer().len_lines();
  if (m_pisos.size() != n) {
    m_mapa_ajuste.reset();
    m_clave_ajuste.reset();
    return;
  }
  const ClaveAjuste key{0, m_document.revision(), n, floors_hash()};
  if (m_clave_ajuste == key)
    return;
  m_mapa_ajuste = identity_with_floors();
  m_clave_ajuste = key;
}

std::uint64_t EditorState::floors_hash() const {
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < m_pisos.size(); ++i)
    h += static_cast<std::uint64_t>(i + 1) * static_cast<std::uint64_t>(m_pisos[i]);
  return h;
}

std::shared_ptr<const MapaAjuste> EditorState::identity_with_floors() const {
  auto m = MapaAjuste::identidad(m_document.buffer().len_lines());
  if (!m)
    return nullptr;
  return std::make_shared<const MapaAjuste>(con_piso(*m, m_pisos));
}

void EditorState::refresh_rows() {
  if (m_ajuste && m_clave_ajuste)
    wrap_to_columns(m_clave_ajuste->columnas);
}

void EditorState::wrap_to_columns(std::size_t columnas) {
  const std::size_t n = m_document.buffer().len_lines();
  const std::uint64_t h = floors_hash();
  const bool con_pisos = m_pisos.size() == n;
  const std::optional<std::size_t> cols = columnas;
  const ClaveAjuste key{*cols, m_document.revision(), n, h};
  if (m_clave_ajuste == key)
    return;
  // After edits at the same width, only the changed lines are cut again.
  if (m_clave_ajuste && m_cambios_validos && m_pisos.empty() && m_clave_ajuste->columnas == *cols &&
      m_clave_ajuste->pisos == h) {
    const std::optional<MapaAjuste> m = actualizar_mapa(
        m_mapa_ajuste.get(), *cols, m_clave_ajuste->lineas, m_cambios_ajuste, m_document.buffer());
    if (m) {
      // A map with one row per line carries no wrapping, so it is stored as null.
      m_mapa_ajuste =
          m->total() == m->lineas ? nullptr : std::make_shared<const MapaAjuste>(std::move(*m));
      m_clave_ajuste = key;
      m_cambios_ajuste.clear();
      return;
    }
  }
  const std::vector<std::size_t> lens = m_document.buffer().line_lens();
  std::optional<MapaAjuste> m = MapaAjuste::construir(*cols, n, lens, m_document.buffer());
  // If construir fails, each line falls back to one row, with floors applied when they match the
  // line count.
  if (!m) {
    m_mapa_ajuste = con_pisos ? identity_with_floors() : nullptr;
  } else {
    m_mapa_ajuste =
        std::make_shared<const MapaAjuste>(con_pisos ? con_piso(*m, m_pisos) : std::move(*m));
  }
  m_cambios_ajuste.clear();
  m_cambios_validos = true;
  m_clave_ajuste = key;
}

Disposicion EditorState::disposicion(const EditorMetrics& metrics) const {
  Disposicion d = Disposicion::nueva(m_document.buffer().len_lines(), metrics.line_height);
  d.con_ajuste(m_mapa_ajuste);
  if (!m_plegados.empty())
    d.con_pliegues(tramos_plegados());
  return d;
}

} // namespace tavok_widget_text_editor
