#include "tavok_text/medir.h"

namespace tavok_text::medir {

Medidas medir_peticion(Typesetter& ts, std::string_view text, const PeticionTexto& r,
                       std::optional<float> max_width) {
  std::optional<std::string_view> family;
  if (r.family)
    family = *r.family;
  Layout l;
  if (!r.spans.empty()) {
    std::vector<TextSpan> spans;
    spans.reserve(r.spans.size());
    for (const auto& w : r.spans)
      spans.push_back({.start = w.start,
                       .end = w.end,
                       .size = w.size,
                       .weight = w.weight,
                       .italic = w.italic,
                       .family = w.family,
                       .underline = w.underline,
                       .strikethrough = w.strikethrough});
    l = ts.layout_spans(text, r.size, RunBrush{{0, 0, 0, 1}}, r.weight, r.line_height, r.italic,
                        family, r.underline, r.strikethrough, spans, max_width, r.align);
  } else {
    std::optional<std::size_t> max_lines;
    if (r.max_lines)
      max_lines = std::size_t(*r.max_lines);
    l = ts.layout_clamped(text, r.size, max_width, r.align, r.line_height, r.italic, family,
                          r.weight, max_lines, r.ellipsis, r.underline, r.strikethrough,
                          r.letter_spacing, r.word_spacing, r.break_anywhere, r.features,
                          r.variations, r.width);
  }
  return {l.width, l.full_width, l.height};
}

} // namespace tavok_text::medir
