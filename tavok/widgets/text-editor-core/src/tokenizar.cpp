// The table-driven lexer: one pass per line over its characters, carrying only an open block
// comment or an open triple-quoted string into the next line.

#include "lexing.h"
#include "reglas.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

#include <unicode/uchar.h>

namespace tavok_widget_text_editor_core::sintaxis {

using namespace detail;

// An empty needle, or a start past the end, finds nothing rather than matching at from.
std::optional<std::size_t> buscar(std::u32string_view line, std::size_t from,
                                  std::u32string_view needle) {
  if (needle.empty() || from > line.size())
    return std::nullopt;
  const std::size_t at = line.find(needle, from);
  if (at == std::u32string_view::npos)
    return std::nullopt;
  return at;
}

bool inicio_ident(char32_t c, std::u32string_view prefijos_ident) {
  return is_letter(c) || c == U'_' || contains(prefijos_ident, c);
}

// Unlike inicio_ident, this also accepts digits and the extra tail characters. Prefix characters
// are accepted mid-identifier too.
bool cuerpo_ident(char32_t c, const Reglas& rules) {
  return is_alnum(c) || c == U'_' || contains(rules.cola_ident, c) ||
         contains(rules.prefijos_ident, c);
}

// Linear scan of the list. When ignora_mayusculas is set, only ASCII A–Z are folded, on both
// sides.
bool clasificar(std::u32string_view token, std::span<const std::string_view> list,
                bool ignora_mayusculas) {
  auto fold = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  for (std::string_view word : list) {
    if (word.size() != token.size())
      continue; // every listed word is ASCII: bytes are characters
    bool same = true;
    for (std::size_t i = 0; i < word.size() && same; ++i) {
      const char32_t w = static_cast<unsigned char>(word[i]);
      same = ignora_mayusculas ? fold(w) == fold(token[i]) : w == token[i];
    }
    if (same)
      return true;
  }
  return false;
}

namespace {

// The delimiter matters only for Triple, and it names the quote character to be tripled when
// closing.
struct Pending {
  enum class Kind { None, Block, Triple } kind = Kind::None;
  char32_t delimiter = 0;
};

bool capitalised(char32_t c) {
  return (c >= 'A' && c <= 'Z') ||
         (c > 0xBF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_UPPERCASE));
}

// Word lists take priority over context, so "if (" stays a Keyword. Only plain spaces are skipped
// before "(", so "foo (" is a Function but a tab before "(" is not.
SpanKind identifier_kind(std::u32string_view line, std::size_t end, std::u32string_view token,
                         const Reglas& r) {
  if (clasificar(token, r.claves, r.ignora_mayusculas))
    return SpanKind::Keyword;
  if (clasificar(token, r.tipos, r.ignora_mayusculas))
    return SpanKind::Type;
  if (clasificar(token, r.constantes, r.ignora_mayusculas))
    return SpanKind::Number;
  std::size_t k = end;
  while (k < line.size() && line[k] == U' ')
    ++k;
  if (k < line.size() && line[k] == U'(')
    return SpanKind::Function;
  if (r.mayuscula_tipo && capitalised(token.front()))
    return SpanKind::Type;
  return SpanKind::Identifier;
}

// Each rule below looks at position p: when its token starts there it pushes the token's
// spans and returns where lexing goes on (the line's end when the token runs to it or leaves
// something open in `state`); otherwise it returns none and pushes nothing.
using Next = std::optional<std::size_t>;

std::size_t push(SpanLine& spans, std::size_t p, std::size_t q, SpanKind kind) {
  spans.push_back({p, q, kind});
  return q;
}

// A run of is_space characters becomes one Plain span.
Next whitespace(std::u32string_view line, std::size_t p, SpanLine& spans) {
  if (!is_space(line[p]))
    return std::nullopt;
  std::size_t q = p;
  while (q < line.size() && is_space(line[q]))
    ++q;
  return push(spans, p, q, SpanKind::Plain);
}

// Before line comments, so "--[[" and "#[" open blocks.
Next block_comment(std::u32string_view line, std::size_t p, const Reglas& r, Pending& pendiente,
                   SpanLine& spans) {
  if (!r.bloque || !starts_at(line, p, r.bloque->opener))
    return std::nullopt;
  if (const auto k = buscar(line, p + r.bloque->opener.size(), r.bloque->closer))
    return push(spans, p, *k + r.bloque->closer.size(), SpanKind::Comment);
  pendiente.kind = Pending::Kind::Block;
  return push(spans, p, line.size(), SpanKind::Comment);
}

Next line_comment(std::u32string_view line, std::size_t p, const Reglas& r, SpanLine& spans) {
  for (std::u32string_view prefix : r.linea)
    if (starts_at(line, p, prefix))
      return push(spans, p, line.size(), SpanKind::Comment);
  return std::nullopt;
}

// When the rules allow triples, three equal quotes open a triple string that closes at the next
// three of the same quote. If none follow on this line, the string is carried over through
// pendiente. Any other quote's end is left to quoted_end.
Next string(std::u32string_view line, std::size_t p, const Reglas& r, Pending& pendiente,
            SpanLine& spans) {
  const char32_t c = line[p];
  if (!contains(r.comillas, c))
    return std::nullopt;
  const std::size_t end = line.size();
  if (r.triples && p + 2 < end && line[p + 1] == c && line[p + 2] == c) {
    const std::u32string triple(3, c);
    if (const auto k = buscar(line, p + 3, triple))
      return push(spans, p, *k + 3, SpanKind::String);
    pendiente = {Pending::Kind::Triple, c};
    return push(spans, p, end, SpanKind::String);
  }
  return push(spans, p, quoted_end(line, p), SpanKind::String);
}

// Letters, digits, underscores and dots are consumed, so "0x1F_u8" and "1.5e3" are single numbers,
// while "1e-3" stops at "-". A dot followed by another dot ends the number, so "1..5" yields "1"
// first. A leading dot counts only when not after an identifier character, so "a.5" is not a
// number there.
Next number(std::u32string_view line, std::size_t p, SpanLine& spans) {
  const std::size_t end = line.size();
  const char32_t c = line[p];
  const bool dot_number = c == U'.' && p + 1 < end && is_ascii_digit(line[p + 1]) &&
                          (p == 0 || !(is_alnum(line[p - 1]) || line[p - 1] == U'_'));
  if (!is_ascii_digit(c) && !dot_number)
    return std::nullopt;
  std::size_t q = p;
  while (q < end) {
    const char32_t d = line[q];
    if (d == U'.') {
      if (q + 1 < end && line[q + 1] == U'.')
        break;
    } else if (!(is_ascii_letter(d) || is_ascii_digit(d) || d == U'_')) {
      break;
    }
    ++q;
  }
  return push(spans, p, q, SpanKind::Number);
}

std::size_t identifier_end(std::u32string_view line, std::size_t q, const Reglas& r) {
  while (q < line.size() && cuerpo_ident(line[q], r))
    ++q;
  return q;
}

// The span covers the marker and the identifier after it, such as "@name".
Next annotation(std::u32string_view line, std::size_t p, const Reglas& r, SpanLine& spans) {
  if (!contains(r.anotacion, line[p]) || p + 1 >= line.size() ||
      !inicio_ident(line[p + 1], r.prefijos_ident))
    return std::nullopt;
  return push(spans, p, identifier_end(line, p + 1, r), SpanKind::Function);
}

// Only before the line's first identifier or other character.
Next directive(std::u32string_view line, std::size_t p, const Reglas& r, SpanLine& spans) {
  if (!r.directivas || line[p] != U'#')
    return std::nullopt;
  std::size_t q = p + 1;
  while (q < line.size() && is_ascii_letter(line[q]))
    ++q;
  return push(spans, p, q, SpanKind::Keyword);
}

Next identifier(std::u32string_view line, std::size_t p, const Reglas& r, SpanLine& spans) {
  if (!inicio_ident(line[p], r.prefijos_ident))
    return std::nullopt;
  const std::size_t q = identifier_end(line, p + 1, r);
  return push(spans, p, q, identifier_kind(line, q, line.substr(p, q - p), r));
}

// The fallback always consumes one character, which guarantees that lex_line advances.
std::size_t single_character(std::u32string_view line, std::size_t p, SpanLine& spans) {
  const bool punct = std::u32string_view(U"()[]{},;").find(line[p]) != std::u32string_view::npos;
  return push(spans, p, p + 1, punct ? SpanKind::Punctuation : SpanKind::Operator);
}

// One line: the spans from position p on, with the state carried into the next line. The
// rules are tried in order at each position.
void lex_line(std::u32string_view line, std::size_t p, const Reglas& r, Pending& pendiente,
              SpanLine& spans) {
  // Cleared by a directive or by any identifier or single character. Whitespace, comments,
  // strings, numbers and annotations leave it set, so "  #include" is a directive and "x #y" is
  // not.
  bool directive_allowed = true;
  while (p < line.size()) {
    Next next = whitespace(line, p, spans);
    if (!next)
      next = block_comment(line, p, r, pendiente, spans);
    if (!next)
      next = line_comment(line, p, r, spans);
    if (!next)
      next = string(line, p, r, pendiente, spans);
    if (!next)
      next = number(line, p, spans);
    // Annotation runs before directive, so a "#" listed as an annotation marker and followed by an
    // identifier start is coloured as an annotation.
    if (!next)
      next = annotation(line, p, r, spans);
    if (!next && directive_allowed) {
      next = directive(line, p, r, spans);
      directive_allowed = !next;
    }
    if (!next) {
      next = identifier(line, p, r, spans);
      if (!next)
        next = single_character(line, p, spans);
      directive_allowed = false;
    }
    p = *next;
  }
}

// The carried state as one word: the kind in the low two bits, a triple string's delimiter
// above them.
LexState pack(Pending p) {
  // None, Block and Triple are 0, 1 and 2, which fit in two bits. A Triple on '"' (0x22) packs as
  // 2 | 0x88 = 0x8A.
  return static_cast<LexState>(p.kind) | static_cast<LexState>(p.delimiter) << 2;
}

Pending unpack(LexState s) {
  return {static_cast<Pending::Kind>(s & 3), static_cast<char32_t>(s >> 2)};
}

// The state must come from the same rules, because a Block state reads r.bloque, and only
// block_comment sets it, which requires r.bloque. A line that does not close what is open becomes
// one span and keeps the state unchanged.
void tokenizar_spans(const Reglas& r, Pending& pendiente, std::u32string_view line,
                     SpanLine& spans) {
  const std::size_t end = line.size();
  std::size_t p = 0;
  // 1. What the line before left open.
  if (pendiente.kind == Pending::Kind::Block) {
    const auto k = buscar(line, 0, r.bloque->closer);
    if (!k) {
      spans.assign(1, {0, end, SpanKind::Comment});
      return;
    }
    p = *k + r.bloque->closer.size();
    spans.push_back({0, p, SpanKind::Comment});
    pendiente = {};
  } else if (pendiente.kind == Pending::Kind::Triple) {
    const auto k = buscar(line, 0, std::u32string(3, pendiente.delimiter));
    if (!k) {
      spans.assign(1, {0, end, SpanKind::String});
      return;
    }
    p = *k + 3;
    spans.push_back({0, p, SpanKind::String});
    pendiente = {};
  }
  // 2. The rest of the line.
  lex_line(line, p, r, pendiente, spans);
  // Padding makes the spans cover the whole line, with Plain filling anything no rule claimed.
  spans = fill_gaps(std::move(spans), end);
}

// context is the Reglas passed to tokenizar_lexer, and the raw UTF-8 text is not used.
LexState tokenizar_line(const void* context, LexState state, std::string_view,
                        std::u32string_view line, SpanLine& spans) {
  Pending pendiente = unpack(state);
  tokenizar_spans(*static_cast<const Reglas*>(context), pendiente, line, spans);
  return pack(pendiente);
}

// json and ron: spans of `from` whose next non-space character is ":" are keys.
void recolour_keys(std::u32string_view line, SpanLine& spans, SpanKind from) {
  // This runs after fill_gaps, and only plain spaces may separate a key from ':', so "\"name\" :
  // 1" recolours the string.
  for (Span& s : spans) {
    if (s.kind != from)
      continue;
    std::size_t k = s.end;
    while (k < line.size() && line[k] == U' ')
      ++k;
    if (k < line.size() && line[k] == U':')
      s.kind = SpanKind::Function;
  }
}

// The context is ignored, and the JSON rules are always used.
LexState json_line(const void*, LexState state, std::string_view raw, std::u32string_view line,
                   SpanLine& spans) {
  state = tokenizar_line(&JSON, state, raw, line, spans);
  recolour_keys(line, spans, SpanKind::String);
  return state;
}

LexState ron_line(const void*, LexState state, std::string_view raw, std::u32string_view line,
                  SpanLine& spans) {
  state = tokenizar_line(&RON, state, raw, line, spans);
  recolour_keys(line, spans, SpanKind::Identifier);
  return state;
}

} // namespace

namespace detail {

// The lexer keeps the address of rules, so rules must outlive it.
LineLexer tokenizar_lexer(const Reglas& rules) {
  return {tokenizar_line, &rules};
}

LineLexer json_lexer() {
  return {json_line, nullptr};
}

LineLexer ron_lexer() {
  return {ron_line, nullptr};
}

} // namespace detail

SpanLines tokenizar(std::string_view text, const Reglas& r) {
  return lex_all(text, tokenizar_lexer(r));
}

SpanLines json(std::string_view text) {
  return lex_all(text, json_lexer());
}

SpanLines ron(std::string_view text) {
  return lex_all(text, ron_lexer());
}

} // namespace tavok_widget_text_editor_core::sintaxis
