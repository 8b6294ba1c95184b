// HTML and XML: tags, attributes, comments and entities. Being inside a tag or a comment
// carries over to the next line.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

bool name_char(char32_t c) {
  return is_alnum(c) || c == U'-' || c == U':' || c == U'_';
}

// The state holds in_comment (bit 0) and in_tag (bit 1).
LexState etiquetas_line(const void*, LexState state, std::string_view, std::u32string_view line,
                        SpanLine& spans) {
  bool in_comment = (state & 1) != 0;
  bool in_tag = (state & 2) != 0;
  const std::size_t end = line.size();
  std::size_t p = 0;
  while (p < end) {
    const char32_t c = line[p];
    if (in_comment) {
      // An unclosed comment covers the rest of the line and stays open for the next one.
      const auto k = buscar(line, p, U"-->");
      const std::size_t stop = k ? *k + 3 : end;
      spans.push_back({p, stop, SpanKind::Comment});
      in_comment = !k;
      p = stop;
    } else if (in_tag) {
      // Inside a tag, quoted values are strings, attribute names are Function and '>' ends the
      // tag; any other character is skipped and later filled as Plain.
      if (c == U'"' || c == U'\'') {
        const std::size_t q = quoted_end(line, p);
        spans.push_back({p, q, SpanKind::String});
        p = q;
      } else if (c == U'/' || c == U'=') {
        spans.push_back({p, p + 1, SpanKind::Operator});
        ++p;
      } else if (c == U'>') {
        spans.push_back({p, p + 1, SpanKind::Punctuation});
        in_tag = false;
        ++p;
      } else if (is_letter(c) || c == U'_') {
        std::size_t q = p + 1;
        while (q < end && name_char(line[q]))
          ++q;
        spans.push_back({p, q, SpanKind::Function});
        p = q;
      } else {
        ++p;
      }
    } else if (c == U'&') {
      std::optional<std::size_t> semi;
      // An entity needs a ';' within the next 11 characters: "&amp;" at 0 finds ';' at 4 and spans
      // 0..5; otherwise the '&' stays plain.
      for (std::size_t k = p + 1; k < end && k < p + 12 && !semi; ++k) {
        if (line[k] == U';')
          semi = k;
      }
      if (semi) {
        spans.push_back({p, *semi + 1, SpanKind::Number});
        p = *semi + 1;
      } else {
        ++p;
      }
    } else if (c == U'<') {
      if (starts_at(line, p + 1, U"!--")) {
        in_comment = true; // the comment span starts at "<"
        // Does not advance, so the next pass emits the comment span from "<" through "-->".
        continue;
      }
      // Closing, declaration and processing tags open with two punctuation characters: "</", "<!"
      // or "<?".
      const bool two =
          p + 1 < end && (line[p + 1] == U'!' || line[p + 1] == U'/' || line[p + 1] == U'?');
      const std::size_t open_end = p + (two ? 2 : 1);
      spans.push_back({p, open_end, SpanKind::Punctuation});
      std::size_t q = open_end;
      while (q < end && name_char(line[q]))
        ++q;
      if (q > open_end)
        spans.push_back({open_end, q, SpanKind::Keyword});
      // A tag is entered even when no name follows, so attributes on later lines are still read as
      // part of a tag.
      in_tag = true;
      p = q;
    } else {
      ++p;
    }
  }
  spans = fill_gaps(std::move(spans), line.size());
  // Both flags go back as the state for the next line.
  return (in_comment ? 1u : 0u) | (in_tag ? 2u : 0u);
}

} // namespace

LineLexer detail::etiquetas_lexer() {
  return {etiquetas_line, nullptr};
}

SpanLines etiquetas(std::string_view text) {
  return lex_all(text, etiquetas_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
