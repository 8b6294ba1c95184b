// Unified diffs: each line one span, by how it starts.

#include "tavok_widget_text_editor_core/chars.h"
#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

SpanLines diff(std::string_view text) {
  SpanLines out;
  for (std::string_view line : iterate_lines(text)) {
    SpanKind kind = SpanKind::Plain;
    if (line.empty())
      kind = SpanKind::Plain;
    else if (line.starts_with("+++") || line.starts_with("---"))
      kind = SpanKind::Keyword;
    else if (line.starts_with("@@"))
      kind = SpanKind::Function;
    else if (line.starts_with("+"))
      kind = SpanKind::String;
    else if (line.starts_with("-"))
      kind = SpanKind::Number;
    else if (line.starts_with("diff ") || line.starts_with("index "))
      kind = SpanKind::Type;
    out.push_back({{0, count_chars(line), kind}});
  }
  return out;
}

} // namespace tavok_widget_text_editor_core::sintaxis
