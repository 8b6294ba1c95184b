#pragma once
// A long single line cut into segments that measure, each shaped alone, as they do within the
// line, so that a question about part of the line costs the segments it reaches rather than
// the whole line.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavok_text {

// A line of at most this many characters is one segment.
inline constexpr std::size_t kMinSegmentChars = 256;
// A segment this long ends after its next white space; one twice as long, before a character
// that starts a cluster of its own (shaping may then join the two segments a little apart).
inline constexpr std::size_t kMaxSegmentChars = 1024;

struct LineSegment {
  std::size_t byte = 0; // where the segment starts
  std::size_t col = 0;  // its first character
  friend bool operator==(const LineSegment&, const LineSegment&) = default;
};

struct LineSegments {
  std::vector<LineSegment> starts; // the first at 0; never empty
  std::size_t chars = 0;           // characters of the whole line
};

// Cuts fall after white space that the few bytes before it pick, once a segment has
// kMinSegmentChars characters: an edit moves only the cuts near it, and the segments after them
// keep their text. A character starts at every byte that does not continue a UTF-8 sequence.
[[nodiscard]] LineSegments line_segments(std::string_view text);

} // namespace tavok_text
