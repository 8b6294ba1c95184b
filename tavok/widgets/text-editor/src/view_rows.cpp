// Folds and the foldable regions of the text.

#include "tavok_widget_text_editor/view_rows.h"

#include <algorithm>
#include <limits>

namespace tavok_widget_text_editor {

namespace core = tavok_widget_text_editor_core;

namespace {

constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();

std::uint32_t width_of(const core::Buffer& b, std::size_t line) {
  const std::optional<std::size_t> w = core::sangria(b.line(line));
  return w ? static_cast<std::uint32_t>(std::min<std::size_t>(*w, kNoText - 1)) : kNoText;
}

} // namespace

// --- Folds.

bool ViewRows::esta_plegado(std::size_t line) const {
  return std::binary_search(m_plegados.begin(), m_plegados.end(), line);
}

std::vector<ViewRows::Plegable> ViewRows::plegables(const Buffer& b) const {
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
  const auto it = std::lower_bound(m_plegados.begin(), m_plegados.end(), line);
  if ((it != m_plegados.end() && *it == line) || !plegable_en_linea(b, line))
    return false;
  m_plegados.insert(it, line);
  return true;
}

bool ViewRows::unfold(std::size_t line) {
  const auto it = std::lower_bound(m_plegados.begin(), m_plegados.end(), line);
  if (it == m_plegados.end() || *it != line)
    return false;
  m_plegados.erase(it);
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
  m_plegados = std::move(kept);
}

std::vector<TramoPlegado> ViewRows::tramos_plegados(const Buffer& b) const {
  std::vector<TramoPlegado> runs;
  runs.reserve(m_plegados.size());
  for (std::size_t s : m_plegados) {
    if (const auto r = plegable_en_linea(b, s))
      runs.push_back({s + 1, r->fin});
  }
  return runs;
}

void ViewRows::revelar(const Buffer& b, std::size_t line) {
  std::erase_if(m_plegados, [&](std::size_t s) {
    const auto r = plegable_en_linea(b, s);
    return r && s < line && line <= r->fin;
  });
}

// --- Changes of the text.

void ViewRows::note_change(const Buffer& b, const LineChange& change) {
  note_indents(b, change);
  const auto [line, removed_lines, inserted_lines] = change;
  if ((removed_lines == 0 && inserted_lines == 0) || m_plegados.empty())
    return;
  std::vector<std::size_t> kept;
  for (std::size_t f : m_plegados) {
    if (f <= line)
      kept.push_back(f);
    else if (f > line + removed_lines)
      kept.push_back(f - removed_lines + inserted_lines);
  }
  m_plegados = std::move(kept);
}

void ViewRows::text_replaced() {
  m_indents.valid = false;
}

void ViewRows::note_indents(const Buffer& b, const LineChange& change) {
  Indents& s = m_indents;
  if (!s.valid)
    return;
  const auto [line, removed_lines, inserted_lines] = change;
  const std::size_t now = b.len_lines();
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

const ViewRows::Indents& ViewRows::indents(const Buffer& b) const {
  Indents& s = m_indents;
  const std::size_t n = b.len_lines();
  if (!s.valid || s.widths.size() != n || s.lineas != n) {
    s.widths.resize(n);
    for (std::size_t l = 0; l < n; ++l)
      s.widths[l] = width_of(b, l);
    s.pending.clear();
    s.lineas = n;
    s.valid = true;
    s.ends_valid = false;
  }
  for (std::size_t l : s.pending) {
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
