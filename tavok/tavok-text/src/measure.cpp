/*
 * Lays a styled text out through the Typesetter and returns the Layout for measuring. When spans
 * are given, the rich span builder runs and ignores the line cap, ellipsis, spacing, features,
 * variations, width and break_anywhere. Otherwise the clamped plain path gets every style field.
 */
#include "tavok_text/measure.h"

namespace tavok_text {

Layout measure_layout(Typesetter& ts, std::string_view text, const MeasureStyle& s,
                      std::span<const TextSpan> spans, std::optional<std::size_t> max_lines,
                      std::optional<float> max_width) {
  // An owned family name is viewed here, so it must outlive the call; an unset family stays
  // nullopt and the builder falls back to its default.
  const std::optional<std::string_view> family =
      s.family ? std::optional<std::string_view>(*s.family) : std::nullopt;
  if (!spans.empty()) {
    // Measuring needs no colour, so every span run starts from the same fixed opaque brush.
    return ts.layout_spans(text, s.size, RunBrush{{0, 0, 0, 1}}, s.weight, s.line_height,
                           s.italic, family, s.underline, s.strikethrough, spans, max_width,
                           s.align);
  }
  return ts.layout_clamped(text, s.size, max_width, s.align, s.line_height, s.italic, family,
                           s.weight, max_lines, s.ellipsis, s.underline, s.strikethrough,
                           s.letter_spacing, s.word_spacing, s.break_anywhere, s.features,
                           s.variations, s.width);
}

} // namespace tavok_text
