// WebAssembly text format.

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

namespace {

// Identifier characters are ASCII letters, digits and the listed symbols. Because '.' is among
// them, a word such as i32.add is read as one word.
bool wat_ident(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) ||
         std::u32string_view(U"!#$%&'*+-./:<=>?@\\^_`|~").find(c) != std::u32string_view::npos;
}

constexpr std::string_view kKeywords[] = {
    "module", "func", "param", "result", "local",    "export", "import", "memory",       "data",
    "table",  "elem", "start", "type",   "global",   "block",  "loop",   "if",           "then",
    "else",   "end",  "br",    "br_if",  "br_table", "call",   "return", "call_indirect"};
constexpr std::string_view kTypes[] = {"i32",  "i64",       "f32",     "f64",
                                       "v128", "externref", "funcref", "anyref"};

// Every iteration pushes the span [p, q) with q > p and then continues from q. The spans therefore
// tile the line with no gaps. A character that matches no branch becomes a one-character Operator
// span.
void lex(std::u32string_view line, SpanLine& spans) {
  const std::size_t end = line.size();
  std::size_t p = 0;
  while (p < end) {
    const char32_t c = line[p];
    std::size_t q = p + 1;
    SpanKind kind = SpanKind::Operator;
    if (is_space(c)) {
      while (q < end && is_space(line[q]))
        ++q;
      kind = SpanKind::Plain;
    } else if (c == U'"') {
      // The span runs from the opening quote to wherever quoted_end says the string stops.
      q = quoted_end(line, p);
      kind = SpanKind::String;
    } else if (c == U'$') {
      while (q < end && wat_ident(line[q]))
        ++q;
      kind = SpanKind::Identifier;
    } else if (c == U'(' || c == U')') {
      kind = SpanKind::Punctuation;
    } else if (is_ascii_digit(c) || (c == U'-' && q < end && is_ascii_digit(line[q]))) {
      // Hex digits, '.' and 'x' are accepted, so 0x1F and 3.14 each form a single span.
      while (q < end && (is_hex_digit(line[q]) || line[q] == U'.' || line[q] == U'x'))
        ++q;
      kind = SpanKind::Number;
    } else if (c == U';' && q < end && line[q] == U';') {
      q = end;
      kind = SpanKind::Comment;
    } else if (is_ascii_letter(c) || c == U'_') {
      while (q < end && wat_ident(line[q]))
        ++q;
      const std::u32string_view word = line.substr(p, q - p);
      // Keywords are checked before types. A word that matches neither but contains a dot is a
      // Function: for "i32.add", the word is not in either table and has a '.', so it becomes a
      // Function.
      if (clasificar(word, kKeywords, false))
        kind = SpanKind::Keyword;
      else if (clasificar(word, kTypes, false))
        kind = SpanKind::Type;
      else if (word.find(U'.') != std::u32string_view::npos)
        kind = SpanKind::Function;
      else
        kind = SpanKind::Identifier;
    }
    spans.push_back({p, q, kind});
    p = q;
  }
}

} // namespace

LineLexer detail::wat_lexer() {
  return {stateless<lex>, nullptr};
}

SpanLines wat(std::string_view text) {
  return lex_all(text, wat_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
