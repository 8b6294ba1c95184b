#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "tavok_widget_text_editor_core/language.h"
#include "texto.h"

#include <algorithm>
#include <set>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

// A cursor held as character offsets while the text under it changes.
struct Marca {
  std::size_t caret = 0;
  std::optional<std::size_t> anchor;
};

Marca marca_de(const Buffer& b, const Cursor& c) {
  Marca m{b.pos_to_offset(c.caret), std::nullopt};
  if (c.anchor)
    m.anchor = b.pos_to_offset(*c.anchor);
  return m;
}

// Where offset p lands after `removed` characters at `at` became `inserted` characters: text
// after the change moves with it, a place inside the removed text goes to its start.
std::size_t seguir(std::size_t p, std::size_t at, std::size_t removed, std::size_t inserted) {
  if (p >= at + removed)
    return p + inserted - removed;
  if (p > at)
    return at;
  return p;
}

bool seguir_marca(Marca& m, std::size_t at, std::size_t removed, std::size_t inserted) {
  const Marca before = m;
  m.caret = seguir(m.caret, at, removed, inserted);
  if (m.anchor)
    m.anchor = seguir(*m.anchor, at, removed, inserted);
  return m.caret != before.caret || m.anchor != before.anchor;
}

void poner_marca(const Buffer& b, Cursor& c, const Marca& m, bool moved) {
  c.caret = b.offset_to_pos(m.caret);
  c.anchor = m.anchor ? std::optional<Pos>(b.offset_to_pos(*m.anchor)) : std::nullopt;
  if (moved)
    c.preferred_col = c.caret.col;
}

} // namespace

EditorState::EditorState(EditorOptions options) : m_options(options) {}

std::optional<std::string> EditorState::line(std::size_t l) const {
  if (l >= m_buffer.len_lines())
    return std::nullopt;
  return m_buffer.line(l);
}

std::optional<std::string> EditorState::selected_text() const {
  if (!m_cursor.has_selection())
    return std::nullopt;
  const auto [start, end] = m_cursor.selection_range(m_buffer);
  if (start == end)
    return std::nullopt;
  return m_buffer.slice(start, end);
}

void EditorState::set_text(std::string_view text) {
  m_buffer.set_text(text);
  m_sangrias.valida = false;
  m_guard_lines.clear();
  const std::size_t last = m_buffer.last_line();
  m_cursor.set_caret(m_buffer, last, m_buffer.line_len_chars(last));
  m_undo.clear();
  ++m_revision;
  m_tree_cache.invalidate();
  m_cambios_ajuste.clear();
  m_cambios_validos = false;
}

std::vector<Cursor> EditorState::all_cursors() const {
  std::vector<Cursor> all;
  all.reserve(1 + m_extra.size());
  all.push_back(m_cursor);
  all.insert(all.end(), m_extra.begin(), m_extra.end());
  return all;
}

void EditorState::add_cursor_at(std::size_t line, std::size_t col) {
  line = std::min(line, m_buffer.last_line());
  col = std::min(col, m_buffer.line_len_chars(line));
  const Pos p{line, col};
  if (m_cursor.caret == p)
    return;
  for (const Cursor& c : m_extra)
    if (c.caret == p)
      return;
  m_extra.push_back(Cursor{std::nullopt, p, col});
}

void EditorState::dedupe_cursors() {
  std::set<std::pair<std::size_t, std::size_t>> seen{{m_cursor.caret.line, m_cursor.caret.col}};
  std::erase_if(m_extra, [&](const Cursor& c) {
    return !seen.insert({c.caret.line, c.caret.col}).second;
  });
}

void EditorState::select_all() {
  m_extra.clear();
  const std::size_t last = m_buffer.last_line();
  const std::size_t col = m_buffer.line_len_chars(last);
  m_cursor.anchor = Pos{0, 0};
  m_cursor.caret = Pos{last, col};
  m_cursor.preferred_col = col;
}

void EditorState::set_guard_lines(std::vector<std::size_t> lines) {
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  m_guard_lines = std::move(lines);
}

bool EditorState::is_guard_line(std::size_t line) const {
  return std::binary_search(m_guard_lines.begin(), m_guard_lines.end(), line);
}

void snap_cursor_off_guard(Cursor& cursor, const Buffer& buffer,
                           const std::vector<std::size_t>& guard_lines, int direction) {
  const std::size_t n = buffer.len_lines();
  if (guard_lines.empty() || n == 0)
    return;
  const std::size_t l = std::min(cursor.caret.line, n - 1);
  const auto guarded = [&](std::size_t line) {
    return std::binary_search(guard_lines.begin(), guard_lines.end(), line);
  };
  if (!guarded(l))
    return;
  const auto walk = [&](int d) -> std::optional<std::size_t> {
    for (std::size_t k = l;;) {
      if (d < 0) {
        if (k == 0)
          return std::nullopt;
        --k;
      } else {
        if (k + 1 >= n)
          return std::nullopt;
        ++k;
      }
      if (!guarded(k))
        return k;
    }
  };
  const int d = direction < 0 ? -1 : 1;
  std::optional<std::size_t> target = walk(d);
  if (!target)
    target = walk(-d);
  if (!target)
    return;
  cursor.caret = Pos{*target, std::min(buffer.line_len_chars(*target), cursor.preferred_col)};
  cursor.anchor.reset();
}

void EditorState::snap_cursor(Cursor& c, int direction) const {
  snap_cursor_off_guard(c, m_buffer, m_guard_lines, direction);
}

void EditorState::snap_off_guards(int direction) {
  if (m_guard_lines.empty())
    return;
  snap_cursor(m_cursor, direction);
  for (Cursor& c : m_extra)
    snap_cursor(c, direction);
}

InputEdit compute_input_edit(std::size_t start_byte, std::size_t start_row, std::size_t start_col,
                             const EditDelta& delta) {
  const auto end_point = [&](std::string_view text) {
    const std::size_t lf = text.rfind('\n');
    if (lf == std::string_view::npos)
      return core::TextPoint{start_row, start_col + text.size()};
    const auto k = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return core::TextPoint{start_row + k, text.size() - lf - 1};
  };
  InputEdit e;
  e.start_byte = start_byte;
  e.old_end_byte = start_byte + delta.removed.size();
  e.new_end_byte = start_byte + delta.inserted.size();
  e.start_point = {start_row, start_col};
  e.old_end_point = end_point(delta.removed);
  e.new_end_point = end_point(delta.inserted);
  return e;
}

void EditorState::anotar_cambio(std::size_t at, std::string_view removed,
                                std::string_view inserted) {
  m_pending_edits.push_back(core::input_edit(m_buffer, at, removed, inserted));
  // Folds below the change follow their lines; a fold whose header was removed goes away.
  const std::size_t quitadas = detail::contar_saltos(removed);
  const std::size_t puestas = detail::contar_saltos(inserted);
  const std::size_t line = m_buffer.char_to_line(std::min(at, m_buffer.len_chars()));
  anotar_sangrias(line, quitadas, puestas);
  if (m_cambios_validos) {
    constexpr std::size_t kMaxCambios = 1024;
    if (m_cambios_ajuste.size() < kMaxCambios) {
      m_cambios_ajuste.push_back({line, quitadas, puestas});
    } else {
      m_cambios_ajuste.clear();
      m_cambios_validos = false;
    }
  }
  if ((quitadas == 0 && puestas == 0) || m_plegados.empty())
    return;
  std::vector<std::size_t> kept;
  for (std::size_t f : m_plegados) {
    if (f <= line)
      kept.push_back(f);
    else if (f > line + quitadas)
      kept.push_back(f - quitadas + puestas);
  }
  m_plegados = std::move(kept);
}

bool EditorState::apply_edit_all(const Op& op, core::Coalesce coalesce) {
  struct Entrada {
    Cursor* cursor;
    std::size_t offset;
    Marca marca;
    bool moved = false;
  };
  std::vector<Entrada> order;
  order.push_back({&m_cursor, m_buffer.pos_to_offset(m_cursor.caret), {}});
  for (Cursor& c : m_extra)
    order.push_back({&c, m_buffer.pos_to_offset(c.caret), {}});
  std::stable_sort(order.begin(), order.end(),
                   [](const Entrada& a, const Entrada& b) { return a.offset > b.offset; });
  bool changed = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Entrada& e = order[i];
    if (std::optional<EditDelta> d = op(m_buffer, *e.cursor)) {
      anotar_cambio(d->at, d->removed, d->inserted);
      const std::size_t removed = core::count_chars(d->removed);
      const std::size_t inserted = core::count_chars(d->inserted);
      for (std::size_t k = 0; k < i; ++k)
        order[k].moved |= seguir_marca(order[k].marca, d->at, removed, inserted);
      m_undo.push_coalesce(std::move(*d), coalesce);
      changed = true;
    }
    e.marca = marca_de(m_buffer, *e.cursor);
  }
  for (const Entrada& e : order)
    if (e.moved)
      poner_marca(m_buffer, *e.cursor, e.marca, true);
  dedupe_cursors();
  return changed;
}

void EditorState::editar_primario(const std::function<std::optional<EditDelta>()>& edit,
                                  bool apilar) {
  std::vector<Marca> extras;
  extras.reserve(m_extra.size());
  for (const Cursor& c : m_extra)
    extras.push_back(marca_de(m_buffer, c));
  std::optional<EditDelta> d = edit();
  if (!d)
    return;
  anotar_cambio(d->at, d->removed, d->inserted);
  const std::size_t removed = core::count_chars(d->removed);
  const std::size_t inserted = core::count_chars(d->inserted);
  for (std::size_t i = 0; i < m_extra.size(); ++i)
    if (seguir_marca(extras[i], d->at, removed, inserted))
      poner_marca(m_buffer, m_extra[i], extras[i], true);
  if (apilar)
    m_undo.push(std::move(*d));
}

void EditorState::replace_selection(std::string_view text) {
  editar_primario([&] { return std::optional(core::replace_selection(m_buffer, m_cursor, text)); });
  ++m_revision;
}

void EditorState::registrar_edicion(const EditDelta& delta) {
  anotar_cambio(delta.at, delta.removed, delta.inserted);
  m_undo.push(delta);
  ++m_revision;
}

bool EditorState::reemplazar_siguiente(const FindQuery& query, std::string_view replacement) {
  if (query.pattern.empty())
    return false;
  std::optional<EditDelta> d = core::replace_next(m_buffer, query, m_cursor, replacement);
  if (!d)
    return false;
  registrar_edicion(*d);
  return true;
}

std::size_t EditorState::reemplazar_todo(const FindQuery& query, std::string_view replacement) {
  if (query.pattern.empty())
    return 0;
  auto r = core::replace_all(m_buffer, query, m_cursor, replacement);
  if (!r)
    return 0;
  registrar_edicion(r->first);
  dedupe_cursors();
  return r->second;
}

SpanLines EditorState::highlighted_spans(Language language) const {
  if (language == Language::Text)
    return {};
  if (m_highlight_cache && m_highlight_cache->revision == m_revision &&
      m_highlight_cache->language == language)
    return m_highlight_cache->spans;
  std::vector<InputEdit> edits = std::exchange(m_pending_edits, {});
  m_tree_cache.apply_pending_edits(edits);
  const std::string text = m_buffer.text();
  SpanLines spans = core::Highlighter(language).highlight(text, m_tree_cache);
  m_highlight_cache = HighlightCache{spans, m_revision, language};
  return spans;
}

} // namespace tavok_widget_text_editor
