/*
 * Keeps a primary cursor, extra cursors and a sorted set of guard lines. Extras are added only at
 * carets not already in use. settle clamps every position into the buffer and drops extras whose
 * caret offset repeats an earlier one. merge runs settle, then joins overlapping ranges into the
 * cursor that comes first, so the primary wins over any extra. The snap functions move a caret on
 * a guard line to the nearest unguarded line.
 */
#include "tavok_widget_text_editor/selections.h"

#include "marks.h"

#include <algorithm>
#include <optional>
#include <set>

namespace tavok_widget_text_editor {

using tavok_widget_text_editor_core::Pos;

std::vector<Selections::Cursor> Selections::all() const {
  std::vector<Cursor> all;
  all.reserve(1 + m_extras.size());
  all.push_back(m_primary);
  all.insert(all.end(), m_extras.begin(), m_extras.end());
  return all;
}

// Clamps to the buffer and compares by offset, so a place already holding a caret is ignored. The
// new cursor has no selection.
void Selections::add_at(const Buffer& buffer, std::size_t line, std::size_t col) {
  line = std::min(line, buffer.last_line());
  col = std::min(col, buffer.line_len_chars(line));
  const Pos p{line, col};
  const std::size_t o = buffer.pos_to_offset(p);
  if (buffer.pos_to_offset(m_primary.caret) == o)
    return;
  for (const Cursor& c : m_extras)
    if (buffer.pos_to_offset(c.caret) == o)
      return;
  m_extras.push_back(Cursor{std::nullopt, p, col});
}

void Selections::dedupe(const Buffer& buffer) {
  // Compared by offset: the end of a line broken by a lone CR and the start of the next one
  // are one place.
  std::set<std::size_t> seen{buffer.pos_to_offset(m_primary.caret)};
  // The primary's offset is seeded first, so the primary always survives, and among extras the
  // earliest at an offset is kept. Anchors are not compared.
  std::erase_if(m_extras, [&](const Cursor& c) {
    return !seen.insert(buffer.pos_to_offset(c.caret)).second;
  });
}

void Selections::settle(const Buffer& buffer) {
  const auto valid = [&](Pos p) {
    const std::size_t line = std::min(p.line, buffer.last_line());
    return Pos{line, std::min(p.col, buffer.line_len_chars(line))};
  };
  const auto settle_one = [&](Cursor& c) {
    c.caret = valid(c.caret);
    if (c.anchor)
      c.anchor = valid(*c.anchor);
  };
  for_each(settle_one);
  dedupe(buffer);
}

void Selections::select_all(const Buffer& buffer) {
  m_extras.clear();
  const std::size_t last = buffer.last_line();
  const std::size_t col = buffer.line_len_chars(last);
  m_primary.anchor = Pos{0, 0};
  m_primary.caret = Pos{last, col};
  m_primary.preferred_col = col;
}

void Selections::merge(const Buffer& buffer) {
  using detail::mark_of;
  using detail::range_of;
  settle(buffer);
  struct Extent {
    std::size_t index; // 0 the primary cursor, then the extras in order
    std::size_t start, end;
  };
  std::vector<Cursor*> all;
  for_each([&](Cursor& c) { all.push_back(&c); });
  std::vector<Extent> ranges;
  ranges.reserve(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto [s, e] = range_of(mark_of(buffer, *all[i]));
    ranges.push_back({i, s, e});
  }
  // Ties on start keep index order, so the lower index is seen first.
  std::sort(ranges.begin(), ranges.end(), [](const Extent& a, const Extent& b) {
    return a.start != b.start ? a.start < b.start : a.index < b.index;
  });
  std::vector<bool> gone(all.size(), false);
  for (std::size_t g = 0; g < ranges.size();) {
    std::size_t end = ranges[g].end;
    std::size_t keep = ranges[g].index;
    bool empty = ranges[g].start == ranges[g].end;
    std::size_t k = g + 1;
    for (; k < ranges.size(); ++k) {
      const Extent& r = ranges[k];
      const bool r_empty = r.start == r.end;
      // A range joins the group when it starts before the group's end, or exactly at it when
      // either side is empty. A caret at 8 and a range 5 to 8 merge, while ranges 2 to 5 and 5 to
      // 9 stay apart.
      if (!(r.start < end || (r.start == end && (empty || r_empty))))
        break;
      // The higher index of each pair is dropped, so the survivor is the lowest index in the
      // group. Index 0, the primary, is never dropped.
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
      const detail::Mark m = mark_of(buffer, a);
      if (range_of(m) != std::pair{s, end}) {
        // The survivor is stretched to the union and keeps its direction. A cursor without an
        // anchor counts as forward and gains one.
        const bool forward = !m.anchor || *m.anchor <= m.caret;
        a.anchor = buffer.offset_to_pos(forward ? s : end);
        a.caret = buffer.offset_to_pos(forward ? end : s);
        a.preferred_col = a.caret.col;
      }
    }
    g = k;
  }
  std::vector<Cursor> kept;
  for (std::size_t j = 1; j < all.size(); ++j)
    if (!gone[j])
      kept.push_back(*all[j]);
  m_extras = std::move(kept);
}

// Sorted and unique, so is_guard_line and the snap walk can binary search.
void Selections::set_guard_lines(std::vector<std::size_t> lines) {
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  m_guard_lines = std::move(lines);
}

bool Selections::is_guard_line(std::size_t line) const {
  return std::binary_search(m_guard_lines.begin(), m_guard_lines.end(), line);
}

void snap_cursor_off_guard(Selections::Cursor& cursor, const Selections::Buffer& buffer,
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
  // The column is preferred_col clamped to the line, and any selection is dropped.
  cursor.caret = Pos{*target, std::min(buffer.line_len_chars(*target), cursor.preferred_col)};
  cursor.anchor.reset();
}

void Selections::snap(Cursor& cursor, const Buffer& buffer, int direction) const {
  snap_cursor_off_guard(cursor, buffer, m_guard_lines, direction);
}

void Selections::snap_all(const Buffer& buffer, int direction) {
  if (m_guard_lines.empty())
    return;
  for_each([&](Cursor& c) { snap(c, buffer, direction); });
}

} // namespace tavok_widget_text_editor
