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
// A segment this long ends after its next white space. Without white space, one longer by
// kMinSegmentChars ends before a character that starts a cluster of its own and that the bytes
// before it pick, and one twice as long before any such character (shaping may then join the
// two segments a little apart).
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

// A line's segments after an edit, and which of them are its old ones: segments [0, kept) are
// the old segments [0, kept); from `moved` on, segment i is the old segment
// i - moved + old_moved, moved by the edit.
struct EditedSegments {
  LineSegments segments;
  std::size_t kept = 0;
  std::size_t moved = 0;
  std::size_t old_moved = 0;
};

// line_segments(text) from the segments `old` of `old_text`, which the text replaced: the text
// is cut anew only from the last cut before what changed until a cut after it falls where an
// old one did, so that an edit anywhere costs about the segments around it. A line whose cuts
// all fall by count (a text repeating a few bytes, none of whose characters the hash picks) is
// cut anew to its end.
[[nodiscard]] EditedSegments
line_segments_after_edit(std::string_view text, std::string_view old_text, const LineSegments& old);

} // namespace tavok_text
