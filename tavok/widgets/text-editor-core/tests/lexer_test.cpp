/*
 * Checks the syntax highlighter in five ways. Golden samples per language are compared as text
 * dumps. Every Language is run over awkward texts to check that its spans tile each buffer line.
 * Lines of invalid UTF-8 are checked for the character widths they get. Helpers in sintaxis are
 * called directly. A random-edit run checks that a highlight resumed after each edit equals a
 * fresh highlight of the whole text. A last test covers the SpanLines container on its own: what
 * it stores, how splice replaces lines and that a copy stays independent.
 */
#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/sintaxis.h"
#include "tavok_widget_text_editor_core/undo.h"

#include "random_edits.h"
#include "span_dump.h"

#include <gtest/gtest.h>

#include <random>

using namespace tavok_widget_text_editor_core;

namespace {

// Highlights with a fresh Highlighter and renders the spans with span_dump::dump: spans as
// "Kind[text]" separated by spaces and lines separated by "\n", the form kGoldens uses.
std::string lexed(Language language, std::string_view text) {
  return span_dump::dump(text, Highlighter(language).highlight(text));
}

// One golden case: a name shown on failure, the language, the input text and its expected dump.
struct Golden {
  const char* name;
  Language language;
  const char* text;
  const char* spans;
};

// Small samples per lexer and their expected runs (blank Plain runs omitted).
const Golden kGoldens[] = {
    {"c directive", Language::C, "  #define X 1", "Keyword[#define] Identifier[X] Number[1]"},
    {"c late hash", Language::Cpp, "int a; #pragma",
     "Type[int] Identifier[a] Punctuation[;] Operator[#] Identifier[pragma]"},
    {"sql any case", Language::Sql, "select SELECT Insert >=",
     "Keyword[select] Keyword[SELECT] Keyword[Insert] Operator[>] Operator[=]"},
    {"scala triple", Language::Scala, "val s = \"\"\"abc\nmid\nx\"\"\" + 1",
     "Keyword[val] Identifier[s] Operator[=] String[\"\"\"abc]\nString[mid]\n"
     "String[x\"\"\"] Operator[+] Number[1]"},
    {"open string ends at line end", Language::Js, "'ab\nc", "String['ab]\nIdentifier[c]"},
    {"block comment to the end", Language::Go, "/* a\n\nb", "Comment[/* a]\nComment[]\nComment[b]"},
    {"ruby sigils", Language::Ruby, "@x $y empty? foo!",
     "Identifier[@x] Identifier[$y] Identifier[empty?] Identifier[foo!]"},
    {"clojure tokens", Language::Clojure, "(foo-bar? :kw)",
     "Punctuation[(] Identifier[foo-bar?] Identifier[:kw] Punctuation[)]"},
    {"lua block", Language::Lua, "x --[[ a\nb ]] y",
     "Identifier[x] Comment[--[[ a]\nComment[b ]]] Identifier[y]"},
    {"java annotation", Language::Java, "@Override Foo(x) Foo y",
     "Function[@Override] Function[Foo] Punctuation[(] Identifier[x] Punctuation[)] Type[Foo] "
     "Identifier[y]"},
    {"numbers", Language::Rhai, "0x1F 1_000 .5 1.5e-3 1..2",
     "Number[0x1F] Number[1_000] Number[.5] Number[1.5e] Operator[-] Number[3] Number[1] "
     "Operator[.] Number[.2]"},
    {"json keys", Language::Json, "{\"k\" : \"v\", \"w\"}",
     "Punctuation[{] Function[\"k\"] Operator[:] String[\"v\"] Punctuation[,] String[\"w\"] "
     "Punctuation[}]"},
    {"ron fields", Language::Ron, "(name: Some(1))",
     "Punctuation[(] Function[name] Operator[:] Number[Some] Punctuation[(] Number[1] "
     "Punctuation[)] Punctuation[)]"},
    {"whitespace line", Language::Go, "   ", ""},
    {"php record", Language::Php, "$this->x = TRUE; # c",
     "Number[$this] Operator[-] Operator[>] Identifier[x] Operator[=] Number[TRUE] Punctuation[;] "
     "Comment[# c]"},
    {"vimscript record", Language::VimScript, "let g:x = v:true \" c",
     "Keyword[let] Identifier[g:x] Operator[=] Number[v:true] Comment[\" c]"},
    {"batch record", Language::Batch, "ECHO on\nrem note\n:: x",
     "Keyword[ECHO] Number[on]\nComment[rem note]\nComment[:: x]"},
    {"tex record", Language::TeX, "\\begin{doc} \\foo % c",
     "Keyword[\\begin] Punctuation[{] Identifier[doc] Punctuation[}] Identifier[\\foo] Comment[% "
     "c]"},
    {"nim record", Language::Nim, "proc f(): int #[ c ]# = result",
     "Keyword[proc] Function[f] Punctuation[(] Punctuation[)] Operator[:] Type[int] Comment[#[ c "
     "]#] Operator[=] Number[result]"},
    {"julia record", Language::Julia, "function f() #= c =# Int64 end",
     "Keyword[function] Function[f] Punctuation[(] Punctuation[)] Comment[#= c =#] Type[Int64] "
     "Keyword[end]"},
    {"ocaml record", Language::OCaml, "let x = Some 1 (* c *) in x",
     "Keyword[let] Identifier[x] Operator[=] Number[Some] Number[1] Comment[(* c *)] Keyword[in] "
     "Identifier[x]"},
    {"haskell record", Language::Haskell, "data T = Maybe Int {- c -} -- d",
     "Keyword[data] Type[T] Operator[=] Type[Maybe] Type[Int] Comment[{- c -}] Comment[-- d]"},
    {"powershell record", Language::PowerShell, "<# c #> $true -eq $x # d",
     "Comment[<# c #>] Number[$true] Operator[-] Identifier[eq] Identifier[$x] Comment[# d]"},
    {"elixir record", Language::Elixir, "@doc \"\"\"\ntext\n\"\"\" def f, do: nil",
     "Function[@doc] String[\"\"\"]\nString[text]\nString[\"\"\"] Keyword[def] Identifier[f] "
     "Punctuation[,] Keyword[do] Operator[:] Number[nil]"},
    {"erlang record", Language::Erlang, "f(X) -> ok. % c",
     "Function[f] Punctuation[(] Type[X] Punctuation[)] Operator[-] Operator[>] Number[ok] "
     "Operator[.] Comment[% c]"},
    {"asm record", Language::Asm, "mov rax, 1 ; c\n.globl %rbx // d",
     "Keyword[mov] Type[rax] Punctuation[,] Number[1] Comment[; c]\nIdentifier[.globl] "
     "Identifier[%rbx] Comment[// d]"},
    {"make record", Language::Make, "-include x.mk\n$(CC) ifeq # c",
     "Operator[-] Keyword[include] Identifier[x.mk]\nFunction[$] Punctuation[(] Identifier[CC] "
     "Punctuation[)] Keyword[ifeq] Comment[# c]"},
    {"cmake record", Language::CMake, "SET(X ON) # c",
     "Keyword[SET] Punctuation[(] Identifier[X] Number[ON] Punctuation[)] Comment[# c]"},
    {"dockerfile record", Language::Dockerfile, "from ubuntu AS b # c",
     "Keyword[from] Identifier[ubuntu] Keyword[AS] Identifier[b] Comment[# c]"},
    {"kotlin record", Language::Kotlin, "fun f(): Int = it",
     "Keyword[fun] Function[f] Punctuation[(] Punctuation[)] Operator[:] Type[Int] Operator[=] "
     "Number[it]"},
    {"perl record", Language::Perl, "my $x = @y; # c",
     "Keyword[my] Identifier[$x] Operator[=] Identifier[@y] Punctuation[;] Comment[# c]"},
    {"groovy record", Language::Groovy, "def x = '''a'''",
     "Keyword[def] Identifier[x] Operator[=] String['''a''']"},
    {"terraform record", Language::Terraform, "resource \"x\" { count = true } // c",
     "Keyword[resource] String[\"x\"] Punctuation[{] Keyword[count] Operator[=] Number[true] "
     "Punctuation[}] Comment[// c]"},
    {"crystal record", Language::Crystal, "def empty? : Bool",
     "Keyword[def] Identifier[empty?] Operator[:] Type[Bool]"},
    {"wat", Language::Wat, "(func $add (param $a i32)) local.get -5 nop ;; c",
     "Punctuation[(] Keyword[func] Identifier[$add] Punctuation[(] Keyword[param] Identifier[$a] "
     "Type[i32] Punctuation[)] Punctuation[)] Function[local.get] Number[-5] Identifier[nop] "
     "Comment[;; c]"},
    {"toml", Language::Toml, "key = \"v\" # c\n[unclosed\nx = 1979-05-27T07:32:00Z ; y",
     "Function[key ] Operator[=] String[\"v\"] Comment[# c]\nType[[unclosed]\n"
     "Function[x ] Operator[=] Number[1979-05-27T07:32:00Z] Plain[ ; ] Identifier[y]"},
    {"ini", Language::Ini, "; note\n[s]\nk=on",
     "Comment[; note]\nType[[s]]\nFunction[k] Operator[=] Identifier[on]"},
    {"yaml", Language::Yaml, "a: true\nb: False\nk: b:c#d\n- - x: 1\n--- x",
     "Function[a] Operator[:] Number[true]\nFunction[b] Operator[:] Plain[False]\n"
     "Function[k] Operator[:] Plain[b] Plain[:] Plain[c] Plain[#] Plain[d]\n"
     "Punctuation[-] Punctuation[-] Function[x] Operator[:] Number[1]\nPunctuation[--- x]"},
    {"markdown", Language::Markdown,
     "# T\n```\ncode\n~~~\n1.no space\n** alone\n[a](b\n> q\n---\n*em* `c` | x",
     "Keyword[# T]\nComment[```]\nString[code]\nComment[~~~]\nPunctuation[1.] Plain[no space]\n"
     "Plain[** alone]\nFunction[[a]] String[(b]\nComment[> q]\nPunctuation[---]\n"
     "Type[*em*] String[`c`] Punctuation[|] Plain[ x]"},
    {"html", Language::Html, "<a href=\"x\">&amp; <!-- c\nd --> &abcdefghijk; &;</a>",
     "Punctuation[<] Keyword[a] Function[href] Operator[=] String[\"x\"] Punctuation[>] "
     "Number[&amp;] Comment[<!-- c]\nComment[d -->] Plain[ &abcdefghijk; ] Number[&;] "
     "Punctuation[</] Keyword[a] Punctuation[>]"},
    {"css", Language::Css, "#fff a { color: #fff; x: #g1 10px }\n@media x { .a { b: c } }",
     "Type[#fff] Type[a] Punctuation[{] Function[color] Punctuation[:] Number[#fff] "
     "Punctuation[;] Function[x] Punctuation[:] Identifier[#g1] Number[10px] Punctuation[}]\n"
     "Keyword[@media] Type[x] Punctuation[{] Identifier[.a] Punctuation[{] Function[b] "
     "Punctuation[:] Identifier[c] Punctuation[}] Punctuation[}]"},
    {"diff", Language::Diff, "diff a\n--- a\n+++ b\n@@\n+x\n-y\n--\nindexz\n ctx",
     "Type[diff a]\nKeyword[--- a]\nKeyword[+++ b]\nFunction[@@]\nString[+x]\nNumber[-y]\n"
     "Number[--]\nPlain[indexz]\nPlain[ ctx]"},
};

} // namespace

// Each golden is checked independently, and its name labels any mismatch. Several goldens pin
// multi-line states, such as an unclosed block comment carrying on through an empty line as a
// zero-width Comment span.
TEST(Lexers, Goldens) {
  for (const Golden& g : kGoldens)
    EXPECT_EQ(lexed(g.language, g.text), g.spans) << g.name;
}

// Every language returns one line per buffer line, each sorted, covering the line to the
// length the buffer gives it, also where its bytes are not valid UTF-8 (in a comment, a
// string, a key, at the line's end), and holding no zero-width span but an empty line's one.
TEST(Lexers, EveryLanguageCoversEveryLine) {
  using namespace std::string_literals;
  // Each sample gives the line count its buffer must have. The fuzzed samples use the s suffix so
  // that their embedded NUL bytes stay in the std::string instead of ending the literal.
  const struct {
    const char* name;
    std::string text;
    std::size_t lines;
  } samples[] = {
      {"a bit of every language",
       "fn x(a) { // c\r\n  \"s\\\"\" 'q' 1.5 #x @y $z\n"
       "/* open\u2028 */ <a b=\"c\"> ; ---\rk: v\v\tñ `t`\u2029end\n"
       "// a\x80"
       "b \xc0\xaf\n"
       "+\"x\xed\xa0\x80\" \xff \xe0\x80\xaf /*\x9f\n"
       "k\xf4\x90\x80\x80 = <\xbf\xe2\x82",
       10},
      // An empty span handed over right after a gap (fuzzed texts and their shortest kin).
      {"an empty node after a control character", "-\nI\0\"\x01->\x02'z"s, 2},
      {"an empty raw string", "r\"\"", 1},
      {"an empty raw string line", "r\"\n\"", 2},
      {"an empty node after a backslash", "* \\\0>>"s, 1},
  };
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.name);
    const Buffer buffer = Buffer::from_str(sample.text);
    // The line count is asserted first, because the loops below index buffer lines by the span
    // lines' positions.
    ASSERT_EQ(buffer.len_lines(), sample.lines);
    // Every index below kLanguageCount is cast to a Language, so a language added to the enum is
    // covered without being listed here.
    for (int l = 0; l < kLanguageCount; ++l) {
      const auto language = static_cast<Language>(l);
      const SpanLines lines = Highlighter(language).highlight(sample.text);
      ASSERT_EQ(lines.size(), buffer.len_lines()) << rotulo(language);
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].empty()) << rotulo(language) << " line " << i;
        // at holds where the next span must start, so the spans of a line must follow one another
        // with no gap and no overlap. Each must be non-empty, except one lone zero-width span on a
        // line the buffer measures as 0 characters.
        std::size_t at = 0;
        for (const Span& s : lines[i]) {
          EXPECT_EQ(s.start, at) << rotulo(language) << " line " << i;
          EXPECT_TRUE(s.end > s.start || (lines[i].size() == 1 && s.end == s.start &&
                                           buffer.line_len_chars(i) == 0))
              << rotulo(language) << " line " << i << " [" << s.start << ", " << s.end << ")";
          at = s.end;
        }
        // The last span must end exactly at the buffer's character length for the line, so the
        // lexers and the buffer count invalid bytes the same way.
        EXPECT_EQ(at, buffer.line_len_chars(i)) << rotulo(language) << " line " << i;
      }
    }
  }
}

// Invalid UTF-8 counts one character for each maximal bad subpart, as the lexers decode it:
// each producer of one span per line (the plain lexer, plain_lines, the diff lexer) covers the
// whole line whatever the bytes, up to where a lexer that tokenizes the line ends too.
TEST(Lexers, PlainSpansCoverLinesOfInvalidBytes) {
  const struct {
    const char* name;
    std::string_view line;
    std::size_t chars;
  } cases[] = {
      {"empty", "", 0},
      {"valid", "\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80", 3},
      {"a lone continuation byte",
       "a\x80"
       "b",
       3},
      {"continuation bytes alone", "\x80\xbf\x9f", 3},
      {"an overlong slash", "\xc0\xaf", 2},
      {"an overlong three-byte form", "\xe0\x80\xaf", 3},
      {"an encoded surrogate", "x\xed\xa0\x80", 4},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 4},
      {"a bad lead byte", "\xff\xfe", 2},
      {"a sequence cut at the end", "x\xe2\x82", 2},
  };
  // These three producers must each give exactly one Plain span per line, covering the whole line.
  const auto one_span_producers = [](std::string_view text) {
    return std::vector<std::pair<const char*, SpanLines>>{
        {"text", Highlighter(Language::Text).highlight(text)},
        {"plain_lines", plain_lines(text)},
        {"diff", Highlighter(Language::Diff).highlight(text)},
    };
  };
  std::string all;
  std::vector<std::size_t> widths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [producer, lines] : one_span_producers(c.line))
      EXPECT_EQ(lines, (SpanLines{{{0, c.chars, SpanKind::Plain}}})) << producer;
    // The C lexer splits the line into tokens, so only where its last span ends is compared with
    // the expected width.
    const SpanLines tokens = Highlighter(Language::C).highlight(c.line);
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].back().end, c.chars);
    // The separator goes only between lines, so the joined text has no trailing empty line and
    // gives exactly one line per case.
    if (!widths.empty())
      all += '\n';
    all += c.line;
    widths.push_back(c.chars);
  }
  // The same lines in one text.
  for (const auto& [producer, lines] : one_span_producers(all)) {
    ASSERT_EQ(lines.size(), widths.size()) << producer;
    for (std::size_t i = 0; i < widths.size(); ++i)
      EXPECT_EQ(lines[i], (SpanLine{{0, widths[i], SpanKind::Plain}}))
          << producer << ", " << cases[i].name;
  }
}

TEST(Lexers, Helpers) {
  using namespace sintaxis;
  // buscar returns the index of the first occurrence at or after the start position, 1 here. An
  // empty needle and a needle that is not found both give nullopt.
  EXPECT_EQ(buscar(U"abcabc", 1, U"bc"), 1u);
  EXPECT_EQ(buscar(U"abc", 0, U""), std::nullopt);
  EXPECT_EQ(buscar(U"abc", 2, U"cd"), std::nullopt);
  // inicio_ident accepts "$" when it appears in the extra characters, and never a digit when none
  // are given. cuerpo_ident accepts "?" inside a RUBY identifier.
  EXPECT_TRUE(inicio_ident(U'$', U"$"));
  EXPECT_FALSE(inicio_ident(U'1', U""));
  EXPECT_TRUE(cuerpo_ident(U'?', RUBY));
  // The third argument makes the keyword lookup ignore case: with true "SeLeCt" matches the SQL
  // keywords, and with false it does not.
  EXPECT_TRUE(clasificar(U"SeLeCt", SQL.claves, true));
  EXPECT_FALSE(clasificar(U"SeLeCt", SQL.claves, false));
  // The keyword table sizes are pinned, so adding or removing a keyword shows up here.
  EXPECT_EQ(JS.claves.size(), 47u);
  EXPECT_EQ(CSHARP.claves.size(), 69u);
  EXPECT_EQ(RUST.claves.size(), 38u);
}

// A document's highlight resumes at the first edited line and stops where the lexer's state
// meets the old one again; after random edits (comments, strings, fences and tags opened and
// closed across lines, every kind of line break) it equals a highlight of the whole text.
TEST(Lexers, ResumedHighlightEqualsWholeHighlight) {
  const struct {
    Language language;
    const char* start;
  } docs[] = {
      {Language::C, "/* a\n   b */ int x = 1; // c\nchar* s = \"q\\\"\";\n#define Y 2\n"},
      {Language::Scala, "val s = \"\"\"one\ntwo\"\"\" + 1\n/* c\n */ def f() = 2\n"},
      {Language::Markdown, "# T\n```\ncode *x*\n```\n- item *em* [a](b)\n"},
      {Language::Html, "<a href=\"x\">t &amp;</a>\n<!-- c\n -->\n<b\n c=1>\n"},
      {Language::Css, "a { color: #fff; }\n/* c\n */ .b {\n  x: 1px;\n}\n"},
      {Language::Json, "{\"k\": [1, true],\n \"m\": \"v\"}\n"},
      {Language::Toml, "[s]\nk = \"v\" # c\n"},
      {Language::Yaml, "a: 1\n- b: [x] # c\n"},
      {Language::Diff, "--- a\n+++ b\n@@ x\n-y\n+z\n"},
      {Language::Text, "plain\ntext\n"},
  };
  // The inserted pieces open and close comments, strings, fences and tags and include every kind
  // of line break, so edits keep changing the lexer state carried from line to line.
  const char* pieces[] = {"x", "\n", "/*", "*/", "\"", "\"\"\"", "```", "<!--",   "-->",  "<", ">",
                          "{", "}",  "#",  " ",  "é",  "\r\n",   "\r",  "\u2028", "\n\n", ":"};
  // A fixed seed makes every run perform the same edits.
  std::mt19937 rng(9);
  for (const auto& doc : docs) {
    std::string start;
    // Each seed text is repeated five times, so edits land with plenty of lines after them for the
    // resumed highlight to reach or stop short of.
    for (int i = 0; i < 5; ++i)
      start += doc.start;
    // The helper's fatal failures stop the test at the first document that fails.
    ASSERT_NO_FATAL_FAILURE(
        random_edits::expect_resumed_equals_whole(doc.language, start, pieces, 150, false, rng));
  }
}

// Span lists keep every span as it was given (zero-width, reversed, beyond the line, far
// columns), and a copy never sees lines replaced in the original.
TEST(Spans, ListsKeepSpansAndCopiesStayApart) {
  // Each line holds unusual spans on purpose: an empty line, a zero-width span, spans out of
  // order, spans far past the line's end, and values near SIZE_MAX. The container must keep them
  // unchanged.
  const std::vector<SpanLine> lines = {
      {},
      {{0, 0, SpanKind::Plain}},
      {{0, 3, SpanKind::Keyword}, {3, 200, SpanKind::String}, {200, 207, SpanKind::Comment}},
      {{5, 2, SpanKind::Type}, {9, 9, SpanKind::Number}, {1, 4, SpanKind::Operator}},
      {{0, SIZE_MAX, SpanKind::Identifier}, {SIZE_MAX - 1, 3, SpanKind::Function}},
      {{1ull << 40, (1ull << 40) + 6, SpanKind::Punctuation}},
  };
  SpanLines list;
  for (int round = 0; round < 30; ++round) // more lines than one block holds
    for (const SpanLine& l : lines)
      list.push_back(l);
  // 30 rounds of 6 lines give 180 stored lines, each equal to its source line.
  ASSERT_EQ(list.size(), 30 * lines.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    ASSERT_EQ(list[i], lines[i % lines.size()]) << i;

  // The copy is taken before any change, to show that later changes to list do not reach it.
  const SpanLines copy = list;
  SpanLines replacement;
  replacement.push_back({{0, 1, SpanKind::Comment}});
  list.splice(10, 100, replacement);
  list.push_back({{0, 2, SpanKind::Type}});
  ASSERT_EQ(list.size(), copy.size() - 90 + 2);
  EXPECT_EQ(list[10], (SpanLine{{0, 1, SpanKind::Comment}}));
  EXPECT_EQ(list[11], copy[100]);
  EXPECT_EQ(list[9], copy[9]);
  EXPECT_EQ(list.back(), (SpanLine{{0, 2, SpanKind::Type}}));
  // Every line of the copy still matches its source, so the splice and push_back did not change
  // it.
  for (std::size_t i = 0; i < copy.size(); ++i)
    ASSERT_EQ(copy[i], lines[i % lines.size()]) << i;
  EXPECT_NE(list, copy);
  // Replacing [10, 11) with nothing removes the replacement line. Replacing the empty range [10,
  // 10) then inserts two lines without removing any, putting copy[11] back at index 11.
  list.splice(10, 11, SpanLines{});
  list.splice(10, 10, SpanLines(std::initializer_list<SpanLine>{copy[10], copy[11]}));
  EXPECT_EQ(list[11], copy[11]);
}
