// Placing grid items (8.3-8.5): definite line placement, spans, and the auto-placement
// algorithm in sparse or dense packing along rows or columns.

#include <algorithm>
#include <map>

#include "grid.h"

namespace platform::flexgrid::detail {
namespace {

// One axis of an item's placement, in line indices relative to the explicit grid's first
// line (0); a span without a definite line is left for auto-placement.
struct AxisPlace {
  // Set once both lines are known; while it is false, only span is meaningful.
  bool definite = false;
  int start = 0;
  int end = 0;
  int span = 1;
};

// Line values of 0 count as absent. An index can come out negative, for example -5 with three
// explicit tracks, and place_grid_items later turns that into implicit tracks before the explicit
// grid.
AxisPlace resolve_axis(const Line<GridPlacement>& p, int explicit_count) {
  auto is_line = [](const GridPlacement& g) {
    return g.kind == GridPlacement::Kind::Line && g.value != 0;
  };
  auto span_of = [](const GridPlacement& g) {
    return g.kind == GridPlacement::Kind::Span ? std::max<int>(g.value, 1) : 1;
  };
  // Line n counts from 1 at the start; -1 is the explicit grid's last line.
  auto index = [&](const GridPlacement& g) {
    return g.value > 0 ? g.value - 1 : explicit_count + 1 + g.value;
  };
  AxisPlace r;
  if (is_line(p.start) && is_line(p.end)) {
    r.start = index(p.start);
    r.end = index(p.end);
    // Reversed lines such as 4 / 2 cover the same tracks as 2 / 4, so both give [1, 3).
    if (r.end < r.start)
      std::swap(r.start, r.end);
    if (r.end == r.start)
      r.end = r.start + 1;
    r.definite = true;
  } else if (is_line(p.start)) {
    r.start = index(p.start);
    r.end = r.start + (p.end.kind == GridPlacement::Kind::Span ? span_of(p.end) : 1);
    r.definite = true;
  } else if (is_line(p.end)) {
    r.end = index(p.end);
    r.start = r.end - (p.start.kind == GridPlacement::Kind::Span ? span_of(p.start) : 1);
    r.definite = true;
  } else {
    // Neither side names a line, so the span comes from the start if it is a Span, otherwise from
    // the end, and defaults to 1.
    r.span = p.start.kind == GridPlacement::Kind::Span ? span_of(p.start) : span_of(p.end);
  }
  if (r.definite)
    r.span = r.end - r.start;
  return r;
}

// Cells taken, indexed [major][minor].
class Occupancy {
public:
  // Cells beyond the stored rows or columns have never been taken, so they count as free. This
  // lets the search loops below always find room past the used area.
  bool free(int major_start, int major_end, int minor_start, int minor_end) const {
    for (int a = major_start; a < major_end; ++a) {
      if (a >= static_cast<int>(m_cells.size()))
        break;
      const auto& row = m_cells[static_cast<std::size_t>(a)];
      for (int b = minor_start; b < minor_end && b < static_cast<int>(row.size()); ++b) {
        if (row[static_cast<std::size_t>(b)])
          return false;
      }
    }
    return true;
  }
  // Grows the storage on demand, so nothing has to be sized in advance.
  void take(int major_start, int major_end, int minor_start, int minor_end) {
    if (static_cast<int>(m_cells.size()) < major_end)
      m_cells.resize(static_cast<std::size_t>(major_end));
    for (int a = major_start; a < major_end; ++a) {
      auto& row = m_cells[static_cast<std::size_t>(a)];
      if (static_cast<int>(row.size()) < minor_end)
        row.resize(static_cast<std::size_t>(minor_end));
      for (int b = minor_start; b < minor_end; ++b)
        row[static_cast<std::size_t>(b)] = true;
    }
  }

private:
  std::vector<std::vector<bool>> m_cells;
};

} // namespace

Placement place_grid_items(Ctx& ctx, std::uint32_t node, std::array<int, 2> explicit_counts) {
  const Style& st = ctx.node(node).style;
  const bool row_flow =
      st.grid_auto_flow == GridAutoFlow::Row || st.grid_auto_flow == GridAutoFlow::RowDense;
  const bool dense =
      st.grid_auto_flow == GridAutoFlow::RowDense || st.grid_auto_flow == GridAutoFlow::ColumnDense;
  // Auto-placement moves along the minor axis and wraps to the next major line. In row flow, major
  // is the rows and minor is the columns.
  const int major = row_flow ? kRows : kColumns;
  const int minor = row_flow ? kColumns : kRows;

  Placement out;
  std::vector<std::array<AxisPlace, 2>> places;
  for (NodeId child : ctx.node(node).children) {
    const Style& cs = ctx.node(child.slot()).style;
    // Hidden and absolutely positioned children get no item, which keeps out.items and places
    // index-aligned.
    if (cs.display == Display::None || cs.position == Position::Absolute)
      continue;
    GridItem item;
    item.node = child.slot();
    out.items.push_back(item);
    places.push_back({resolve_axis(cs.grid_column, explicit_counts[kColumns]),
                      resolve_axis(cs.grid_row, explicit_counts[kRows])});
  }

  // Lines before the explicit grid become implicit tracks at the start.
  for (const auto& p : places) {
    // The most negative definite start sets how many implicit tracks come first. A start of -2
    // gives before = 2, and every definite line then shifts by 2.
    for (int a = 0; a < 2; ++a) {
      if (p[a].definite)
        out.before[a] = std::max(out.before[a], -p[a].start);
    }
  }
  for (auto& p : places) {
    for (int a = 0; a < 2; ++a) {
      if (p[a].definite) {
        p[a].start += out.before[a];
        p[a].end += out.before[a];
      }
    }
  }
  // The width auto-placement may use in the minor axis. It is widened to every definite end and to
  // every auto span, so any auto item fits in some major line and the search at step 3 ends.
  int minor_count = out.before[minor] + explicit_counts[minor];
  for (const auto& p : places) {
    minor_count = std::max(minor_count, p[minor].definite ? p[minor].end : p[minor].span);
  }

  Occupancy cells;
  auto place = [&](std::size_t i, int major_start, int minor_start) {
    auto& p = places[i];
    p[major] = {true, major_start, major_start + p[major].span, p[major].span};
    p[minor] = {true, minor_start, minor_start + p[minor].span, p[minor].span};
    cells.take(p[major].start, p[major].end, p[minor].start, p[minor].end);
  };
  // 1. Items fixed in both axes.
  for (const auto& p : places) {
    if (p[0].definite && p[1].definite) {
      cells.take(p[major].start, p[major].end, p[minor].start, p[minor].end);
    }
  }
  // 2. Items locked to a row (a column in column flow).
  std::map<int, int> row_cursor;
  for (std::size_t i = 0; i < places.size(); ++i) {
    auto& p = places[i];
    if (!p[major].definite || p[minor].definite)
      continue;
    // Sparse packing resumes after the last item locked to the same major line, while dense
    // packing searches from 0. The scan always stops, because cells past the taken area are free.
    int c = dense ? 0 : row_cursor[p[major].start];
    while (!cells.free(p[major].start, p[major].end, c, c + p[minor].span))
      ++c;
    place(i, p[major].start, c);
    row_cursor[p[major].start] = c + p[minor].span;
  }
  // 3. The rest, with the auto-placement cursor.
  int cur_major = 0, cur_minor = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    auto& p = places[i];
    if (p[major].definite)
      continue;
    if (dense)
      cur_major = cur_minor = 0;
    if (p[minor].definite) {
      // In sparse packing the cursor never moves backwards: an item whose fixed minor line lies
      // before the cursor goes to the next major line.
      if (!dense && p[minor].start < cur_minor)
        ++cur_major;
      cur_minor = p[minor].start;
      while (!cells.free(cur_major, cur_major + p[major].span, p[minor].start, p[minor].end)) {
        ++cur_major;
      }
      place(i, cur_major, p[minor].start);
      continue;
    }
    // Scans the minor positions within minor_count, then moves to the next major line and starts
    // again at 0.
    for (;;) {
      bool placed = false;
      while (cur_minor + p[minor].span <= minor_count) {
        if (cells.free(cur_major, cur_major + p[major].span, cur_minor,
                       cur_minor + p[minor].span)) {
          place(i, cur_major, cur_minor);
          placed = true;
          break;
        }
        ++cur_minor;
      }
      if (placed)
        break;
      ++cur_major;
      cur_minor = 0;
    }
    // In sparse packing the next item starts its search just past this one.
    if (!dense)
      cur_minor += p[minor].span;
  }

  // The grid holds the implicit tracks before it and the explicit tracks, and is widened to the
  // furthest end of any item.
  for (int a = 0; a < 2; ++a)
    out.total[a] = out.before[a] + explicit_counts[a];
  for (std::size_t i = 0; i < places.size(); ++i) {
    for (int a = 0; a < 2; ++a) {
      out.items[i].span[a] = {places[i][a].start, places[i][a].end};
      out.total[a] = std::max(out.total[a], places[i][a].end);
    }
  }
  return out;
}

} // namespace platform::flexgrid::detail
