#pragma once
// Where the lines of a Pango layout sit, summed in 64-bit Pango units.
//
// Pango adds glyph advances and line heights in int: a line of a few hundred thousand
// glyphs (2^31 units are 2.1 M px) or a text of about a hundred thousand lines wraps past
// it, and every position, caret and scroll read back from Pango is then wrong. These boxes
// are summed from the glyphs and the lines' own extents instead, with Pango's rules for
// alignment and line stacking; where nothing overflows they equal Pango's own numbers.
// Layouts here set no indent, no line-spacing factor and no shape attributes, so those
// rules are left out.

#include <pango/pango.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavok_text::detail {

// One line, in Pango units in layout coordinates.
struct LineBox {
  std::int64_t x = 0;        // left edge after alignment; negative when the line is wider than
                             // the container it is centred or right-aligned in
  std::int64_t y = 0;        // top of the line's logical box
  std::int64_t width = 0;    // sum of the line's advances, trailing whitespace included
  std::int64_t content = 0;  // the same without trailing whitespace (left-to-right lines;
                             // a right-to-left line keeps its full width)
  std::int64_t height = 0;   // logical height
  std::int64_t baseline = 0; // y of the baseline
};

struct LayoutBoxes {
  std::vector<LineBox> lines; // in Pango's line order
  std::int64_t height = 0;    // logical height of the whole layout
};

// The boxes of every line of `layout`, whose text is `text` (the same bytes Pango holds).
[[nodiscard]] LayoutBoxes line_boxes(PangoLayout* layout, std::string_view text);

} // namespace tavok_text::detail
