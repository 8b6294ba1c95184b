// Texts with CR LF breaks highlight as the same texts with LF breaks.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/highlight.h"

#include "span_dump.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavok_widget_text_editor_core;

namespace {

std::string with_crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

} // namespace

// No lexer and no leaf of a syntax tree reads the CR of a CR LF as part of its line: each
// line's spans are those of the LF text, then one Plain span over the CR, so the spans still
// cover the line as the buffer measures it (the CR counts).
TEST(LineEndings, CrLfLinesHighlightAsLfLines) {
  const struct {
    const char* name;
    Language language;
    const char* text; // with LF breaks
    const char* spans;
  } cases[] = {
      {"yaml key and lone list marker", Language::Yaml, "server:\n-\n  port: 80 # c\n",
       "Function[server] Operator[:]\nPunctuation[-]\nFunction[port] Operator[:] Number[80] "
       "Comment[# c]\n"},
      {"markdown marks alone are no rule", Language::Markdown, "**\n\n- \n---\n",
       "Plain[**]\n\nPunctuation[-]\nPunctuation[---]\n"},
      {"toml open string and comment", Language::Toml, "k = \"open\n# c\n[s]",
       "Function[k ] Operator[=] String[\"open]\nComment[# c]\nType[[s]]"},
      {"c line comment and block comment", Language::C, "int x; // c\n/* a\nb */",
       "Type[int] Identifier[x] Punctuation[;] Comment[// c]\nComment[/* a]\nComment[b */]"},
      {"string open to the line's end", Language::Js, "s = 'ab\nc",
       "Identifier[s] Operator[=] "
       "String['ab]\nIdentifier[c]"},
      {"diff lines", Language::Diff, "+x\n-y\n", "String[+x]\nNumber[-y]\n"},
      {"rust comment and string over lines", Language::Rust, "// c\nlet s = \"a\nb\";",
       "Comment[// c]\nKeyword[let] Identifier[s] Operator[=] String[\"] String[a]\nString[b] "
       "String[\"] Punctuation[;]"},
      {"python comment and string over lines", Language::Python, "x = 1 # c\ns = '''a\nb'''\n",
       "Identifier[x] Operator[=] Number[1] Comment[# c]\nIdentifier[s] Operator[=] "
       "String['''] String[a]\nString[b] String[''']\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string crlf = with_crlf(c.text);
    const SpanLines lf_lines = Highlighter(c.language).highlight(c.text);
    const SpanLines crlf_lines = Highlighter(c.language).highlight(crlf);
    EXPECT_EQ(span_dump::dump(c.text, lf_lines), c.spans);
    EXPECT_EQ(span_dump::dump(crlf, crlf_lines), c.spans);

    const Buffer buffer = Buffer::from_str(crlf);
    ASSERT_EQ(lf_lines.size(), buffer.len_lines());
    ASSERT_EQ(crlf_lines.size(), buffer.len_lines());
    for (std::size_t l = 0; l < buffer.len_lines(); ++l) {
      SCOPED_TRACE("line " + std::to_string(l));
      SpanLine expected = lf_lines[l];
      if (l + 1 < buffer.len_lines()) { // ended by CR LF
        const std::size_t cr = buffer.line_len_chars(l) - 1;
        if (cr == 0)
          expected.clear(); // the empty line's one zero-width span
        expected.push_back({cr, cr + 1, SpanKind::Plain});
      }
      EXPECT_EQ(crlf_lines[l], expected);
      EXPECT_EQ(crlf_lines[l].back().end, buffer.line_len_chars(l));
    }
  }
}
