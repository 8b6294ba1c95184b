// CSS: comments, at-rules, selectors outside blocks, properties and values inside them.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

// The state holds in_comment (bit 0) and in_block (bit 1).
LexState css_line(const void*, LexState state, std::string_view, std::u32string_view line,
                  SpanLine& spans) {
  // The state carries over between lines, so a comment or block opened on one line is still open
  // on the next.
  bool in_comment = (state & 1) != 0;
  bool in_block = (state & 2) != 0; // a flag, not a depth: the first "}" ends it
  const std::size_t end = line.size();
  std::size_t p = 0;
  while (p < end) {
    const char32_t c = line[p];
    std::size_t q = p + 1;
    if (in_comment) {
      const auto k = buscar(line, p, U"*/");
      q = k ? *k + 2 : end;
      spans.push_back({p, q, SpanKind::Comment});
      in_comment = !k;
    } else if (starts_at(line, p, U"/*")) {
      in_comment = true;
      continue;
    } else if (c == U'"' || c == U'\'') {
      q = quoted_end(line, p);
      spans.push_back({p, q, SpanKind::String});
    } else if (c == U'#' && in_block && q < end && is_hex_digit(line[q])) {
      while (q < end && is_hex_digit(line[q]))
        ++q;
      spans.push_back({p, q, SpanKind::Number});
    } else if (starts_at(line, p, U"//")) {
      q = end;
      spans.push_back({p, q, SpanKind::Comment});
    } else if (c == U'@') {
      while (q < end && (is_alnum(line[q]) || line[q] == U'-'))
        ++q;
      spans.push_back({p, q, SpanKind::Keyword});
    } else if (c == U'{' || c == U'}') {
      spans.push_back({p, q, SpanKind::Punctuation});
      in_block = c == U'{';
    } else if (is_ascii_digit(c)) {
      while (q < end && (is_ascii_digit(line[q]) || is_ascii_letter(line[q]) || line[q] == U'%' ||
                         line[q] == U'.'))
        ++q;
      spans.push_back({p, q, SpanKind::Number});
    } else if (is_letter(c) || c == U'#' || c == U'$' || c == U'-' || c == U'.') {
      while (q < end && (is_alnum(line[q]) ||
                         std::u32string_view(U"#$-._").find(line[q]) != std::u32string_view::npos))
        ++q;
      SpanKind kind = SpanKind::Type;
      // Inside a block, a name followed by optional spaces and ':' is a property (Function),
      // otherwise a value (Identifier); outside a block every name is a selector (Type).
      if (in_block) {
        std::size_t k = q;
        while (k < end && line[k] == U' ')
          ++k;
        kind = k < end && line[k] == U':' ? SpanKind::Function : SpanKind::Identifier;
      }
      spans.push_back({p, q, kind});
    } else if (c == U':' || c == U';' || c == U',') {
      spans.push_back({p, q, SpanKind::Punctuation});
    }
    // Characters that no branch matches are stepped over one at a time and become Plain through
    // fill_gaps.
    p = q;
  }
  spans = fill_gaps(std::move(spans), line.size());
  return (in_comment ? 1u : 0u) | (in_block ? 2u : 0u);
}

} // namespace

LineLexer detail::css_lexer() {
  return {css_line, nullptr};
}

SpanLines css(std::string_view text) {
  return lex_all(text, css_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
