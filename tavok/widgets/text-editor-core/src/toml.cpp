// TOML and INI: sections, keys, and values.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

// Scans a value from p to the line's end: quoted strings, a '#' comment running to the end,
// numbers, bare words and brackets, braces or commas each become a span, and any other character
// is stepped over with no span.
void valor_toml(std::u32string_view line, std::size_t p, SpanLine& spans) {
  const std::size_t end = line.size();
  while (p < end) {
    const char32_t c = line[p];
    std::size_t q = p + 1;
    if (c == U'"' || c == U'\'') {
      q = quoted_end(line, p);
      spans.push_back({p, q, SpanKind::String});
    } else if (c == U'#') {
      spans.push_back({p, end, SpanKind::Comment});
      return;
    } else if (is_ascii_digit(c)) {
      // Letters and "+-.:" stay inside a number, so "1e+5" or "07:32:00" is one Number span.
      while (q < end && (is_ascii_digit(line[q]) || is_ascii_letter(line[q]) ||
                         std::u32string_view(U"+-.:").find(line[q]) != std::u32string_view::npos))
        ++q;
      spans.push_back({p, q, SpanKind::Number});
    } else if (is_letter(c)) {
      while (q < end && (is_alnum(line[q]) || line[q] == U'_' || line[q] == U'-'))
        ++q;
      const std::u32string_view word = line.substr(p, q - p);
      spans.push_back(
          {p, q, word == U"true" || word == U"false" ? SpanKind::Number : SpanKind::Identifier});
    } else if (std::u32string_view(U"[]{},").find(c) != std::u32string_view::npos) {
      spans.push_back({p, q, SpanKind::Punctuation});
    }
    p = q;
  }
}

} // namespace

namespace {

// Blank lines get no spans here. A header runs from '[' through the first ']', or to the line's
// end when unclosed, and its remainder is read as a value.
void toml_spans(TomlMode mode, std::u32string_view line, SpanLine& spans) {
  std::size_t i = 0;
  while (i < line.size() && is_space(line[i]))
    ++i;
  if (i == line.size())
    return; // blank: one Plain span
  if (line[i] == U'#' || (mode == TomlMode::Ini && line[i] == U';')) {
    spans.push_back({i, line.size(), SpanKind::Comment});
    return;
  }
  if (line[i] == U'[') {
    const auto close = line.find(U']', i);
    const std::size_t stop = close == std::u32string_view::npos ? line.size() : close + 1;
    spans.push_back({i, stop, SpanKind::Type});
    valor_toml(line, stop, spans);
    return;
  }
  const auto eq = line.find(U'=');
  if (eq == std::u32string_view::npos) {
    valor_toml(line, 0, spans);
    return;
  }
  // The key span starts at column 0, so leading spaces are part of it.
  spans.push_back({0, eq, SpanKind::Function});
  spans.push_back({eq, eq + 1, SpanKind::Operator});
  valor_toml(line, eq + 1, spans);
}

// Each line is lexed on its own; the incoming state is ignored and 0 is always returned.
LexState toml_line(const void* context, LexState, std::string_view, std::u32string_view line,
                   SpanLine& spans) {
  toml_spans(*static_cast<const TomlMode*>(context), line, spans);
  // fill_gaps completes the line to its full length around the spans found.
  spans = fill_gaps(std::move(spans), line.size());
  return 0;
}

// Constants with static storage, so the context pointer a lexer holds stays valid.
constexpr TomlMode kToml = TomlMode::Toml;
constexpr TomlMode kIni = TomlMode::Ini;

} // namespace

LineLexer detail::toml_lexer(TomlMode mode) {
  return {toml_line, mode == TomlMode::Ini ? &kIni : &kToml};
}

SpanLines toml(std::string_view text, TomlMode mode) {
  return lex_all(text, toml_lexer(mode));
}

} // namespace tavok_widget_text_editor_core::sintaxis
