// Long files of many top-level items are parsed in chunks; whatever the edits, the spans are
// those of a parse of the whole text.

#include "tavok_widget_text_editor_core/highlight.h"
#include "tavok_widget_text_editor_core/undo.h"

#include "parse_check.h"
#include "span_dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace tavok_widget_text_editor_core;
using parse_check::parses_clean;

namespace {

// `count` top-level Rust items of a few kinds: functions with strings, comments and loops,
// structs, constants, attributes, block comments and raw strings.
std::string flat_rust(std::size_t count) {
  std::string out = "//! crate docs\nuse std::fmt;\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    switch (i % 5) {
    case 0:
    case 1:
      out += "/// Sums block " + id + ".\npub fn block_" + id +
             "(items: &[u64], name: &str) -> Option<u64> {\n    let mut total: u64 = 0; // sum\n"
             "    for (i, x) in items.iter().enumerate() {\n        if i % 3 == 0 { total += x * "
             "2; } else { total += helper(*x, \"k\\n\"); }\n    }\n    println!(\"{} {}\", name, "
             "total);\n    Some(total)\n}\n\n";
      break;
    case 2:
      out += "#[derive(Debug, Clone)]\nstruct Item" + id +
             " {\n    name: String, /* inner */\n"
             "    size: usize,\n}\n\n";
      break;
    case 3:
      out += "/* block comment " + id + "\n   over two lines */\nconst LIMIT_" + id +
             ": &str = r#\"raw \"quoted\" text\"#;\n\n";
      break;
    default:
      out += "impl Item" + std::to_string(i - 2) +
             " {\n    fn size(&self) -> usize { self.size "
             "}\n}\n\n";
      break;
    }
  }
  return out;
}

// `count` top-level Python statements: functions with docstrings, classes with methods,
// decorators, comments at the left margin and assignments.
std::string flat_python(std::size_t count) {
  std::string out = "#!/usr/bin/env python3\nimport os\n\n";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string id = std::to_string(i);
    switch (i % 4) {
    case 0:
      out += "def block_" + id +
             "(items, name):\n    \"\"\"Sums the items.\n\n    More.\"\"\"\n"
             "    total = 0  # running\n    for i, x in enumerate(items):\n        if i % 3 == 0:\n"
             "            total += x * 2\n        else:\n            total += helper(x, 'k\\n')\n"
             "    print(f\"{name} {total}\")\n    return total\n\n\n";
      break;
    case 1:
      out += "# a comment at the margin " + id + "\n@decorate(" + id + ")\nclass Item" + id +
             "(Base):\n    size = 0\n\n    def grow(self, by=1):\n"
             "        self.size += by\n        return self\n\n\n";
      break;
    case 2:
      out += "LIMIT_" + id + " = {'a': [1, 2.5, None], \"b\": (True, False)}\n\n";
      break;
    default:
      out +=
          "if os.name == 'nt':\n    SEP_" + id + " = '\\\\'\nelse:\n    SEP_" + id + " = '/'\n\n";
      break;
    }
  }
  return out;
}

struct Session {
  Language language;
  std::string start;
  std::vector<const char*> pieces;
};

struct Tally {
  int rounds = 0;
  int chunked = 0;     // rounds that ended with a chunk re-parsed on its own
  int with_errors = 0; // rounds whose text does not parse cleanly
  int unlike_both = 0; // rounds with errors whose chunked spans match neither the whole
                       // document's nor those from nothing
};

// Random edits (typing a piece over a caret or a selection, deleting short and long selections
// across items, undo and redo), often at a chunk's edge or at a string, and often undone again so
// that errors come and go. After each round the chunked document's spans are compared with those
// of the same document parsed whole (a cache without chunks fed the same edits) and with those of
// the text highlighted from nothing. Without errors all three agree. With errors tree-sitter's own
// incremental parse may recover otherwise than a parse from nothing does (the whole document's
// parse too), so that the three may differ; the rounds where the chunks differ from both are
// counted.
Tally chunked_session(const Session& s, int steps, std::mt19937& rng) {
  Buffer b = Buffer::from_str(s.start);
  Cursor c;
  UndoStack undo;
  TreeCache chunked;
  chunked.set_chunk_items(64);
  TreeCache whole;
  whole.set_chunk_items(0);
  const Highlighter h(s.language);
  (void)h.highlight(b.text(), chunked);
  (void)h.highlight(b.text(), whole);
  EXPECT_GE(chunked.chunks().size(), 4u) << rotulo(s.language);
  EXPECT_TRUE(whole.chunks().empty());
  Tally tally;
  std::size_t open = 0;     // edits since the text last parsed cleanly
  std::size_t redoable = 0; // edits the last undo took back
  for (int step = 0; step < steps; ++step) {
    std::vector<InputEdit> pending;
    if (open > 0 && rng() % 2 == 0) {
      for (redoable = 0; open > 0; --open, ++redoable) {
        const EditDelta top = undo.undo_steps().back();
        undo.undo(b, c);
        pending.push_back(input_edit_of_undo(b, top));
      }
    } else if (redoable > 0 && rng() % 4 == 0) {
      for (; redoable > 0; --redoable, ++open) {
        const EditDelta next = undo.redo_steps().back();
        undo.redo(b, c);
        pending.push_back(input_edit_of_apply(b, next));
      }
    } else {
      redoable = 0;
      for (int k = 0, changes = 1 + static_cast<int>(rng() % 3); k < changes; ++k) {
        const unsigned op = rng() % 20;
        const std::size_t n = b.len_chars();
        std::size_t at = rng() % (n + 1);
        const auto chunks = chunked.chunks();
        const unsigned aim = rng() % 6;
        if (aim < 2 && chunks.size() > 1) {
          // At a chunk's edge (the text is mostly ASCII: bytes and characters nearly agree).
          const std::size_t edge = chunks[1 + rng() % (chunks.size() - 1)].begin;
          at = std::min(n, edge + rng() % 5 - std::min<std::size_t>(edge, 2));
        } else if (aim == 2) {
          // Just inside a string or just after one, where escapes and line continuations
          // change what the string's content is made of.
          const std::string now = b.text();
          std::vector<std::size_t> quotes;
          for (std::size_t i = 0; i < now.size(); ++i)
            if (now[i] == '"' || now[i] == '\'')
              quotes.push_back(i);
          if (!quotes.empty())
            at = std::min(n, quotes[rng() % quotes.size()] + 1 + rng() % 3);
        }
        c.caret = b.offset_to_pos(at);
        c.anchor = std::nullopt;
        if (op >= 14)
          c.anchor = b.offset_to_pos(std::min(n, at + (op >= 18 ? rng() % 600 : rng() % 8)));
        const std::optional<EditDelta> d =
            op < 11 || op >= 16 ? replace_selection(b, c, s.pieces[rng() % s.pieces.size()])
                                : delete_backward(b, c);
        if (!d)
          continue;
        pending.push_back(input_edit_of_apply(b, *d));
        undo.push(*d);
        ++open;
      }
    }
    chunked.apply_pending_edits(pending);
    whole.apply_pending_edits(pending);
    const std::string text = b.text();
    const SpanLines by_chunks = h.highlight(text, chunked);
    const SpanLines by_whole = h.highlight(text, whole);
    const SpanLines cold = h.highlight(text);
    const bool clean = parses_clean(s.language, text);
    // Without errors the chunks and the whole document give what a parse from nothing gives.
    if (clean && (by_chunks != by_whole || by_whole != cold)) {
      ADD_FAILURE() << rotulo(s.language) << " step " << step;
      EXPECT_EQ(span_dump::dump(text, by_chunks), span_dump::dump(text, by_whole));
      EXPECT_EQ(span_dump::dump(text, by_chunks), span_dump::dump(text, cold));
      return tally;
    }
    if (!clean && by_chunks != by_whole && by_chunks != cold)
      ++tally.unlike_both;
    ++tally.rounds;
    tally.with_errors += clean ? 0 : 1;
    if (clean)
      open = 0;
    const auto chunks = chunked.chunks();
    tally.chunked += std::any_of(chunks.begin(), chunks.end(),
                                 [](const TreeChunk& ch) { return ch.tree != nullptr; })
                         ? 1
                         : 0;
  }
  return tally;
}

} // namespace

TEST(ChunkHighlight, RandomEditsEqualTheWholeParse) {
  // Pieces that open what the rest of the file may close (such rounds mostly parse whole), and
  // pieces of ordinary typing (whose errors mostly stay inside an item).
  const std::vector<const char*> rust_opening = {
      "{",    "}",   "(", ")", "\"",    "'",      "/*",        "*/",          "//",
      "r#\"", "\"#", ";", "k", "#!x\n", "#[a]\n", "mod m {\n", "fn k() {}\n", "\r\n"};
  const std::vector<const char*> rust_typing = {
      "k",    "x",  "\n", " ",  "let ",         "1",  "+",    ".",  "\xc3\xa9", "\n\n",
      "    ", "::", "&",  "\r", "\xe2\x80\xa8", "\\", "\\\n", "\"", "b\""};
  const std::vector<const char*> python_opening = {":",
                                                   "\"\"\"",
                                                   "'''",
                                                   "'",
                                                   "#",
                                                   "(",
                                                   ")",
                                                   "[",
                                                   "k",
                                                   "class X:\n",
                                                   "@d\n",
                                                   "\\\n",
                                                   "else:\n    pass\n",
                                                   "\r\n",
                                                   "def "};
  const std::vector<const char*> python_typing = {
      "k",    "x",  "\n", " ",  "pass",         "1",  "+",    ".",      "\xc3\xa9", "\n\n",
      "    ", "  ", "=",  "\r", "\xe2\x80\xa8", "\\", "\\\n", "\"\"\"", "'"};
  const Session sessions[] = {
      {Language::Rust, flat_rust(300), rust_opening},
      {Language::Rust, flat_rust(300), rust_typing},
      {Language::Python, flat_python(300), python_opening},
      {Language::Python, flat_python(300), python_typing},
  };
  std::mt19937 rng(7);
  Tally sum;
  for (const Session& s : sessions) {
    const Tally tally = chunked_session(s, 70, rng);
    sum.rounds += tally.rounds;
    sum.chunked += tally.chunked;
    sum.with_errors += tally.with_errors;
    sum.unlike_both += tally.unlike_both;
  }
  // Chunks serve many rounds, with and without errors in the text.
  EXPECT_EQ(sum.rounds, 280);
  EXPECT_GT(sum.chunked, 40);
  EXPECT_GT(sum.with_errors, 60);
  EXPECT_LT(sum.with_errors, 250);
  EXPECT_LE(sum.unlike_both * 50, sum.with_errors);
}

// The key of the benchmark: typing into a statement of a function in the middle of a long
// flat file (the statement stays in error) re-parses one chunk, not the whole text.
TEST(ChunkHighlight, AKeyReparsesOneChunk) {
  for (const auto& [language, text] : {std::pair{Language::Rust, flat_rust(1200)},
                                       std::pair{Language::Python, flat_python(1200)}}) {
    Buffer b = Buffer::from_str(text);
    TreeCache cache;
    const Highlighter h(language);
    (void)h.highlight(b.text(), cache);
    const std::size_t chunk_count = cache.chunks().size();
    ASSERT_GE(chunk_count, 4u) << rotulo(language);
    std::size_t line = b.len_lines() / 2;
    while (b.line(line).find("total") == std::string::npos)
      ++line;
    Cursor c;
    c.set_caret(b, line, 4);
    for (int i = 0; i < 3; ++i) {
      const std::optional<EditDelta> d = replace_selection(b, c, "k");
      ASSERT_TRUE(d);
      const InputEdit e = input_edit_of_apply(b, *d);
      cache.apply_pending_edits(std::span(&e, 1));
      const std::string now = b.text();
      ASSERT_EQ(h.highlight(now, cache), h.highlight(now)) << rotulo(language) << " key " << i;
      const auto chunks = cache.chunks();
      EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(),
                              [](const TreeChunk& ch) { return ch.tree != nullptr; }),
                1)
          << rotulo(language) << " key " << i;
    }
  }
}
