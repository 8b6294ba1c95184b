#pragma once
// The text of a text leaf. Copies are deep (strings, runs and spans).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geom/color.h"
#include "tavok_text/typesetter.h"

namespace tavok_compositor {

using platform::geom::Color;
// A colour over the byte range [start, end) of the text.
using ColorRun = tavok_text::ColorRun;
using tavok_text::TextSpan;

struct TextSpec {
  std::optional<std::size_t> max_lines;  // line limit of the clamped layout
  std::string text;
  std::string features;    // font feature settings
  std::string variations;  // font variation settings
  std::optional<std::string> family;
  std::optional<std::vector<ColorRun>> runs;   // present: colour runs (such a leaf is not measured)
  std::optional<std::vector<TextSpan>> spans;  // present: rich text
  Color color;
  float size = 14;
  float weight = 400;
  float line_height = 1.2f;  // relative to size
  float letter_spacing = 0;
  float word_spacing = 0;
  float width = 100;  // font width, percent
  bool italic = false;
  bool ellipsis = false;  // a text cut at max_lines ends with "…"
  bool underline = false;
  bool strikethrough = false;
  bool no_wrap = false;  // measured and laid out without a maximum width
  bool break_anywhere = false;
  std::uint8_t align = 0;  // 0 start, 1 centre, 2 end, 3 justify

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
