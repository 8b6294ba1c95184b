// Folds of the state, soft wrap and the row layout of the current text (kept by ViewRows).

#include "tavok_widget_text_editor/state.h"

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

// Adapts a buffer to the line source that the core block search reads, giving nullopt for any line
// past the last. The lambda holds the buffer by reference, so the source must not outlive it.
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

// Unfolding is tried first, so a folded header toggles open. Only a newly made fold can hide the
// caret, which is why the caret is rescued only on that path.
bool EditorState::alternar_pliegue(std::size_t line) {
  if (m_rows.unfold(line))
    return true;
  if (!m_rows.fold(m_document.buffer(), line))
    return false;
  rescatar_caret();
  return true;
}

// Folding every outermost region may hide the caret, so it is rescued afterwards.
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
  // Only the last `maximum` entries of the chain are kept. For example, a chain of 5 with maximum
  // 3 drops its first 2.
  std::vector<std::size_t> chain =
      core::cadena_de_bloques(line, 2000, lines_of(m_document.buffer()));
  if (chain.size() > maximum)
    chain.erase(chain.begin(), chain.end() - static_cast<std::ptrdiff_t>(maximum));
  return chain;
}

void EditorState::set_ajuste(bool on) {
  m_rows.set_ajuste(on);
}

bool EditorState::alternar_ajuste() {
  m_rows.set_ajuste(!m_rows.ajuste());
  return m_rows.ajuste();
}

void EditorState::preparar_ajuste(float width, const EditorMetrics& metrics) {
  m_rows.preparar_ajuste(m_document, width, metrics);
}

Disposicion EditorState::disposicion(const EditorMetrics& metrics) const {
  return m_rows.disposicion(m_document.buffer(), metrics);
}

} // namespace tavok_widget_text_editor
