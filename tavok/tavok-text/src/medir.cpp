/*
 * Turns a TextRequest into spans and an optional line cap, lays it out with measure_layout and
 * keeps only the widest content width, the widest full width and the total height.
 */
#include "tavok_text/medir.h"

namespace tavok_text::medir {

Measurements medir_peticion(Typesetter& ts, std::string_view text, const TextRequest& r,
                            std::optional<float> max_width) {
  std::vector<TextSpan> spans;
  spans.reserve(r.spans.size());
  // Each span is copied field by field. No colour is set, so the copies change only metrics.
  for (const auto& w : r.spans)
    spans.push_back({.start = w.start,
                     .end = w.end,
                     .size = w.size,
                     .weight = w.weight,
                     .italic = w.italic,
                     .family = w.family,
                     .underline = w.underline,
                     .strikethrough = w.strikethrough});
  std::optional<std::size_t> max_lines;
  // A line cap is passed only when the request sets one; without it the layout keeps every line.
  if (r.max_lines)
    max_lines = std::size_t(*r.max_lines);
  const Layout l = measure_layout(ts, text, r, spans, max_lines, max_width);
  // width leaves out each line's trailing whitespace and full_width keeps it. Both are maxima over
  // the lines.
  return {l.width, l.full_width, l.height};
}

} // namespace tavok_text::medir
