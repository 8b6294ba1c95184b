#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/undo.h"

#include "parse_check.h"
#include "random_edits.h"
#include "span_dump.h"

#include <gtest/gtest.h>

#include <tree_sitter/api.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace tavok_widget_text_editor_core;
using parse_check::parses_clean;

namespace {

std::string highlighted(Language language, std::string_view text) {
  return span_dump::dump(text, Highlighter(language).highlight(text));
}

} // namespace

TEST(TreeHighlight, GrammarsLoadWithThisLibrary) {
  for (const TSLanguage* grammar : {tree_sitter_rust(), tree_sitter_python()}) {
    ASSERT_NE(grammar, nullptr);
    EXPECT_GE(ts_language_version(grammar), TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION);
    EXPECT_LE(ts_language_version(grammar), TREE_SITTER_LANGUAGE_VERSION);
    EXPECT_GT(ts_language_symbol_count(grammar), 100u);
  }
  EXPECT_TRUE(has_grammar(Language::Rust));
  EXPECT_TRUE(has_grammar(Language::Python));
  EXPECT_FALSE(has_grammar(Language::Go));
}

TEST(TreeHighlight, Goldens) {
  const struct {
    const char* name;
    Language language;
    const char* text;
    const char* spans;
  } cases[] = {
      {"rust fn", Language::Rust, "fn main() {}",
       "Keyword[fn] Function[main] Punctuation[(] Punctuation[)] Punctuation[{] Punctuation[}]"},
      {"rust path call", Language::Rust, "let x = Foo::new();",
       "Keyword[let] Identifier[x] Operator[=] Type[Foo] Punctuation[::] Identifier[new] "
       "Punctuation[(] Punctuation[)] Punctuation[;]"},
      {"rust string and lifetime", Language::Rust, "fn f<'a>() { g(\"a\\n\"); }",
       "Keyword[fn] Function[f] Operator[<] Operator['] Type[a] Operator[>] Punctuation[(] "
       "Punctuation[)] Punctuation[{] Function[g] Punctuation[(] String[\"] String[a] "
       "String[\\n] String[\"] Punctuation[)] Punctuation[;] Punctuation[}]"},
      {"rust non-ascii columns", Language::Rust, "let ñandú = 1; // é",
       "Keyword[let] Identifier[ñandú] Operator[=] Number[1] Punctuation[;] Comment[// é]"},
      // Each invalid UTF-8 subpart is one column, as the buffer holds it.
      {"rust invalid bytes", Language::Rust,
       "let s = \"\xc0\xaf\x80\"; // \xed\xa0\x80"
       "b",
       "Keyword[let] Identifier[s] Operator[=] String[\"] String[\uFFFD\uFFFD\uFFFD] String[\"] "
       "Punctuation[;] Comment[// \uFFFD\uFFFD\uFFFDb]"},
      {"python invalid bytes", Language::Python, "x\xff = 1 # \xe2\x82\ny = 2",
       "Identifier[x] Plain[\uFFFD ] Operator[=] Number[1] Comment[# \uFFFD]\nIdentifier[y] "
       "Operator[=] Number[2]"},
      {"python decorator", Language::Python, "@dec\ndef f(): pass",
       "Operator[@] Function[dec]\nKeyword[def] Function[f] Punctuation[(] Punctuation[)] "
       "Punctuation[:] Keyword[pass]"},
      {"python attribute and keyword", Language::Python, "obj.Attr\nf(Key=1)",
       "Identifier[obj] Punctuation[.] Identifier[Attr]\nFunction[f] Punctuation[(] "
       "Identifier[Key] Operator[=] Number[1] Punctuation[)]"},
      {"python string over three lines", Language::Python, "x = '''a\nb\nc''' # d",
       "Identifier[x] Operator[=] String['''] String[a]\nString[b]\nString[c] String['''] "
       "Comment[# d]"},
      // The text between a string's escapes is part of the string.
      {"python escapes in a string", Language::Python, "s = 'k\\n' + b'\\x00z'",
       "Identifier[s] Operator[=] String['] String[k\\n] String['] Operator[+] String[b'] "
       "String[\\x00z] String[']"},
      {"python docstring with an escape", Language::Python,
       "def f():\n    \"\"\"a\\tb\n    c\"\"\"",
       "Keyword[def] Function[f] Punctuation[(] Punctuation[)] Punctuation[:]\n"
       "String[\"\"\"] String[a\\tb]\nString[    c] String[\"\"\"]"},
      // Lines split where the buffer splits them, also at breaks the parser does not count.
      // The grammar ends a line comment only at LF; the spans still fall on buffer lines, and
      // the CR of a CR LF ends the comment's line as an LF would.
      {"rust other breaks", Language::Rust, "// a\u2028b\rfn f() {}\r\nlet y;",
       "Comment[// a\u2028]\nComment[b\r]\nComment[fn f() {}]\nKeyword[let] Identifier[y] "
       "Punctuation[;]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(highlighted(c.language, c.text), c.spans) << c.name;
}

TEST(TreeHighlight, LinesMatchTheBuffer) {
  const std::string text = "fn a() {}\r\n// x\u0085y\vz\fw\u2029\nlet q = \"s\";\r";
  const Buffer b = Buffer::from_str(text);
  const SpanLines lines = Highlighter(Language::Rust).highlight(text);
  ASSERT_EQ(lines.size(), b.len_lines());
  for (std::size_t l = 0; l < lines.size(); ++l)
    EXPECT_EQ(lines[l].back().end, b.line_len_chars(l)) << l;
}

TEST(TreeHighlight, InputEditCountsParserRowsAndBytes) {
  const Buffer b = Buffer::from_str("añ\nb\rcd\r\ne");
  const InputEdit e = input_edit(b, 9, "e", "x\nyz");
  EXPECT_EQ(e.start_byte, 10u);
  EXPECT_EQ(e.start_point, (TextPoint{2, 0}));
  EXPECT_EQ(e.old_end_byte, 11u);
  EXPECT_EQ(e.new_end_byte, 14u);
  EXPECT_EQ(e.old_end_point, (TextPoint{2, 1}));
  EXPECT_EQ(e.new_end_point, (TextPoint{3, 2}));
  const InputEdit mid = input_edit(b, 5, "", "q"); // after the lone CR: still parser row 1
  EXPECT_EQ(mid.start_point, (TextPoint{1, 2}));
}

// Random edits (typing, deleting, pasting, undo and redo) reach the document's tree as edits;
// after each, the incremental result equals a highlight from nothing.
TEST(TreeHighlight, IncrementalEqualsColdAfterRandomEdits) {
  const struct {
    Language language;
    const char* start;
  } docs[] = {
      {Language::Rust, "fn main() {\n    let x = \"a\\n\"; // c\n    foo(1, 'b');\n}\n"},
      {Language::Python, "def f(a):\n    '''doc\n    more'''\n    return a + 1  # c\n"},
  };
  const char* pieces[] = {"x", "\n", "\"", "'",   "(",    ")",    "{",      "}",   "//",
                          "#", " ",  "é",  "fn ", "def ", "\r\n", "\u2028", "1.5", "'''"};
  std::mt19937 rng(3);
  for (const auto& doc : docs) {
    std::string start;
    for (int i = 0; i < 6; ++i)
      start += doc.start;
    ASSERT_NO_FATAL_FAILURE(
        random_edits::expect_resumed_equals_whole(doc.language, start, pieces, 120, true, rng));
  }
}

// A string's content is one leaf until an escape in it gives it children, after which only
// the escapes are coloured as its own; the parser reports only the escape as changed. However
// far the string's other rows lie from the key, they follow it as a highlight from nothing
// does, on a document parsed whole and on one parsed in chunks.
TEST(TreeHighlight, ContentThatGainsOrLosesEscapesEqualsCold) {
  struct Key {
    std::size_t at; // character offset
    std::size_t removes;
    const char* types;
  };
  const struct {
    const char* name;
    const char* text;
    std::vector<Key> keys;
  } cases[] = {
      {"escape three rows below the string's start", "x = \"\"\"a\n\n\nb\"\"\"\n", {{11, 0, "\\"}}},
      {"the only escape removed", "x = \"\"\"a\n\n\n\\b\"\"\"\n", {{11, 1, ""}}},
      {"escape on the first of three rows", "x = '''a\nb\nc'''\ny = 1\n", {{8, 0, "\\t"}}},
      {"backslash-newline typed into a docstring",
       "def f():\n    \"\"\"Doc.\n\n    More.\"\"\"\n    return 1\n",
       {{20, 0, "\\"}, {21, 0, "\n"}}},
      {"bytes with CRLF rows", "x = b'''a\r\n\r\n\r\nb'''\r\n", {{15, 0, "\\\\"}}},
      {"f-string with a non-ASCII row", "x = f'''{y} \xc3\xa9\n\n\nb'''\n", {{16, 0, "\\n"}}},
  };
  const Highlighter h(Language::Python);
  for (const auto& c : cases) {
    for (const std::size_t chunk_items : {0, 1}) {
      Buffer b = Buffer::from_str(std::string(c.text) + "z = 1\nw = 2\n");
      TreeCache cache;
      cache.set_chunk_items(chunk_items);
      (void)h.highlight(b.text(), cache);
      Cursor cursor;
      const auto type = [&](const Key& key) {
        cursor.caret = b.offset_to_pos(key.at + key.removes);
        cursor.anchor = b.offset_to_pos(key.at);
        const EditDelta d = replace_selection(b, cursor, key.types);
        const InputEdit e = input_edit_of_apply(b, d);
        cache.apply_pending_edits(std::span(&e, 1));
        const std::string text = b.text();
        return std::pair{span_dump::dump(text, h.highlight(text, cache)), text};
      };
      // In chunks, a chunk's first key parses it from nothing: one key before the case's.
      if (chunk_items > 0) {
        (void)type({0, 0, "\n"});
        (void)type({0, 1, ""});
        EXPECT_FALSE(cache.chunks().empty()) << c.name;
      }
      for (const Key& key : c.keys) {
        const auto [spans, text] = type(key);
        ASSERT_TRUE(parses_clean(Language::Python, text)) << c.name;
        EXPECT_EQ(spans, span_dump::dump(text, h.highlight(text)))
            << c.name << (chunk_items > 0 ? ", in chunks" : "");
      }
    }
  }
}

TEST(TreeHighlight, FallsBackToPlainText) {
  // A language the tree path has no grammar for yields plain lines.
  const std::string text = "a\nb c";
  EXPECT_EQ(Highlighter::highlight_treesitter(Language::Go, text, rust_kind), plain_lines(text));
  // A document's tree of another language is not used as the base of a parse.
  TreeCache tree;
  (void)Highlighter(Language::Python).highlight("x = 1", tree);
  EXPECT_EQ(Highlighter(Language::Rust).highlight("fn f() {}", tree),
            Highlighter(Language::Rust).highlight("fn f() {}"));
  tree.invalidate();
  EXPECT_FALSE(tree.has_tree());
}
