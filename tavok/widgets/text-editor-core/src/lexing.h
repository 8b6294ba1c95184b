#pragma once
// Helpers shared by the lexers: lines as code points and the character classes they use.

#include "tavok_widget_text_editor_core/sintaxis.h"
#include "tavok_widget_text_editor_core/spans.h"

#include "platform/unicode/utf8.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavok_widget_text_editor_core::sintaxis::detail {

// The character at byte `at` (< line.size()) and its bytes: a valid sequence, or one maximal
// invalid subpart read as U+FFFD, as the buffer stores it. Columns count these characters.
struct LineChar {
  char32_t code_point = 0;
  std::size_t bytes = 0;
};
[[nodiscard]] inline LineChar char_at(std::string_view line, std::size_t at) {
  const auto b = static_cast<unsigned char>(line[at]);
  if (b < 0x80)
    return {b, 1};
  const auto d = platform::unicode::decode(line, at);
  if (d.length == 0)
    return {U'\uFFFD', d.bad == 0 ? 1 : d.bad};
  return {d.code_point, d.length};
}

// Decodes a line into `out` (cleared first); its size is the line's length in columns.
void decode_line(std::string_view line, std::u32string& out);

[[nodiscard]] bool is_letter(char32_t c); // Alphabetic
[[nodiscard]] bool is_alnum(char32_t c);  // Alphabetic or numeric (Nd, Nl, No)
[[nodiscard]] bool is_space(char32_t c);  // White_Space
[[nodiscard]] inline bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
[[nodiscard]] inline bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
[[nodiscard]] inline bool is_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
[[nodiscard]] inline bool contains(std::u32string_view set, char32_t c) {
  return set.find(c) != std::u32string_view::npos;
}
[[nodiscard]] inline bool starts_at(std::u32string_view line, std::size_t p,
                                    std::u32string_view s) {
  return p <= line.size() && line.substr(p).starts_with(s);
}
// The end of a quoted string opened at p: after the next unescaped quote, or the line's end.
[[nodiscard]] std::size_t quoted_end(std::u32string_view line, std::size_t p);

// One line of a text as iterate_lines cuts it, from byte `from` (a line start): its text and
// the start of the next line, none for the last line. From any byte, `next` is the end of the
// first break that lies wholly at or after it.
struct LineCut {
  std::string_view line;
  std::optional<std::size_t> next;
  bool crlf = false; // `line` ends with the CR of a CR LF
  // What a lexer reads: the line without the CR of a CR LF, which ends the line as its LF does.
  [[nodiscard]] std::string_view text() const {
    return crlf ? line.substr(0, line.size() - 1) : line;
  }
};
[[nodiscard]] LineCut line_at(std::string_view text, std::size_t from);

// What a lexer carries from the end of one line to the start of the next (an open comment,
// string or fence); 0 at the start of a text.
using LexState = std::uint32_t;
// A lexer that takes one line at a time: `lex` sets the line's complete spans (gaps filled)
// from the state at its start, the line's bytes and its decoded characters, and returns the
// state at the start of the next line. The same line and state always give the same spans
// and state, so lexing can resume at any line whose starting state is known.
struct LineLexer {
  LexState (*lex)(const void* context, LexState state, std::string_view raw,
                  std::u32string_view line, SpanLine& spans) = nullptr;
  const void* context = nullptr;
};
// Lexes one line of a cut: the lexer sees `cut.text()`, decoded into `chars`; the CR of a
// CR LF then gets a Plain span of its own, so the spans still cover the line's length.
LexState lex_line(const LineLexer& lexer, LexState state, const LineCut& cut, std::u32string& chars,
                  SpanLine& spans);
// Extends the spans of a line ended by CR LF, which cover the `length` characters before
// its CR, over the CR with a Plain span; an empty line's one zero-width span gives way to it.
void cover_cr(SpanLine& spans, std::size_t length);
[[nodiscard]] SpanLines lex_all(std::string_view text, const LineLexer& lexer);

// A lexer without state whose line function appends spans to be completed by fill_gaps.
template <void (*LexLine)(std::u32string_view, SpanLine&)>
LexState stateless(const void*, LexState, std::string_view, std::u32string_view line,
                   SpanLine& spans) {
  LexLine(line, spans);
  spans = fill_gaps(std::move(spans), line.size());
  return 0;
}

[[nodiscard]] LineLexer plain_lexer();
[[nodiscard]] LineLexer tokenizar_lexer(const Reglas& rules);
[[nodiscard]] LineLexer json_lexer();
[[nodiscard]] LineLexer ron_lexer();
[[nodiscard]] LineLexer wat_lexer();
[[nodiscard]] LineLexer toml_lexer(TomlMode mode);
[[nodiscard]] LineLexer yaml_lexer();
[[nodiscard]] LineLexer markdown_lexer();
[[nodiscard]] LineLexer etiquetas_lexer();
[[nodiscard]] LineLexer css_lexer();
[[nodiscard]] LineLexer diff_lexer();

} // namespace tavok_widget_text_editor_core::sintaxis::detail
