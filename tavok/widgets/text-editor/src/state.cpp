#include "tavok_widget_text_editor/state.h"

#include "tavok_widget_text_editor_core/chars.h"
#include "tavok_widget_text_editor_core/language.h"
#include "texto.h"

#include "platform/rope/rope.h"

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

// One change of the text: `removed` at `at` became `inserted`.
struct Change {
  std::size_t at = 0;
  std::string_view removed;
  std::string_view inserted;
  std::size_t removed_chars = 0;  // characters of removed
  std::size_t inserted_chars = 0; // characters of inserted
};

Change change_of(const EditDelta& d) {
  return {d.at, d.removed, d.inserted, core::count_chars(d.removed), core::count_chars(d.inserted)};
}

// Where offset p lands after a change: text after it moves with it; a place inside the removed
// text keeps its line and column when the change keeps the number of lines (a comment toggled,
// lines indented or moved), and otherwise goes to the change's start.
std::size_t seguir(std::size_t p, const Change& c) {
  if (p >= c.at + c.removed_chars)
    return p + c.inserted_chars - c.removed_chars;
  if (p <= c.at)
    return p;
  const std::vector<std::string_view> old_lines = platform::rope::split_lines(c.removed);
  const std::vector<std::string_view> new_lines = platform::rope::split_lines(c.inserted);
  if (old_lines.size() != new_lines.size())
    return c.at;
  std::size_t rest = p - c.at;
  std::size_t base = c.at;
  for (std::size_t i = 0; i < old_lines.size(); ++i) {
    const std::size_t old_len = core::count_chars(old_lines[i]);
    const std::size_t new_len = core::count_chars(new_lines[i]);
    if (rest < old_len || i + 1 == old_lines.size()) {
      const std::size_t room = new_len - (new_lines[i].ends_with('\n') ? 1 : 0);
      return base + std::min(rest, room);
    }
    rest -= old_len;
    base += new_len;
  }
  return c.at;
}

bool seguir_marca(Marca& m, const Change& c) {
  const Marca before = m;
  m.caret = seguir(m.caret, c);
  if (m.anchor)
    m.anchor = seguir(*m.anchor, c);
  return m.caret != before.caret || m.anchor != before.anchor;
}

// Selection range of a mark, start first.
std::pair<std::size_t, std::size_t> range_of(const Marca& m) {
  const std::size_t a = m.anchor.value_or(m.caret);
  return {std::min(a, m.caret), std::max(a, m.caret)};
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
  settle_cursors();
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
  // By offset: the end of a line broken by a lone CR is the start of the next one.
  const std::size_t o = m_buffer.pos_to_offset(p);
  if (m_buffer.pos_to_offset(m_cursor.caret) == o)
    return;
  for (const Cursor& c : m_extra)
    if (m_buffer.pos_to_offset(c.caret) == o)
      return;
  m_extra.push_back(Cursor{std::nullopt, p, col});
}

void EditorState::dedupe_cursors() {
  // Compared by offset: the end of a line broken by a lone CR and the start of the next one
  // are one place.
  std::set<std::size_t> seen{m_buffer.pos_to_offset(m_cursor.caret)};
  std::erase_if(m_extra, [&](const Cursor& c) {
    return !seen.insert(m_buffer.pos_to_offset(c.caret)).second;
  });
}

void EditorState::settle_cursors() {
  const auto valid = [&](Pos p) {
    const std::size_t line = std::min(p.line, m_buffer.last_line());
    return Pos{line, std::min(p.col, m_buffer.line_len_chars(line))};
  };
  const auto settle = [&](Cursor& c) {
    c.caret = valid(c.caret);
    if (c.anchor)
      c.anchor = valid(*c.anchor);
  };
  settle(m_cursor);
  for (Cursor& c : m_extra)
    settle(c);
  dedupe_cursors();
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

void EditorState::merge_cursors() {
  settle_cursors();
  struct Extent {
    std::size_t index; // 0 the primary cursor, then the extras in order
    std::size_t start, end;
  };
  std::vector<Cursor*> all{&m_cursor};
  for (Cursor& c : m_extra)
    all.push_back(&c);
  std::vector<Extent> ranges;
  ranges.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto [s, e] = range_of(marca_de(m_buffer, *all[i]));
    ranges.push_back({i, s, e});
  }
  std::sort(ranges.begin(), ranges.end(), [](const Extent& a, const Extent& b) {
    return a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  // Selections that share a place become one: they overlap, or an empty one lies inside the
  // other or at its edge. The earliest cursor of a group stays, holding the union.
  std::vector<bool> gone(all.size(), false);
  for (std::size_t g = 0; g < ranges.size();) {
    std::size_t end = ranges[g].end;
    std::size_t keep = ranges[g].index;
    bool empty = ranges[g].start == ranges[g].end;
    std::size_t k = g + 1;
    for (; k < ranges.size(); ++k) {
      const Extent& r = ranges[k];
      const bool r_empty = r.start == r.end;
      if (!(r.start < end || (r.start == end && (empty || r_empty))))
        break;
      gone[std::max(keep, r.index)] = true;
      keep = std::min(keep, r.index);
      if (r.end > end) {
        end = r.end;
        empty = r_empty;
      } else if (r.end == end) {
        empty = empty || r_empty;
      }
    }
    if (k > g + 1) {
      Cursor& a = *all[keep];
      const std::size_t s = ranges[g].start;
      const Marca m = marca_de(m_buffer, a);
      if (range_of(m) != std::pair{s, end}) {
        // The union, running the way the kept cursor ran.
        const bool forward = !m.anchor || *m.anchor <= m.caret;
        a.anchor = m_buffer.offset_to_pos(forward ? s : end);
        a.caret = m_buffer.offset_to_pos(forward ? end : s);
        a.preferred_col = a.caret.col;
      }
    }
    g = k;
  }
  std::vector<Cursor> kept;
  for (std::size_t j = 1; j < all.size(); ++j)
    if (!gone[j])
      kept.push_back(*all[j]);
  m_extra = std::move(kept);
}

bool EditorState::apply_edit_all(const Op& op, core::Coalesce coalesce, Grouping grouping) {
  merge_cursors();
  struct Entrada {
    Cursor* cursor;
    Marca marca;
    bool moved = false;
    bool swallowed = false; // its place was removed by an edit before its own
    bool follows = false;   // shares a line with a cursor that edits it: only follows
  };
  std::vector<Entrada> order;
  order.push_back({&m_cursor, marca_de(m_buffer, m_cursor)});
  for (Cursor& c : m_extra)
    order.push_back({&c, marca_de(m_buffer, c)});
  std::stable_sort(order.begin(), order.end(), [](const Entrada& a, const Entrada& b) {
    return a.marca.caret > b.marca.caret;
  });
  // An operation on whole lines runs once per line.
  if (grouping != Grouping::BySelection) {
    const auto lines_of = [&](const Cursor& c) {
      const std::size_t a = c.anchor ? c.anchor->line : c.caret.line;
      return std::pair{std::min(a, c.caret.line), std::max(a, c.caret.line)};
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
      const auto [f1, l1] = lines_of(*order[i].cursor);
      for (std::size_t k = 0; k < i && !order[i].follows; ++k) {
        if (order[k].follows)
          continue;
        const auto [f2, l2] = lines_of(*order[k].cursor);
        const bool several = f1 != l1 || f2 != l2;
        order[i].follows =
            std::max(f1, f2) <= std::min(l1, l2) && (grouping == Grouping::ByLine || several);
      }
    }
  }
  bool changed = false;
  for (std::size_t i = 0; i < order.size(); ++i) {
    Entrada& e = order[i];
    if (e.swallowed || e.follows)
      continue;
    // Every cursor works where the edits before it left it.
    if (e.moved)
      poner_marca(m_buffer, *e.cursor, e.marca, true);
    e.moved = false;
    if (std::optional<EditDelta> d = op(m_buffer, *e.cursor)) {
      anotar_cambio(d->at, d->removed, d->inserted);
      const Change change = change_of(*d);
      for (std::size_t k = 0; k < order.size(); ++k) {
        if (k == i)
          continue;
        Entrada& o = order[k];
        // A cursor still to come whose place this edit removed only follows it, and merges
        // with the cursor that made it.
        if (k > i && o.marca.caret > d->at && o.marca.caret < d->at + change.removed_chars)
          o.swallowed = true;
        o.moved |= seguir_marca(o.marca, change);
      }
      m_undo.push_coalesce(std::move(*d), coalesce);
      changed = true;
    }
    e.marca = marca_de(m_buffer, *e.cursor);
  }
  for (const Entrada& e : order)
    if (e.moved)
      poner_marca(m_buffer, *e.cursor, e.marca, true);
  settle_cursors();
  return changed;
}

void EditorState::editar_primario(const std::function<std::optional<EditDelta>()>& edit,
                                  bool apilar) {
  settle_cursors();
  std::vector<Marca> extras;
  extras.reserve(m_extra.size());
  for (const Cursor& c : m_extra)
    extras.push_back(marca_de(m_buffer, c));
  std::optional<EditDelta> d = edit();
  if (!d)
    return;
  anotar_cambio(d->at, d->removed, d->inserted);
  const Change change = change_of(*d);
  for (std::size_t i = 0; i < m_extra.size(); ++i)
    if (seguir_marca(extras[i], change))
      poner_marca(m_buffer, m_extra[i], extras[i], true);
  if (apilar)
    m_undo.push(std::move(*d));
  settle_cursors();
}

void EditorState::replace_selection(std::string_view raw) {
  const std::string text = as_single_line(raw);
  editar_primario([&] { return std::optional(core::replace_selection(m_buffer, m_cursor, text)); });
  ++m_revision;
}

void EditorState::registrar_edicion(const EditDelta& delta) {
  anotar_cambio(delta.at, delta.removed, delta.inserted);
  m_undo.push(delta);
  ++m_revision;
  settle_cursors();
}

bool EditorState::reemplazar_siguiente(const FindQuery& query, std::string_view replacement) {
  if (query.pattern.empty())
    return false;
  const std::string text = as_single_line(replacement);
  bool done = false;
  editar_primario([&] {
    std::optional<EditDelta> d = core::replace_next(m_buffer, query, m_cursor, text);
    done = d.has_value();
    return d;
  });
  if (done)
    ++m_revision;
  return done;
}

std::size_t EditorState::reemplazar_todo(const FindQuery& query, std::string_view replacement) {
  if (query.pattern.empty())
    return 0;
  const std::string text = as_single_line(replacement);
  std::size_t count = 0;
  editar_primario([&]() -> std::optional<EditDelta> {
    auto r = core::replace_all(m_buffer, query, m_cursor, text);
    if (!r)
      return std::nullopt;
    count = r->second;
    return std::move(r->first);
  });
  if (count > 0)
    ++m_revision;
  return count;
}

std::string EditorState::as_single_line(std::string_view text) const {
  return m_options.single_line ? detail::saltos_a_espacios(text) : std::string(text);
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
