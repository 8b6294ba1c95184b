/*
 * Checks how file names and cell-language strings map to Language values, the labels rotulo gives,
 * and the line and span helpers. iterate_lines and plain_lines split text at every line break the
 * buffer recognizes. fill_gaps turns a partial list of spans into one that covers a line. simbolo
 * classifies operator strings, and empieza_en_mayuscula tests a word's first character.
 */
#include "tavok_widget_text_editor_core/language.h"
#include "tavok_widget_text_editor_core/spans.h"

#include <gtest/gtest.h>

using namespace tavok_widget_text_editor_core;

TEST(Language, FromFileName) {
  const struct {
    const char* name;
    Language language;
  } cases[] = {
      {"Makefile", Language::Make},
      {"GNUmakefile.in", Language::Make},
      {"justfile", Language::Make},
      {"justfile.x", Language::Text},
      {"Dockerfile.prod", Language::Dockerfile},
      {"dir/Makefile", Language::Text},
      {".env", Language::Ini},
      {".env.local", Language::Text},
      {".zshrc", Language::Shell},
      {".rs", Language::Text},
      {"x.JSONC", Language::Json},
      {"foo.S", Language::Asm},
      {"foo.H", Language::C},
      {"main.rs", Language::Rust},
      {"deps.lock", Language::Toml},
      {"foo.tar.gz", Language::Text},
      {"a.", Language::Text},
      {"..", Language::Text},
      {"rust", Language::Rust},
      {"bash", Language::Shell},
      {"CMakeLists.txt", Language::CMake},
      {"PKGBUILD", Language::Shell},
  };
  // Base names such as "Makefile", "justfile" and "PKGBUILD" map by the whole name, and
  // "dir/Makefile" gives Text, so the name is matched as given rather than by its last path part.
  // "GNUmakefile.in" maps but "justfile.x" does not. Extensions match in any case, as "x.JSONC"
  // and "foo.H" show. A bare ".rs" is not read as an extension. "foo.tar.gz" and a trailing dot
  // give Text. Bare language names such as "rust" and "bash" map too.
  for (const auto& c : cases)
    EXPECT_EQ(from_file_name(c.name), c.language) << c.name;
}

TEST(Language, FromCellLanguageAndLabels) {
  // Cell-language strings match regardless of case, as "Gradle.KTS" shows. Both the empty string
  // and "text" give Text.
  EXPECT_EQ(from_cell_language("C++"), Language::Cpp);
  EXPECT_EQ(from_cell_language("Gradle.KTS"), Language::Xml);
  EXPECT_EQ(from_cell_language(""), Language::Text);
  EXPECT_EQ(from_cell_language("text"), Language::Text);
  EXPECT_EQ(from_cell_language("containerfile"), Language::Dockerfile); // 13 bytes
  EXPECT_EQ(from_cell_language("containerfiles"), Language::Text);      // 14 bytes
  EXPECT_EQ(rotulo(Language::Text), "Text");
  EXPECT_EQ(rotulo(Language::CSharp), "C#");
  EXPECT_EQ(rotulo(Language::Crystal), "Crystal");
  EXPECT_EQ(static_cast<int>(Language::Crystal), 55);
}

TEST(Spans, LinesAgreeWithTheBuffersBreaks) {
  const struct {
    const char* text;
    std::vector<std::string_view> lines;
  } cases[] = {
      {"a\r\nb", {"a\r", "b"}},
      {"a\rb", {"a\r", "b"}},
      {"a\n", {"a", ""}},
      {"", {""}},
      {"a\u2028b", {"a\u2028", "b"}},
      {"x\vy\fz", {"x\v", "y\f", "z"}},
      {"a\r", {"a\r", ""}},
      {"\u0085", {"\u0085", ""}},
  };
  // The "\n" of a line break is dropped from the line, including the "\n" of "\r\n", but "\r",
  // "\v", "\f", U+2028 and U+0085 stay at the end of their line. A break at the end of the text
  // yields a final empty line, and empty text yields one empty line.
  for (const auto& c : cases)
    EXPECT_EQ(iterate_lines(c.text), c.lines) << c.text;
  // plain_lines gives each line one Plain span measured in characters, so "añ" is 2 wide though it
  // takes 3 bytes.
  EXPECT_EQ(plain_lines("añ\nb"),
            (SpanLines{{{0, 2, SpanKind::Plain}}, {{0, 1, SpanKind::Plain}}}));
}

TEST(Spans, FillGapsSymbolCapitals) {
  // fill_gaps fills the gaps with Plain spans and pads the line to its length, 8. A span that
  // overlaps its predecessor is cut to start where that one ends, so [3, 6) becomes [4, 6).
  EXPECT_EQ(fill_gaps({{2, 4, SpanKind::Keyword}, {3, 6, SpanKind::String}}, 8),
            (SpanLine{{0, 2, SpanKind::Plain},
                      {2, 4, SpanKind::Keyword},
                      {4, 6, SpanKind::String},
                      {6, 8, SpanKind::Plain}}));
  // A zero-width span inside the line is dropped, but the gap is still split at its position,
  // leaving two Plain spans, [2, 3) and [3, 5).
  EXPECT_EQ(fill_gaps({{0, 2, SpanKind::Keyword}, {3, 3, SpanKind::String}}, 5),
            (SpanLine{{0, 2, SpanKind::Keyword}, {2, 3, SpanKind::Plain}, {3, 5, SpanKind::Plain}}));
  // An empty line always gets one zero-width Plain span, even when a zero-width Comment was given.
  // A span past the line's end, [0, 9) on a line of length 3, is kept whole.
  EXPECT_EQ(fill_gaps({}, 0), (SpanLine{{0, 0, SpanKind::Plain}}));
  EXPECT_EQ(fill_gaps({{0, 0, SpanKind::Comment}}, 0), (SpanLine{{0, 0, SpanKind::Plain}}));
  EXPECT_EQ(fill_gaps({{0, 9, SpanKind::Comment}}, 3), (SpanLine{{0, 9, SpanKind::Comment}}));
  // simbolo classifies a whole string: "->" is punctuation and "+=" an operator, while a string
  // that mixes in a letter, or an empty one, gives nullopt.
  EXPECT_EQ(simbolo("->"), SpanKind::Punctuation);
  EXPECT_EQ(simbolo("+="), SpanKind::Operator);
  EXPECT_EQ(simbolo("a+"), std::nullopt);
  EXPECT_EQ(simbolo(""), std::nullopt);
  // A capital outside ASCII counts. An underscore or an empty string does not.
  EXPECT_TRUE(empieza_en_mayuscula("Ñandú"));
  EXPECT_FALSE(empieza_en_mayuscula("_x"));
  EXPECT_FALSE(empieza_en_mayuscula(""));
}
