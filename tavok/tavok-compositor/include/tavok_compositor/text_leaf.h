#pragma once
// The text of a text leaf. Copies are deep (strings, runs and spans).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geom/color.h"
#include "tavok_text/measure.h"
#include "tavok_text/typesetter.h"

namespace tavok_compositor {

using platform::geom::Color;
// A colour over the byte range [start, end) of the text.
using ColorRun = tavok_text::ColorRun;
using tavok_text::TextSpan;

// The style fields that can change a text's size come from MeasureStyle.
struct TextSpec : tavok_text::MeasureStyle {
  std::optional<std::size_t> max_lines;  // line limit of the clamped layout
  std::string text;
  std::optional<std::vector<ColorRun>> runs;   // present: colour runs (such a leaf is not measured)
  std::optional<std::vector<TextSpan>> spans;  // present: rich text
  Color color;
  bool no_wrap = false;  // measured and laid out without a maximum width

  // A text with these four given and every other field at its default.
  static TextSpec aligned(std::string text, float size, Color color, std::uint8_t align) {
    TextSpec t;
    t.text = std::move(text);
    t.size = size;
    t.color = color;
    t.align = align;
    return t;
  }
};

}  // namespace tavok_compositor
