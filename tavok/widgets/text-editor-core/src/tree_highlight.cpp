// The syntax-tree path: parse (incrementally against the document's tree), walk the leaves
// left to right, classify each with the language's kind map, and place its span on the
// buffer's lines by byte offset, so every kind of line break splits lines as the buffer does.

#include "tavok_widget_text_editor_core/highlight.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

extern "C" const TSLanguage* tree_sitter_rust(void);
extern "C" const TSLanguage* tree_sitter_python(void);

namespace tavok_widget_text_editor_core {

namespace {

struct ParserDelete {
  void operator()(TSParser* p) const { ts_parser_delete(p); }
};
using ParserPtr = std::unique_ptr<TSParser, ParserDelete>;

ParserPtr make_ts_parser(Language language) {
  const TSLanguage* grammar = language == Language::Rust     ? tree_sitter_rust()
                              : language == Language::Python ? tree_sitter_python()
                                                             : nullptr;
  if (!grammar)
    return nullptr;
  ParserPtr parser(ts_parser_new());
  if (!ts_parser_set_language(parser.get(), grammar))
    return nullptr; // an incompatible grammar version
  return parser;
}

// This thread's parser of a language; one without a grammar when none can be made (it is
// not retried).
TSParser& parser_for(Language language) {
  thread_local std::unordered_map<Language, ParserPtr> pool;
  auto it = pool.find(language);
  if (it == pool.end()) {
    ParserPtr parser = make_ts_parser(language);
    if (!parser)
      parser.reset(ts_parser_new());
    it = pool.emplace(language, std::move(parser)).first;
  }
  return *it->second;
}

bool is_comment_kind(std::string_view kind) {
  return kind.size() >= 7 && kind.ends_with("comment");
}

bool is_lead(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
}

// Byte offsets to (line, character column) on the lines of iterate_lines; offsets come in
// mostly ascending order, so counting resumes where the last one stopped.
class LinePlacer {
public:
  LinePlacer(std::string_view text, const std::vector<std::string_view>& lines) : m_text(text) {
    m_starts.reserve(lines.size());
    m_ends.reserve(lines.size());
    for (std::string_view l : lines) {
      const auto start = static_cast<std::size_t>(l.data() - text.data());
      m_starts.push_back(start);
      m_ends.push_back(start + l.size());
    }
  }

  std::pair<std::size_t, std::size_t> at(std::size_t b) {
    const bool same_line = m_line < m_starts.size() && b >= m_byte && b >= m_starts[m_line] &&
                           (m_line + 1 == m_starts.size() || b < m_starts[m_line + 1]);
    if (!same_line) {
      m_line = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), b) -
                                        m_starts.begin()) -
               1;
      m_byte = m_starts[m_line];
      m_col = 0;
    }
    const std::size_t stop = std::min(b, m_ends[m_line]);
    for (; m_byte < stop; ++m_byte)
      m_col += is_lead(m_text[m_byte]) ? 1 : 0;
    return {m_line, m_col};
  }

private:
  std::string_view m_text;
  std::vector<std::size_t> m_starts;
  std::vector<std::size_t> m_ends; // end of each line's text (before a final LF)
  std::size_t m_line = 0;
  std::size_t m_byte = 0;
  std::size_t m_col = 0;
};

std::string_view leaf_text(std::string_view text, std::size_t start, std::size_t end) {
  if (start > end || end > text.size())
    return {};
  if ((start < text.size() && !is_lead(text[start])) || (end < text.size() && !is_lead(text[end])))
    return {};
  return text.substr(start, end - start);
}

} // namespace

bool has_grammar(Language language) {
  return ts_parser_language(&parser_for(language)) != nullptr;
}

SpanLines Highlighter::highlight_treesitter(Language language, std::string_view text,
                                            KindMap kind_map, TreeCache* document) {
  if (text.size() > std::numeric_limits<uint32_t>::max())
    return plain_lines(text);
  // 1. Parse, against the document's edited tree when it is of this language.
  TreeCache scratch;
  TreeCache& cache = document ? *document : scratch;
  if (cache.m_language != language) {
    cache.invalidate();
    cache.m_language = language;
  }
  TSParser& parser = parser_for(language);
  TSTree* tree = ts_parser_parse_string(&parser, cache.m_tree, text.data(),
                                        static_cast<uint32_t>(text.size()));
  // 2. No tree: plain text.
  if (!tree)
    return plain_lines(text);
  // 3. The new tree is the base of the next parse.
  cache.invalidate();
  cache.m_tree = tree;

  // 4. One span list per line.
  const std::vector<std::string_view> lines = iterate_lines(text);
  const std::size_t n = lines.size();
  std::vector<std::size_t> lengths(n);
  for (std::size_t i = 0; i < n; ++i)
    lengths[i] = char_len(lines[i]);
  SpanLines out(n);
  LinePlacer place(text, lines);

  // 5. Depth first, left to right; only leaves are classified.
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  std::vector<std::string_view> parents{std::string_view()};
  parents.reserve(64);
  for (;;) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    // A comment node is read as one leaf: the grammars leave the comment's body outside its
    // children, which would otherwise stay uncoloured.
    if (ts_node_child_count(node) > 0 && !is_comment_kind(ts_node_type(node)) &&
        ts_tree_cursor_goto_first_child(&cursor)) {
      parents.emplace_back(ts_node_type(node));
      continue;
    }
    const std::size_t start = ts_node_start_byte(node);
    const std::size_t end = ts_node_end_byte(node);
    const char* field = ts_tree_cursor_current_field_name(&cursor);
    const std::optional<SpanKind> kind = kind_map(
        ts_node_type(node), parents.back(),
        field ? std::optional<std::string_view>(field) : std::nullopt, leaf_text(text, start, end));
    if (kind && start <= end) {
      const auto [sr, sc] = place.at(start);
      const auto [er, ec] = place.at(end);
      if (sr == er) {
        out[sr].push_back({sc, ec, *kind});
      } else {
        for (std::size_t r = sr; r <= er && r < n; ++r)
          out[r].push_back({r == sr ? sc : 0, r == er ? ec : lengths[r], *kind});
      }
    }
    bool done = false;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        done = true;
        break;
      }
      parents.pop_back();
    }
    if (done)
      break;
  }
  ts_tree_cursor_delete(&cursor);

  // 6. Sort each line and fill its gaps.
  for (std::size_t i = 0; i < n; ++i) {
    std::stable_sort(out[i].begin(), out[i].end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
    out[i] = fill_gaps(std::move(out[i]), lengths[i]);
  }
  return out;
}

} // namespace tavok_widget_text_editor_core
