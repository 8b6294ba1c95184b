#pragma once
// Where the characters of a field's single line lie at the default metrics. The line is
// measured by segments (tavok_text::line_segments) from a segment of reference, so that a question
// costs the segments between that segment and what it asks about, never the whole of a long
// line; a line of one segment measures exactly as prefix_width does.

#include <tavok_text/line_segments.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavok_widget_text_input {

// A scroll measured from the start of a segment of reference.
struct SegmentScroll {
  std::size_t origin = 0; // the segment x's are measured from
  float scroll = 0;       // from the origin's start
};

// Whole segments [first, end) and the x where they start, from the origin's start.
struct SegmentRun {
  std::size_t first = 0;
  std::size_t end = 0;
  double x = 0;
};

class LineGeometry {
public:
  explicit LineGeometry(std::string text);
  // The geometry of `text`, an edit of `before`'s: the segments the edit left alone keep their
  // cuts and widths, so an edit anywhere costs about the segments around it.
  LineGeometry(std::string text, const LineGeometry& before);

  [[nodiscard]] const std::string& text() const { return m_text; }
  [[nodiscard]] std::size_t chars() const { return m_segments.chars; }
  [[nodiscard]] std::size_t segments() const { return m_segments.starts.size(); }
  // The segment that holds character col (the last segment for the end of the line).
  [[nodiscard]] std::size_t segment_of(std::size_t col) const;
  // The first character and the first byte of a segment; the line's end for segments().
  [[nodiscard]] std::size_t col_of(std::size_t segment) const;
  [[nodiscard]] std::size_t byte_of_segment(std::size_t segment) const;

  // Width of a segment, with its trailing spaces, measured once.
  [[nodiscard]] double width(std::size_t segment);
  // Width of the first n characters of a segment.
  [[nodiscard]] double within(std::size_t segment, std::size_t n);
  // x of the boundary before character col, from the start of segment `origin`.
  [[nodiscard]] double x_of(std::size_t col, std::size_t origin);

  // The field's scroll for a caret in a box `box` wide (TextInputState::scroll_x), from a
  // segment near the caret.
  [[nodiscard]] SegmentScroll scroll(std::size_t caret, float box);
  // The fewest whole segments that cover [from, to], x's from the start of segment `origin`.
  [[nodiscard]] SegmentRun cover(std::size_t origin, double from, double to);
  // The character boundary nearest to a (from the start of segment `origin`), a tie going
  // right; 0 at or left of the line's start, the character count past its end.
  [[nodiscard]] std::size_t nearest_col(double a, std::size_t origin);

  // Segments measured so far: what the line has cost.
  [[nodiscard]] std::size_t measured() const { return m_measured; }

private:
  [[nodiscard]] std::string_view segment_text(std::size_t segment) const;
  [[nodiscard]] std::size_t segment_chars(std::size_t segment) const;
  [[nodiscard]] const std::vector<float>& prefix_widths(std::size_t segment);

  std::string m_text;
  tavok_text::LineSegments m_segments;
  std::vector<double> m_widths; // negative until measured
  std::size_t m_measured = 0;
  // Every prefix width of the segments hit-tested, kept up to kMostPrefixWidths in all.
  std::unordered_map<std::size_t, std::vector<float>> m_prefixes;
  std::size_t m_prefix_floats = 0;
};

} // namespace tavok_widget_text_input
