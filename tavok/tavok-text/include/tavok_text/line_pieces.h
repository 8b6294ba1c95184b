#pragma once
// A long single line cut into pieces that measure, each shaped alone, as they do within the
// line, so that a question about part of the line costs the pieces it reaches rather than
// the whole line.

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavok_text {

// A line of at most this many characters is one piece.
inline constexpr std::size_t kMinPieceChars = 256;
// A piece this long ends after its next white space; one twice as long, before a character
// that starts a cluster of its own (shaping may then join the two pieces a little apart).
inline constexpr std::size_t kMaxPieceChars = 1024;

struct LinePiece {
  std::size_t byte = 0; // where the piece starts
  std::size_t col = 0;  // its first character
  friend bool operator==(const LinePiece&, const LinePiece&) = default;
};

struct LinePieces {
  std::vector<LinePiece> starts; // the first at 0; never empty
  std::size_t chars = 0;         // characters of the whole line
};

// Cuts fall after white space that the few bytes before it pick, once a piece has
// kMinPieceChars characters: an edit moves only the cuts near it, and the pieces after them
// keep their text. A character starts at every byte that does not continue a UTF-8 sequence.
[[nodiscard]] LinePieces line_pieces(std::string_view text);

} // namespace tavok_text
