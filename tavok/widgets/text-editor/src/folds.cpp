// Folds of the state, soft wrap and the row layout of the current text.

#include "tavok_widget_text_editor/state.h"

#include <algorithm>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

core::LineSource lines_of(const Buffer& b) {
  return [&b](std::size_t l) -> std::optional<std::string> {
    if (l >= b.len_lines())
      return std::nullopt;
    return b.line(l);
  };
}

constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();

std::uint32_t width_of(const Buffer& b, std::size_t line) {
  const std::optional<std::size_t> w = core::sangria(b.line(line));
  return w ? static_cast<std::uint32_t>(std::min<std::size_t>(*w, kNoText - 1)) : kNoText;
}

} // namespace

void EditorState::record_indents(std::size_t line, std::size_t removed_lines,
                                 std::size_t inserted_lines) {
  Indents& s = m_indents;
  if (!s.valid)
    return;
  const std::size_t now = m_document.buffer().len_lines();
  std::size_t primera = line;
  std::size_t old_count = removed_lines + 1;
  std::size_t new_count = inserted_lines + 1;
  if (now + removed_lines != s.lineas + inserted_lines) {
    // A CR and an LF met or parted at the edge of the change: take the lines beside it too.
    primera = line > 0 ? line - 1 : 0;
    old_count =
        std::min(s.lineas - std::min(primera, s.lineas), line - primera + removed_lines + 2);
    new_count = old_count + now - s.lineas;
  }
  constexpr std::size_t kMaxPending = 4096;
  if (primera + old_count > s.lineas || primera + new_count > now ||
      s.pending.size() + new_count > kMaxPending) {
    s.valid = false;
    return;
  }
  std::erase_if(s.pending, [&](std::size_t l) { return l >= primera && l < primera + old_count; });
  for (std::size_t& l : s.pending)
    if (l >= primera + old_count)
      l = l - old_count + new_count;
  if (old_count != new_count) {
    const auto at = s.widths.begin() + static_cast<std::ptrdiff_t>(primera);
    s.widths.erase(at, at + static_cast<std::ptrdiff_t>(old_count));
    s.widths.insert(s.widths.begin() + static_cast<std::ptrdiff_t>(primera), new_count, kNoText);
    s.ends_valid = false;
  }
  for (std::size_t l = primera; l < primera + new_count; ++l)
    s.pending.push_back(l);
  s.lineas = now;
}

const EditorState::Indents& EditorState::indents() const {
  Indents& s = m_indents;
  const std::size_t n = m_document.buffer().len_lines();
  if (!s.valid || s.widths.size() != n || s.lineas != n) {
    s.widths.resize(n);
    for (std::size_t l = 0; l < n; ++l)
      s.widths[l] = width_of(m_document.buffer(), l);
    s.pending.clear();
    s.lineas = n;
    s.valid = true;
    s.ends_valid = false;
  }
  for (std::size_t l : s.pending) {
    if (l >= n)
      continue;
    const std::uint32_t w = width_of(m_document.buffer(), l);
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

std::vector<Plegable> EditorState::plegables() const {
  const std::vector<std::uint32_t>& ends = indents().ends;
  std::vector<Plegable> regions;
  for (std::size_t l = 0; l < ends.size(); ++l)
    if (ends[l] != 0)
      regions.push_back({l, ends[l]});
  return regions;
}

std::optional<Plegable> EditorState::plegable_en_linea(std::size_t line) const {
  const std::vector<std::uint32_t>& ends = indents().ends;
  if (line >= ends.size() || ends[line] == 0)
    return std::nullopt;
  return Plegable{line, ends[line]};
}

bool EditorState::hay_plegable_en(std::size_t line) const {
  return plegable_en_linea(line).has_value();
}

bool EditorState::esta_plegado(std::size_t line) const {
  return std::binary_search(m_plegados.begin(), m_plegados.end(), line);
}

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

std::vector<TramoPlegado> EditorState::tramos_plegados() const {
  std::vector<TramoPlegado> runs;
  runs.reserve(m_plegados.size());
  for (std::size_t s : m_plegados) {
    if (const auto r = plegable_en_linea(s))
      runs.push_back({s + 1, r->fin});
  }
  return runs;
}

void EditorState::revelar(std::size_t line) {
  std::erase_if(m_plegados, [&](std::size_t s) {
    const auto r = plegable_en_linea(s);
    return r && s < line && line <= r->fin;
  });
}

void EditorState::revelar_caret() {
  revelar(m_selections.primary().caret.line);
}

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
      core::cadena_de_bloques(line, 2000, lines_of(m_document.buffer()));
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
  const bool with_floors = m_pisos.size() == n;
  const std::optional<std::size_t> cols = columnas;
  const ClaveAjuste key{*cols, m_document.revision(), n, h};
  if (m_clave_ajuste == key)
    return;
  // After edits at the same width, only the changed lines are cut again.
  if (m_clave_ajuste && m_changes_valid && m_pisos.empty() && m_clave_ajuste->columnas == *cols &&
      m_clave_ajuste->pisos == h) {
    const std::optional<MapaAjuste> m = update_map(
        m_mapa_ajuste.get(), *cols, m_clave_ajuste->lineas, m_wrap_changes, m_document.buffer());
    if (m) {
      m_mapa_ajuste =
          m->total() == m->lineas ? nullptr : std::make_shared<const MapaAjuste>(std::move(*m));
      m_clave_ajuste = key;
      m_wrap_changes.clear();
      return;
    }
  }
  const std::vector<std::size_t> lens = m_document.buffer().line_lens();
  std::optional<MapaAjuste> m = MapaAjuste::construir(*cols, n, lens, m_document.buffer());
  if (!m) {
    m_mapa_ajuste = with_floors ? identity_with_floors() : nullptr;
  } else {
    m_mapa_ajuste =
        std::make_shared<const MapaAjuste>(with_floors ? con_piso(*m, m_pisos) : std::move(*m));
  }
  m_wrap_changes.clear();
  m_changes_valid = true;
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
