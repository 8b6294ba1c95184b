/*
 * Places the columns of one display line in x, cutting the line into segments and measuring each
 * segment only when first needed. Positions count from an origin segment's start, so a caret deep
 * in a long line is placed by measuring the segments near it, not all those before it. scroll
 * picks the origin and offset, cover finds the segments over an x range, and x_of and nearest_col
 * map columns to x and back. The edit constructor keeps the widths of segments that an edit left
 * alone.
 */
#include "tavok_widget_text_input/line_geometry.h"

#include "tavok_widget_text_input/insets.h"
#include "tavok_widget_text_input/metricas.h"

#include <algorithm>

namespace tavok_widget_text_input {

namespace {

// Hit tests keep the prefix widths of at most this many characters (a few segments) in all.
constexpr std::size_t kMostPrefixWidths = std::size_t{16} << 10;

} // namespace

// -1 marks a segment not measured yet.
LineGeometry::LineGeometry(std::string text)
    : m_text(std::move(text)), m_segments(tavok_text::line_segments(m_text)),
      m_widths(m_segments.starts.size(), -1.0) {}

LineGeometry::LineGeometry(std::string text, const LineGeometry& before) : m_text(std::move(text)) {
  tavok_text::EditedSegments edited =
      tavok_text::line_segments_after_edit(m_text, before.m_text, before.m_segments);
  m_segments = std::move(edited.segments);
  m_widths.assign(m_segments.starts.size(), -1.0);
  // The segments the edit left as they were keep their widths.
  const auto old_widths = before.m_widths.begin();
  // Segments before the edit keep their indices and the tail from old_moved on shifts to start at
  // moved; the segments between stay unmeasured.
  std::copy(old_widths, old_widths + static_cast<std::ptrdiff_t>(edited.kept), m_widths.begin());
  std::copy(old_widths + static_cast<std::ptrdiff_t>(edited.old_moved), before.m_widths.end(),
            m_widths.begin() + static_cast<std::ptrdiff_t>(edited.moved));
}

std::size_t LineGeometry::segment_of(std::size_t col) const {
  const auto& starts = m_segments.starts;
  const auto it = std::upper_bound(starts.begin(), starts.end(), col,
                                   [](std::size_t c, const auto& p) { return c < p.col; });
  // The last segment starting at or before col: with starts 0, 40 and 80 and col 40, upper_bound
  // stops at index 2, giving segment 1.
  return static_cast<std::size_t>(it - starts.begin()) - 1;
}

std::size_t LineGeometry::col_of(std::size_t segment) const {
  return segment < segments() ? m_segments.starts[segment].col : chars();
}

std::size_t LineGeometry::byte_of_segment(std::size_t segment) const {
  return segment < segments() ? m_segments.starts[segment].byte : m_text.size();
}

std::string_view LineGeometry::segment_text(std::size_t segment) const {
  const std::size_t from = byte_of_segment(segment);
  return std::string_view(m_text).substr(from, byte_of_segment(segment + 1) - from);
}

std::size_t LineGeometry::segment_chars(std::size_t segment) const {
  return col_of(segment + 1) - col_of(segment);
}

double LineGeometry::width(std::size_t segment) {
  double& w = m_widths[segment];
  if (w < 0) {
    w = prefix_width(segment_text(segment), segment_chars(segment));
    ++m_measured;
  }
  return w;
}

double LineGeometry::within(std::size_t segment, std::size_t n) {
  if (n == 0)
    return 0;
  if (n >= segment_chars(segment))
    return width(segment);
  // A partial segment is measured afresh each time; only whole-segment widths are kept.
  return prefix_width(segment_text(segment), n);
}

double LineGeometry::x_of(std::size_t col, std::size_t origin) {
  col = std::min(col, chars());
  const std::size_t p = segment_of(col);
  // The result is relative to the origin segment's start, and negative for a column before it.
  double x = within(p, col - col_of(p));
  for (std::size_t q = origin; q < p; ++q)
    x += width(q);
  for (std::size_t q = p; q < origin; ++q)
    x -= width(q);
  return x;
}

SegmentScroll LineGeometry::scroll(std::size_t caret, float box) {
  if (!(box > 1))
    return {};
  const float avail = scroll_width(box);
  if (avail <= 1)
    return {};
  caret = std::min(caret, chars());
  const std::size_t cp = segment_of(caret);
  // The segments before the caret's, from the start, while they fit in the box: past it the
  // caret is beyond the box's width, and everything is measured from its own segment.
  double start = 0;
  std::size_t p = 0;
  while (p < cp && start <= avail)
    start += width(p++);
  // If the summed segments pass the box width before the caret's segment is reached, the caret
  // lies beyond the box, so x is taken from its own segment and earlier segments stay unmeasured.
  const std::size_t origin = p == cp ? 0 : cp;
  const double segment_x = p == cp ? start : 0;
  const double caret_x = segment_x + within(cp, caret - col_of(cp));
  // What follows the caret, measured until it is kCaretLead wide or the line ends.
  double rest = segment_x + width(cp) - caret_x;
  std::size_t next = cp + 1;
  while (rest < kCaretLead && next < segments())
    rest += width(next++);
  // Scroll so the caret sits kCaretLead inside the right edge; when the line ends within that
  // lead, scroll only far enough to show its end, and not at all if the line fits from the start.
  float s = static_cast<float>(caret_x) - avail + kCaretLead;
  if (rest < kCaretLead) { // the line ends within kCaretLead of the caret: its width is known
    const auto text_w = static_cast<float>(caret_x + rest);
    if (origin == 0 && text_w <= avail)
      return {};
    s = std::min(s, text_w - avail);
  }
  return {origin, origin == 0 ? std::max(s, 0.0f) : s};
}

SegmentRun LineGeometry::cover(std::size_t origin, double from, double to) {
  std::size_t p = origin;
  double x = 0;
  // Walk back while the range starts left of the current segment, then forward past segments
  // ending at or before it; the run then grows until it reaches to.
  while (p > 0 && from < x)
    x -= width(--p);
  while (p + 1 < segments() && x + width(p) <= from)
    x += width(p++);
  SegmentRun run{p, p + 1, x};
  double end_x = x + width(p);
  while (run.end < segments() && end_x < to)
    end_x += width(run.end++);
  return run;
}

std::size_t LineGeometry::nearest_col(double a, std::size_t origin) {
  if (chars() == 0)
    return 0;
  std::size_t p = origin;
  double x = 0;
  while (p > 0 && a < x)
    x -= width(--p);
  // An x at or before the line's start, NaN included, gives column 0.
  if (p == 0 && !(a - x > 0))
    return 0;
  while (p + 1 < segments() && a >= x + width(p))
    x += width(p++);
  return col_of(p) + col_from_x_pad_widths(prefix_widths(p), static_cast<float>(a - x), 0);
}

const std::vector<float>& LineGeometry::prefix_widths(std::size_t segment) {
  if (auto it = m_prefixes.find(segment); it != m_prefixes.end())
    return it->second;
  const std::string_view text = segment_text(segment);
  std::vector<float> widths;
  if (std::optional<std::vector<float>> measured = prefix_widths_m(text, Metricas{})) {
    widths = std::move(*measured);
  } else { // characters that cannot be told apart: each prefix measured on its own
    for (std::size_t k = 0, count = segment_chars(segment); k <= count; ++k)
      widths.push_back(prefix_width(text, k));
  }
  // Past the cap every table is dropped at once, and the new table is counted from zero.
  if (m_prefix_floats + widths.size() > kMostPrefixWidths) {
    m_prefixes.clear();
    m_prefix_floats = 0;
  }
  m_prefix_floats += widths.size();
  return m_prefixes.emplace(segment, std::move(widths)).first->second;
}

} // namespace tavok_widget_text_input
