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

} // namespace

std::vector<Plegable> EditorState::plegables() const {
  return m_rows.plegables(m_document.buffer());
}

std::optional<Plegable> EditorState::plegable_en_linea(std::size_t line) const {
  return m_rows.plegable_en_linea(m_document.buffer(), line);
}

bool EditorState::hay_plegable_en(std::size_t line) const {
  return plegable_en_linea(line).has_value();
}

bool EditorState::esta_plegado(std::size_t line) const {
  return m_rows.esta_plegado(line);
}

bool EditorState::alternar_pliegue(std::size_t line) {
  if (m_rows.unfold(line))
    return true;
  if (!m_rows.fold(m_document.buffer(), line))
    return false;
  rescatar_caret();
  return true;
}

void EditorState::plegar_todo() {
  m_rows.fold_all(m_document.buffer());
  rescatar_caret();
}

std::vector<TramoPlegado> EditorState::tramos_plegados() const {
  return m_rows.tramos_plegados(m_document.buffer());
}

void EditorState::revelar(std::size_t line) {
  m_rows.revelar(m_document.buffer(), line);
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
  if (!m_rows.plegados().empty())
    d.con_pliegues(tramos_plegados());
  return d;
}

} // namespace tavok_widget_text_editor
