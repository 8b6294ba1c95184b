/*
 * Shared line-lexing helpers. Text is split into lines the way the buffer splits it, and each line
 * is decoded to code points before a lexer runs on it. Each lexer returns the state that the next
 * line starts in, so lex_all and the incremental relex both chain lines through lex_line. A plain
 * lexer marks each line as one Plain span.
 */
#include "lexing.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/rope/rope.h"

#include <unicode/uchar.h>

namespace tavok_widget_text_editor_core::sintaxis::detail {

void decode_line(std::string_view line, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < line.size();) {
    const LineChar c = char_at(line, i);
    out += c.code_point;
    i += c.bytes;
  }
}

bool is_letter(char32_t c) {
  if (c < 0x80)
    return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// Word characters count, except that the underscore is excluded.
bool is_alnum(char32_t c) {
  return c == '_' ? false : is_word_char(c);
}

bool is_space(char32_t c) {
  return is_whitespace(c);
}

LineCut line_at(std::string_view text, std::size_t from) {
  const auto brk = platform::rope::find_break(text, from);
  if (!brk)
    return {text.substr(from), std::nullopt};
  // The line keeps its break but a final LF, as the buffer measures it (the CR of a CR LF
  // stays and counts).
  const bool lf = text[brk->second - 1] == '\n';
  const std::size_t end = lf ? brk->second - 1 : brk->second;
  // crlf is set only when the break is two bytes ending in LF, that is CR LF.
  return {text.substr(from, end - from), brk->second, lf && brk->second - brk->first == 2};
}

// For CR LF lines, a lone empty span is dropped, then a Plain span is appended from the last
// span's end to one past the decoded length. A 5-character line whose spans end at 4 gets [4,6).
void cover_cr(SpanLine& spans, std::size_t length) {
  if (spans.size() == 1 && spans.front().start == spans.front().end)
    spans.clear();
  const std::size_t end = spans.empty() ? 0 : spans.back().end;
  if (end <= length)
    spans.push_back({end, length + 1, SpanKind::Plain});
}

LexState lex_line(const LineLexer& lexer, LexState state, const LineCut& cut, std::u32string& chars,
                  SpanLine& spans) {
  const std::string_view text = cut.text();
  decode_line(text, chars);
  spans.clear();
  state = lexer.lex(lexer.context, state, text, chars, spans);
  if (cut.crlf)
    cover_cr(spans, chars.size());
  return state;
}

SpanLines lex_all(std::string_view text, const LineLexer& lexer) {
  SpanLines out;
  std::u32string chars;
  SpanLine spans;
  LexState state = 0;
  std::optional<std::size_t> at = 0;
  while (at) {
    const LineCut cut = line_at(text, *at);
    state = lex_line(lexer, state, cut, chars, spans);
    out.push_back(spans);
    at = cut.next;
  }
  return out;
}

namespace {

// The decoded line's length, as every other lexer measures it: counting lead bytes would
// stop short on invalid UTF-8, whose each maximal bad subpart is one character.
LexState plain_line(const void*, LexState, std::string_view, std::u32string_view line,
                    SpanLine& spans) {
  spans.assign(1, {0, line.size(), SpanKind::Plain});
  return 0;
}

} // namespace

LineLexer plain_lexer() {
  return {plain_line, nullptr};
}

// p must index the opening quote, and a backslash skips the next character. Returns the index just
// past the closing quote, or the line length if the quote is unclosed: a quoted a, an escaped
// quote and b, then a closing quote at p 0, gives 6.
std::size_t quoted_end(std::u32string_view line, std::size_t p) {
  const char32_t q = line[p];
  std::size_t i = p + 1;
  while (i < line.size()) {
    if (line[i] == U'\\' && i + 1 < line.size()) {
      i += 2;
      continue;
    }
    if (line[i] == q)
      return i + 1;
    ++i;
  }
  return line.size();
}

} // namespace tavok_widget_text_editor_core::sintaxis::detail
