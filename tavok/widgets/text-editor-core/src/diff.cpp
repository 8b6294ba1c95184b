// Unified diffs: each line one span, by how it starts.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

LexState diff_line(const void*, LexState, std::string_view raw, std::u32string_view line,
                   SpanLine& out) {
  SpanKind kind = SpanKind::Plain;
  // File headers "+++" and "---" are tested before "+" and "-" so they are not taken as added or
  // removed lines.
  if (raw.starts_with("+++") || raw.starts_with("---"))
    kind = SpanKind::Keyword;
  else if (raw.starts_with("@@"))
    kind = SpanKind::Function;
  else if (raw.starts_with("+"))
    kind = SpanKind::String;
  else if (raw.starts_with("-"))
    kind = SpanKind::Number;
  else if (raw.starts_with("diff ") || raw.starts_with("index "))
    kind = SpanKind::Type;
  // The whole line is one span of a single kind, and the state is always 0, so nothing carries
  // over to the next line.
  out.assign(1, {0, line.size(), kind});
  return 0;
}

} // namespace

LineLexer detail::diff_lexer() {
  return {diff_line, nullptr};
}

SpanLines diff(std::string_view text) {
  return lex_all(text, diff_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
