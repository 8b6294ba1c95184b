// YAML: list and document markers, keys, anchors and scalar values.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

constexpr std::string_view kConstants[] = {"true", "false", "null", "yes", "no", "on", "off"};

// Scans the value part of a line starting at p. Characters that match no branch, such as spaces
// and commas, get no span at all. So, unlike the wat lexer, the spans can leave gaps.
void value(std::u32string_view line, std::size_t p, SpanLine& spans) {
  const std::size_t end = line.size();
  while (p < end) {
    const char32_t c = line[p];
    std::size_t q = p + 1;
    if (c == U'"' || c == U'\'') {
      q = quoted_end(line, p);
      spans.push_back({p, q, SpanKind::String});
    } else if (c == U'#' && (p == 0 || is_space(line[p - 1]))) {
      spans.push_back({p, end, SpanKind::Comment});
      return;
    } else if (c == U'&' || c == U'*') {
      // Anchors (&name) and aliases (*name) run over letters, digits, '_' and '-', and are tagged
      // as Type.
      while (q < end && (is_alnum(line[q]) || line[q] == U'_' || line[q] == U'-'))
        ++q;
      spans.push_back({p, q, SpanKind::Type});
    } else if (is_ascii_digit(c)) {
      // Letters, '-', '.' and ':' continue a number, so values like 1.5e3 or 10:30 form a single
      // span.
      while (q < end && (is_ascii_digit(line[q]) || is_ascii_letter(line[q]) ||
                         std::u32string_view(U"-.:").find(line[q]) != std::u32string_view::npos))
        ++q;
      spans.push_back({p, q, SpanKind::Number});
    } else if (is_letter(c)) {
      while (q < end && (is_alnum(line[q]) ||
                         std::u32string_view(U"-._").find(line[q]) != std::u32string_view::npos))
        ++q;
      // Words listed in kConstants, such as true, null and off, are shown as Number. Any other
      // word is Plain.
      spans.push_back({p, q,
                       clasificar(line.substr(p, q - p), kConstants, false) ? SpanKind::Number
                                                                            : SpanKind::Plain});
    }
    p = q;
  }
}

} // namespace

namespace {

void yaml_spans(std::u32string_view line, SpanLine& spans) {
  const std::size_t end = line.size();
  std::size_t i = 0;
  // Skips the indentation. A blank line or a line of only spaces gets no spans.
  while (i < end && is_space(line[i]))
    ++i;
  if (i == end)
    return;
  if (line[i] == U'#') {
    spans.push_back({i, end, SpanKind::Comment});
    return;
  }
  // 2. List markers.
  while (i < end && line[i] == U'-' && (i + 1 == end || line[i + 1] == U' ')) {
    spans.push_back({i, i + 1, SpanKind::Punctuation});
    ++i;
    while (i < end && line[i] == U' ')
      ++i;
  }
  if (i == end)
    return;
  // 3. Document markers.
  if (starts_at(line, i, U"---") || starts_at(line, i, U"...")) {
    spans.push_back({i, end, SpanKind::Punctuation});
    return;
  }
  // 4. Key.
  for (std::size_t k = i; k < end; ++k) {
    // The key is everything up to the first ':' that is followed by a space, a tab or the end of
    // the line. "a: b" gives Function [0,1), Operator [1,2) and then the value from 2. "a:b" has
    // no key and is scanned entirely as a value.
    if (line[k] == U':' && (k + 1 == end || line[k + 1] == U' ' || line[k + 1] == U'\t')) {
      spans.push_back({i, k, SpanKind::Function});
      spans.push_back({k, k + 1, SpanKind::Operator});
      i = k + 1;
      break;
    }
  }
  // 5. Value.
  value(line, i, spans);
}

} // namespace

LineLexer detail::yaml_lexer() {
  return {stateless<yaml_spans>, nullptr};
}

SpanLines yaml(std::string_view text) {
  return lex_all(text, yaml_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
