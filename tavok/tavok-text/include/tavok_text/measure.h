#pragma once
// Measuring a text: the style a measurement depends on and the layout it reads, shared by a
// text leaf's measure and a wire request.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tavok_text/typesetter.h"

namespace tavok_text {

// Everything of a text's style that can change its size; colour cannot, so it is not here.
struct MeasureStyle {
  std::string features;   // font feature settings
  std::string variations; // font variation settings
  std::optional<std::string> family;
  float size = 14;
  float line_height = 1.2f; // relative to size
  float weight = 400;
  float letter_spacing = 0;
  float word_spacing = 0;
  float width = 100; // font width, percent
  bool italic = false;
  bool ellipsis = false; // a text cut at max_lines ends with "…"
  bool underline = false;
  bool strikethrough = false;
  bool break_anywhere = false;
  std::uint8_t align = 0; // 0 start, 1 centre, 2 end, 3 justify
};

// The rich-text layout when `spans` holds any (opaque black, max_lines ignored), else the
// clamped plain layout.
[[nodiscard]] Layout measure_layout(Typesetter& ts, std::string_view text,
                                    const MeasureStyle& style, std::span<const TextSpan> spans,
                                    std::optional<std::size_t> max_lines,
                                    std::optional<float> max_width);

} // namespace tavok_text
