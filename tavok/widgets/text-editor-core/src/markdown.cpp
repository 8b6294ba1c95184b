// Markdown: fences, headings, quotes, rules, list markers and inline marks.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

// Scans from p to the line's end and appends spans in ascending, non-overlapping order, because
// every branch moves p past what it marked; markdown_line then fills the gaps. For "**b** x" the
// doubled delimiter "**" is sought from 2 and found at 3, which gives a Type span [0, 5).
void inline_marks(std::u32string_view line, std::size_t p, SpanLine& spans) {
  const std::size_t end = line.size();
  while (p < end) {
    const char32_t c = line[p];
    if (c == U'*' || c == U'_') {
      const bool doubled = p + 1 < end && line[p + 1] == c;
      const std::u32string delim(doubled ? 2 : 1, c);
      if (const auto k = buscar(line, p + delim.size(), delim)) {
        spans.push_back({p, *k + delim.size(), SpanKind::Type});
        p = *k + delim.size();
      } else {
        // With no closing delimiter only one character is skipped. In "**a*" the second "*" is
        // then retried as a single delimiter and marks [1, 4).
        ++p;
      }
    } else if (c == U'[') {
      const auto k = buscar(line, p + 1, U"]");
      if (!k) {
        ++p;
        continue;
      }
      spans.push_back({p, *k + 1, SpanKind::Function});
      p = *k + 1;
      // A "(" right after the closing "]" marks the target as String, up to and including the ")",
      // or to the line's end if no ")" follows.
      if (p < end && line[p] == U'(') {
        const auto close = buscar(line, p + 1, U")");
        const std::size_t stop = close ? *close + 1 : end;
        spans.push_back({p, stop, SpanKind::String});
        p = stop;
      }
    } else if (c == U'`') {
      const auto k = buscar(line, p + 1, U"`");
      // An unclosed backtick runs the String span to the line's end.
      const std::size_t stop = k ? *k + 1 : end;
      spans.push_back({p, stop, SpanKind::String});
      p = stop;
    } else if (c == U'|') {
      spans.push_back({p, p + 1, SpanKind::Punctuation});
      ++p;
    } else {
      ++p;
    }
  }
}

// The state is 1 inside a fenced block.
LexState markdown_line(const void*, LexState state, std::string_view, std::u32string_view line,
                       SpanLine& out) {
  // The carried state is 1 while inside a fence and 0 otherwise. Only a fence line changes it.
  bool fenced = state != 0;
  {
    const std::size_t end = line.size();
    auto whole = [&](SpanKind kind) { out.assign(1, {0, end, kind}); };
    std::size_t v = 0;
    // v is the first non-space column. Every block marker below is tested there, so indentation
    // does not hide one.
    while (v < end && is_space(line[v]))
      ++v;
    // 2. and 3. Fences and fenced code.
    if (starts_at(line, v, U"```") || starts_at(line, v, U"~~~")) {
      // The fence line itself is a Comment and flips the state. "```" and "~~~" are not told
      // apart, so either one closes a block the other opened.
      whole(SpanKind::Comment);
      fenced = !fenced;
      return fenced ? 1 : 0;
    }
    // Inside a fence each line is one String span, and none of the later steps run.
    if (fenced) {
      whole(SpanKind::String);
      return fenced ? 1 : 0;
    }
    // 4. and 5. Blank lines, quotes and headings.
    if (v == end) {
      whole(SpanKind::Plain);
      return fenced ? 1 : 0;
    }
    if (line[v] == U'>') {
      whole(SpanKind::Comment);
      return fenced ? 1 : 0;
    }
    if (line[v] == U'#') {
      whole(SpanKind::Keyword);
      return fenced ? 1 : 0;
    }
    // 6. Rules.
    const char32_t m = line[v];
    // A rule of "+" falls through to the list-marker step.
    if (end - v > 2) {
      bool same = true;
      for (std::size_t k = v + 1; k < end && same; ++k)
        same = line[k] == m || is_space(line[k]);
      if (same && (m == U'*' || m == U'-' || m == U'=' || m == U'_')) {
        whole(SpanKind::Punctuation);
        return fenced ? 1 : 0;
      }
    }
    // 7. List markers.
    SpanLine spans;
    std::size_t p = v;
    // A bullet counts only with a space right after it, so "-x" is not a marker. For "12. x" the
    // digits run to k = 2 and [0, 3) is the marker.
    if ((m == U'*' || m == U'+' || m == U'-') && v + 1 < end && line[v + 1] == U' ') {
      spans.push_back({v, v + 1, SpanKind::Punctuation});
      p = v + 1;
    } else if (is_ascii_digit(m)) {
      std::size_t k = v;
      while (k < end && is_ascii_digit(line[k]))
        ++k;
      if (k < end && (line[k] == U'.' || line[k] == U')')) {
        spans.push_back({v, k + 1, SpanKind::Punctuation});
        p = k + 1;
      }
    }
    // 8. Inline marks.
    inline_marks(line, p, spans);
    // Whatever no step marked is left as gaps, which fill_gaps completes up to the line's length.
    out = fill_gaps(std::move(spans), end);
  }
  return fenced ? 1 : 0;
}

} // namespace

// The lexer needs no context, so its pointer stays null.
LineLexer detail::markdown_lexer() {
  return {markdown_line, nullptr};
}

// Lexes the whole text from state 0 through lex_all.
SpanLines markdown(std::string_view text) {
  return lex_all(text, markdown_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
