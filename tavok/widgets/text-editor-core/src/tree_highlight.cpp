// The syntax-tree path: parse (incrementally against the document's tree), walk the leaves
// left to right, classify each with the language's kind map, and place its span on the
// buffer's lines by byte offset, so every kind of line break splits lines as the buffer does.

#include "tavok_widget_text_editor_core/highlight.h"

#include "lexing.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <variant>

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

// Whether the walk reads a node as one leaf. A comment node is: the grammars leave the
// comment's body outside its children, which would otherwise stay uncoloured. So is a string's
// content: Python's grammar makes its escapes children of it and leaves the text between them
// to no leaf.
bool read_whole(TSNode node) {
  if (ts_node_child_count(node) == 0)
    return true;
  const std::string_view kind = ts_node_type(node);
  return is_comment_kind(kind) || kind == "string_content";
}

bool is_lead(char b) {
  return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
}

std::string_view leaf_text(std::string_view text, std::size_t start, std::size_t end) {
  if (start > end || end > text.size())
    return {};
  if ((start < text.size() && !is_lead(text[start])) || (end < text.size() && !is_lead(text[end])))
    return {};
  return text.substr(start, end - start);
}

constexpr std::size_t kToTheEnd = std::numeric_limits<std::size_t>::max();

// A run of whole lines of the text to highlight: bytes [begin, end) (end kToTheEnd: to the
// end of the text, its last line included), the first of them line `first_row`.
struct Region {
  std::size_t begin = 0;
  std::size_t end = kToTheEnd;
  std::size_t first_row = 0;
  std::vector<std::string_view> lines;
};

// Byte offsets to (row, character column). Rows before the region are first_row - 1 and rows
// after it first_row + lines; offsets come mostly in ascending order, so counting resumes
// where the last one stopped.
class LinePlacer {
public:
  LinePlacer(std::string_view text, const Region& region) : m_text(text), m_region(region) {
    for (std::string_view l : region.lines) {
      const auto start = static_cast<std::size_t>(l.data() - text.data());
      m_starts.push_back(start);
      m_ends.push_back(start + l.size());
    }
    m_byte = m_starts.empty() ? 0 : m_starts.front();
  }

  std::pair<std::size_t, std::size_t> at(std::size_t b) {
    if (b < m_region.begin)
      return {m_region.first_row - 1, 0};
    if (b >= m_region.end)
      return {m_region.first_row + m_starts.size(), 0};
    const bool same_line = m_line < m_starts.size() && b >= m_byte && b >= m_starts[m_line] &&
                           (m_line + 1 == m_starts.size() || b < m_starts[m_line + 1]);
    if (!same_line) {
      m_line = static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), b) -
                                        m_starts.begin()) -
               1;
      m_byte = m_starts[m_line];
      m_col = 0;
    }
    // Characters as decode_line reads them; an offset inside one falls after it.
    const std::string_view line = m_text.substr(0, m_ends[m_line]);
    const std::size_t stop = std::min(b, m_ends[m_line]);
    for (; m_byte < stop; ++m_col)
      m_byte += sintaxis::detail::char_at(line, m_byte).bytes;
    return {m_region.first_row + m_line, m_col};
  }

private:
  std::string_view m_text;
  const Region& m_region;
  std::vector<std::size_t> m_starts;
  std::vector<std::size_t> m_ends; // end of each line's text (before a final LF)
  std::size_t m_line = 0;
  std::size_t m_byte = 0;
  std::size_t m_col = 0;
};

// A leaf from (row, column) `from` to `to` coloured on the rows it covers among the region's
// (rows `first` on, of `lengths` characters before the CR of a CR LF, which no leaf colours:
// a comment or string the grammar runs up to the LF stops before it, as it does before an LF).
void add_leaf(std::vector<SpanLine>& rows, const std::vector<std::size_t>& lengths,
              std::size_t first, std::pair<std::size_t, std::size_t> from,
              std::pair<std::size_t, std::size_t> to, SpanKind kind) {
  const std::size_t n = rows.size();
  const auto [sr, sc] = from;
  const auto [er, ec] = to;
  const auto in_row = [&](std::size_t r, std::size_t col) {
    return std::min(col, lengths[r - first]);
  };
  if (sr == er) {
    if (sr >= first && sr < first + n)
      rows[sr - first].push_back({in_row(sr, sc), in_row(sr, ec), kind});
    return;
  }
  for (std::size_t r = std::max(sr, first); r <= er && r < first + n; ++r)
    rows[r - first].push_back(
        {r == sr ? in_row(r, sc) : 0, r == er ? in_row(r, ec) : lengths[r - first], kind});
}

// Spans of the region's rows: the leaves that reach into it, depth first and left to right,
// classified by the kind map; each row sorted and completed.
SpanLines region_rows(TSTree* tree, std::string_view text, KindMap kind_map, const Region& region,
                      std::size_t offset = 0) {
  const std::size_t n = region.lines.size();
  const std::size_t first = region.first_row;
  std::vector<std::size_t> lengths(n);
  std::vector<bool> crlf(n);
  std::u32string chars;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view line = region.lines[i];
    const auto end = static_cast<std::size_t>(line.data() - text.data()) + line.size();
    crlf[i] = line.ends_with('\r') && end < text.size() && text[end] == '\n';
    sintaxis::detail::decode_line(crlf[i] ? line.substr(0, line.size() - 1) : line, chars);
    lengths[i] = chars.size();
  }
  std::vector<SpanLine> rows(n);
  LinePlacer place(text, region);

  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  std::vector<std::string_view> parents{std::string_view()};
  parents.reserve(64);
  for (;;) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    const std::size_t start = offset + ts_node_start_byte(node);
    const std::size_t end = offset + ts_node_end_byte(node);
    // A node wholly before or after the region adds nothing to its rows. One that ends at
    // the region's first byte may still end a multi-line span at its column 0.
    const bool outside = end < region.begin || (region.end != kToTheEnd && start >= region.end);
    if (!outside && !read_whole(node) && ts_tree_cursor_goto_first_child(&cursor)) {
      parents.emplace_back(ts_node_type(node));
      continue;
    }
    if (!outside) {
      const char* field = ts_tree_cursor_current_field_name(&cursor);
      const std::optional<SpanKind> kind =
          kind_map(ts_node_type(node), parents.back(),
                   field ? std::optional<std::string_view>(field) : std::nullopt,
                   leaf_text(text, start, end));
      if (kind && start <= end) {
        const auto from = place.at(start);
        add_leaf(rows, lengths, first, from, place.at(end), *kind);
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

  SpanLines out;
  for (std::size_t i = 0; i < n; ++i) {
    std::stable_sort(rows[i].begin(), rows[i].end(),
                     [](const Span& a, const Span& b) { return a.start < b.start; });
    SpanLine spans = fill_gaps(std::move(rows[i]), lengths[i]);
    if (crlf[i])
      sintaxis::detail::cover_cr(spans, lengths[i]);
    out.push_back(spans);
  }
  return out;
}

std::vector<std::size_t> starts_of(std::string_view text,
                                   const std::vector<std::string_view>& lines) {
  std::vector<std::size_t> starts;
  starts.reserve(lines.size());
  for (std::string_view l : lines)
    starts.push_back(static_cast<std::size_t>(l.data() - text.data()));
  return starts;
}

using ByteRange = std::pair<std::size_t, std::size_t>;

std::optional<ByteRange> hull_of(std::optional<ByteRange> a, std::optional<ByteRange> b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return ByteRange{std::min(a->first, b->first), std::max(a->second, b->second)};
}

// `range` grown over every node of `tree` that the walk reads as one leaf and that meets it.
// Only the paths to its two edges are walked.
ByteRange grown_to_leaves(TSTree* tree, ByteRange range) {
  const auto [from, to] = range;
  const auto meets = [&](std::size_t start, std::size_t end) {
    return start == end || from == to ? start <= to && from <= end : start < to && from < end;
  };
  ByteRange out = range;
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  std::vector<TSNode> pending{ts_tree_root_node(tree)};
  while (!pending.empty()) {
    const TSNode node = pending.back();
    pending.pop_back();
    if (read_whole(node)) {
      out = {std::min<std::size_t>(out.first, ts_node_start_byte(node)),
             std::max<std::size_t>(out.second, ts_node_end_byte(node))};
      continue;
    }
    ts_tree_cursor_reset(&cursor, node);
    // The first child that ends after the byte before `from`: one that ends at `from` may
    // still touch an empty range.
    if (ts_tree_cursor_goto_first_child_for_byte(
            &cursor, static_cast<uint32_t>(from > 0 ? from - 1 : 0)) < 0)
      continue;
    do {
      const TSNode child = ts_tree_cursor_current_node(&cursor);
      const std::size_t start = ts_node_start_byte(child);
      const std::size_t end = ts_node_end_byte(child);
      if (start > to)
        break;
      if (meets(start, end) && (start < from || end > to))
        pending.push_back(child);
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
  return out;
}

// The bytes of the new text that may highlight differently: those the edits since the last
// parse wrote (`hull`) and every range whose syntax changed, for trees of the text from byte
// `offset` on. A leaf that gains children, or a parent that loses them, is not a changed range
// beyond those children, yet its whole text turns from its own colour to its children's (or
// back): each changed range covers the leaves it meets in either tree. None: nothing.
std::optional<ByteRange> dirty_bytes(std::optional<ByteRange> hull, TSTree* old_tree,
                                     TSTree* new_tree, std::size_t offset = 0) {
  uint32_t count = 0;
  TSRange* ranges = ts_tree_get_changed_ranges(old_tree, new_tree, &count);
  for (uint32_t i = 0; i < count; ++i) {
    const ByteRange changed{ranges[i].start_byte, ranges[i].end_byte};
    const ByteRange grown =
        hull_of(grown_to_leaves(old_tree, changed), grown_to_leaves(new_tree, changed)).value();
    hull = hull_of(hull, ByteRange{offset + grown.first, offset + grown.second});
  }
  std::free(ranges);
  return hull;
}

// Parses against the document's edited tree; none for a text too long for the parser or
// when no tree can be had.
TSTree* parse(Language language, std::string_view text, const TSTree* edited) {
  if (text.size() >= std::numeric_limits<uint32_t>::max())
    return nullptr;
  return ts_parser_parse_string(&parser_for(language), edited, text.data(),
                                static_cast<uint32_t>(text.size()));
}

// The rows of a new parse that differ from the last ones, and where they go.
struct Splice {
  std::size_t first_row = 0;    // first old row replaced
  std::size_t old_next_row = 0; // first old row after those replaced
  SpanLines lines;
  std::vector<std::size_t> starts; // byte offset of each new row
  std::ptrdiff_t shift = 0;        // how far the starts of the rows after them move
};
struct Unchanged {};
struct Whole {}; // every row is to be computed again
using Update = std::variant<Unchanged, Splice, Whole>;

// The rows from old row `row` to the end of the line that holds `last_byte` of the new text,
// and the first old row after them. None when that end is not where an old row began.
std::optional<std::pair<Region, std::size_t>>
region_from_row(std::string_view text, std::size_t row, std::size_t last_byte,
                const std::vector<std::size_t>& old_starts, std::size_t old_size) {
  Region region;
  region.first_row = row;
  region.begin = old_starts[row];
  const std::optional<std::size_t> stop = sintaxis::detail::line_at(text, last_byte).next;
  std::size_t old_next_row = old_starts.size();
  if (stop) {
    region.end = *stop;
    const std::size_t old_end = *stop + old_size - text.size();
    const auto it = std::lower_bound(old_starts.begin(), old_starts.end(), old_end);
    if (it == old_starts.end() || *it != old_end)
      return std::nullopt;
    old_next_row = static_cast<std::size_t>(it - old_starts.begin());
    region.lines = iterate_lines(text.substr(region.begin, region.end - region.begin));
    region.lines.pop_back(); // the empty piece after the region's last break
  } else {
    region.lines = iterate_lines(text.substr(region.begin));
  }
  if (old_next_row < row)
    return std::nullopt;
  return std::pair{std::move(region), old_next_row};
}

// The rows the dirty bytes reach, from the old rows' starts and the old text's size. Starts
// one line before the line of the first dirty byte's predecessor, so that a break joined or
// split at the edge (CR then LF) stays inside; ends after the first line break that lies
// wholly at or after the last dirty byte. None when that end is not an old row's start.
std::optional<std::pair<Region, std::size_t>>
changed_region(std::string_view text, std::pair<std::size_t, std::size_t> dirty,
               const std::vector<std::size_t>& old_starts, std::size_t old_size) {
  std::size_t row = 0;
  if (dirty.first > 0) {
    row = static_cast<std::size_t>(
              std::upper_bound(old_starts.begin(), old_starts.end(), dirty.first - 1) -
              old_starts.begin()) -
          1;
    row = row > 0 ? row - 1 : 0;
  }
  return region_from_row(text, row, dirty.second, old_starts, old_size);
}

// How the last rows become those of `tree`, given the bytes that may highlight differently.
Update changed_lines(TSTree* tree, std::string_view text, KindMap kind_map,
                     std::optional<std::pair<std::size_t, std::size_t>> dirty,
                     const std::vector<std::size_t>& old_starts, std::size_t old_size) {
  if (!dirty)
    return Unchanged{};
  if (dirty->first > text.size())
    return Whole{};
  std::optional<std::pair<Region, std::size_t>> changed =
      changed_region(text, *dirty, old_starts, old_size);
  if (!changed)
    return Whole{};
  const auto& [region, old_next_row] = *changed;
  return Splice{region.first_row, old_next_row, region_rows(tree, text, kind_map, region),
                starts_of(text, region.lines),
                static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old_size)};
}

// A range of the text before the edits, carried through them (an end inside an edited range
// goes to that edit's outer end).
std::optional<ByteRange> carry(std::optional<ByteRange> range, std::span<const InputEdit> edits) {
  if (!range)
    return range;
  for (const InputEdit& e : edits) {
    const auto moved = [&](std::size_t x, std::size_t inside) {
      if (x <= e.start_byte)
        return x;
      if (x >= e.old_end_byte)
        return x - e.old_end_byte + e.new_end_byte;
      return inside;
    };
    range = ByteRange{moved(range->first, e.start_byte), moved(range->second, e.new_end_byte)};
  }
  return range;
}

// The parser's point after `s`, from (0, 0).
TSPoint point_after(std::string_view s) {
  const auto rows = static_cast<uint32_t>(std::count(s.begin(), s.end(), '\n'));
  const std::size_t last = s.rfind('\n');
  return {rows,
          static_cast<uint32_t>(last == std::string_view::npos ? s.size() : s.size() - last - 1)};
}

bool is_error(TSNode node) {
  return ts_node_is_missing(node) || std::string_view(ts_node_type(node)) == "ERROR";
}

// tree-sitter drops a worse parse of an error once (cost difference) × (1 + nodes since its
// last error) exceeds 16 skipped trees of cost 100, and keeps it beside the better one until
// then. A chunk's error is recovered as in the whole text when this many nodes without errors
// lie on both sides of it inside the chunk (the count the parser uses is at least as large):
// no parse that the whole text would still weigh is left open at the chunk's edges.
constexpr std::size_t kMarginNodes = 1700;

// Visible nodes of `node` counted up to `cap` (tree-sitter counts hidden ones as well).
std::size_t nodes_up_to(TSNode node, std::size_t cap) {
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  std::size_t n = 0;
  for (bool more = true; more && n < cap;) {
    ++n;
    if (ts_tree_cursor_goto_first_child(&cursor))
      continue;
    while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        more = false;
        break;
      }
    }
  }
  ts_tree_cursor_delete(&cursor);
  return n;
}

// The root's children, in order.
std::vector<TSNode> top_items(TSNode root) {
  std::vector<TSNode> out;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do
      out.push_back(ts_tree_cursor_current_node(&cursor));
    while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
  return out;
}

// Marks every top-level item of an edited tree that holds an error as re-read: tree-sitter
// re-uses the pieces of an error's recovery in its next parse, which may then recover
// otherwise than a parse from nothing does.
void forget_errors(TSTree* tree) {
  const TSNode root = ts_tree_root_node(tree);
  if (!ts_node_has_error(root))
    return;
  std::vector<TSInputEdit> edits;
  for (const TSNode item : top_items(root)) {
    if (!ts_node_has_error(item))
      continue;
    const uint32_t start = ts_node_start_byte(item);
    const uint32_t end = ts_node_end_byte(item);
    const TSPoint from = ts_node_start_point(item);
    const TSPoint to = ts_node_end_point(item);
    edits.push_back({start, end, end, from, to, to});
  }
  for (const TSInputEdit& e : edits)
    ts_tree_edit(tree, &e);
}

// Whether a chunk's own parse is what the whole text's parse gives for it, or on which side
// it lacks text to tell.
enum class Standing { Sound, ShortBefore, ShortAfter, Unsound };

Standing standing_of(TSTree* tree, Language language, bool first, bool last) {
  const TSNode root = ts_tree_root_node(tree);
  const std::vector<TSNode> items = top_items(root);
  // A shebang is only read at the start of a file.
  if (!first && language == Language::Rust && !items.empty() &&
      std::string_view(ts_node_type(items.front())) == "shebang")
    return Standing::Unsound;
  if (!ts_node_has_error(root))
    return Standing::Sound;
  if (is_error(root) || items.empty())
    return Standing::Unsound;
  std::size_t lo = items.size();
  std::size_t hi = 0;
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (!ts_node_has_error(items[k]))
      continue;
    // An error among the top-level items may be recovered by popping into the items before
    // the chunk; one inside an item cannot reach past the item's own start.
    if (!first && is_error(items[k]))
      return Standing::Unsound;
    lo = std::min(lo, k);
    hi = k;
  }
  if (lo == items.size())
    return Standing::Unsound; // an error the items do not show
  const auto margin = [&](std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t k = from; k < to && n < kMarginNodes; ++k)
      n += nodes_up_to(items[k], kMarginNodes - n);
    return n >= kMarginNodes;
  };
  if (!first && !margin(0, lo))
    return Standing::ShortBefore;
  if (!last && !margin(hi + 1, items.size()))
    return Standing::ShortAfter;
  return Standing::Sound;
}

// Chunks of a whole parse: runs of about `items` top-level items, each starting at an item
// that begins a line and lies, like the item before it, at least the error margin away from
// any item with an error. None for a short text.
std::vector<TreeChunk> cut_chunks(TSTree* tree, std::string_view text, std::size_t items) {
  std::vector<TreeChunk> chunks;
  const TSNode root = ts_tree_root_node(tree);
  const std::size_t count = ts_node_child_count(root);
  if (items == 0 || count < 2 * items || is_error(root))
    return chunks;
  const std::vector<TSNode> nodes = top_items(root);
  // No chunk may start at an item with fewer than the margin of nodes without errors between
  // it and an error on either side.
  std::vector<bool> barred(nodes.size(), false);
  if (ts_node_has_error(root)) {
    for (std::size_t e = 0; e < nodes.size(); ++e) {
      if (!ts_node_has_error(nodes[e]))
        continue;
      barred[e] = true;
      std::size_t n = 0;
      for (std::size_t j = e + 1; j < nodes.size() && n < kMarginNodes; ++j) {
        barred[j] = true;
        if (ts_node_has_error(nodes[j]))
          break;
        n += nodes_up_to(nodes[j], kMarginNodes - n);
      }
      n = 0;
      for (std::size_t j = e; j-- > 0;) {
        if (ts_node_has_error(nodes[j]))
          break;
        n += nodes_up_to(nodes[j], kMarginNodes - n);
        if (n >= kMarginNodes)
          break;
        barred[j] = true;
      }
    }
  }
  chunks.push_back({0, 0, nullptr});
  std::size_t since = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k, ++since) {
    const std::size_t start = ts_node_start_byte(nodes[k]);
    const TSPoint at = ts_node_start_point(nodes[k]);
    if (since >= items && nodes.size() - k >= items / 2 && !barred[k] && start > 0 &&
        start <= text.size() && text[start - 1] == '\n' && at.column == 0) {
      chunks.push_back({start, at.row, nullptr});
      since = 0;
    }
  }
  if (chunks.size() < 2)
    chunks.clear();
  return chunks;
}

// The new text's rows that hold the dirty bytes, all inside the chunk [begin, end): from the
// line before the first dirty byte (or the chunk's first line) to the line of the last one.
// None when the rows' end is not where an old row began.
std::optional<std::pair<Region, std::size_t>>
chunk_region(std::string_view text, ByteRange dirty, std::size_t begin, std::size_t end,
             const std::vector<std::size_t>& old_starts, std::size_t old_size) {
  const std::size_t first_byte = dirty.first > begin ? dirty.first - 1 : begin;
  const auto row =
      static_cast<std::size_t>(std::upper_bound(old_starts.begin(), old_starts.end(), first_byte) -
                               old_starts.begin()) -
      1;
  const std::size_t last_byte = end < text.size() ? std::min(dirty.second, end - 1) : dirty.second;
  return region_from_row(text, row, last_byte, old_starts, old_size);
}

// Re-parses only the chunk the pending edits fall in (with a neighbour or two when the chunk
// cannot stand on its own) and splices its changed rows; `edited` is the bytes the edits wrote.
// None, with the document's lines and chunks' spans untouched, when that cannot be done: the
// whole text is then parsed.
std::optional<Splice> update_chunk(Language language, std::string_view text, KindMap kind_map,
                                   std::vector<TreeChunk>& chunks, std::span<const InputEdit> edits,
                                   std::optional<ByteRange> edited,
                                   const std::vector<std::size_t>& old_starts, std::size_t old_size,
                                   std::optional<ByteRange>& behind, std::size_t chunk_items) {
  const std::size_t n = chunks.size();
  std::vector<std::size_t> begins(n);
  std::vector<std::size_t> rows(n);
  for (std::size_t j = 0; j < n; ++j) {
    begins[j] = chunks[j].begin;
    rows[j] = chunks[j].begin_row;
  }
  // The chunks the edits touch, each edit placed in the text as it was made. An edit that
  // reaches a chunk's first byte touches that chunk: the line break before it must stay.
  std::size_t lo = n;
  std::size_t hi = 0;
  for (const InputEdit& e : edits) {
    const auto chunk_of = [&](std::size_t b) {
      return static_cast<std::size_t>(std::upper_bound(begins.begin(), begins.end(), b) -
                                      begins.begin()) -
             1;
    };
    const std::size_t j = chunk_of(e.start_byte);
    const std::size_t k = chunk_of(e.old_end_byte);
    lo = std::min(lo, j);
    hi = std::max(hi, k);
    for (std::size_t m = k + 1; m < n; ++m) {
      begins[m] = begins[m] - e.old_end_byte + e.new_end_byte;
      rows[m] = rows[m] - e.old_end_point.row + e.new_end_point.row;
    }
  }
  if (lo == n || hi - lo > 1)
    return std::nullopt;
  std::size_t begin = begins[lo];
  std::size_t end = hi + 1 < n ? begins[hi + 1] : text.size();
  if (begin > end || end > text.size())
    return std::nullopt;
  // The chunk's own tree, edited, when the edits stay inside it; else a fresh parse.
  TSTree* base = nullptr;
  if (lo == hi && chunks[lo].tree) {
    base = chunks[lo].tree;
    for (const InputEdit& e : edits) {
      const auto rel = [&](TextPoint p) {
        return TSPoint{static_cast<uint32_t>(p.row - rows[lo]), static_cast<uint32_t>(p.column)};
      };
      const TSInputEdit ts{static_cast<uint32_t>(e.start_byte - begin),
                           static_cast<uint32_t>(e.old_end_byte - begin),
                           static_cast<uint32_t>(e.new_end_byte - begin),
                           rel(e.start_point),
                           rel(e.old_end_point),
                           rel(e.new_end_point)};
      ts_tree_edit(base, &ts);
    }
    chunks[lo].tree = nullptr; // owned by this update from here on
    forget_errors(base);
  }
  TSTree* tree = nullptr;
  bool whole_chunk = base == nullptr; // every row of the chunk is recomputed
  for (int round = 0;; ++round) {
    tree = parse(language, text.substr(begin, end - begin), base);
    if (!tree)
      break;
    const bool breaks = end == text.size() || (end > begin && text[end - 1] == '\n');
    const Standing standing =
        breaks ? standing_of(tree, language, lo == 0, hi + 1 == n) : Standing::ShortAfter;
    if (standing == Standing::Sound)
      break;
    // Take in the neighbour on the short side, building on the tree just parsed.
    const bool left = standing == Standing::ShortBefore && lo > 0;
    const bool right = standing == Standing::ShortAfter && hi + 1 < n;
    // Chunks grown past a few times their size are cut again by a whole parse.
    if (round >= 2 || standing == Standing::Unsound || (!left && !right) ||
        ts_node_child_count(ts_tree_root_node(tree)) > 4 * chunk_items) {
      ts_tree_delete(tree);
      tree = nullptr;
      break;
    }
    if (base && base != tree)
      ts_tree_delete(base);
    base = tree;
    tree = nullptr;
    if (left) {
      const std::size_t from = begins[lo - 1];
      const TSInputEdit grow{0,      0,      static_cast<uint32_t>(begin - from),
                             {0, 0}, {0, 0}, point_after(text.substr(from, begin - from))};
      ts_tree_edit(base, &grow);
      --lo;
      begin = from;
    } else {
      const std::size_t to = hi + 2 < n ? begins[hi + 2] : text.size();
      const TSPoint at = point_after(text.substr(begin, end - begin));
      const TSInputEdit grow{static_cast<uint32_t>(end - begin),
                             static_cast<uint32_t>(end - begin),
                             static_cast<uint32_t>(to - begin),
                             at,
                             at,
                             point_after(text.substr(begin, to - begin))};
      ts_tree_edit(base, &grow);
      ++hi;
      end = to;
    }
    whole_chunk = true;
  }
  if (!tree) {
    if (base)
      ts_tree_delete(base);
    return std::nullopt;
  }
  // The bytes that may highlight differently.
  std::optional<ByteRange> dirty =
      whole_chunk ? ByteRange{begin, end} : dirty_bytes(edited, base, tree, begin);
  std::optional<std::pair<Region, std::size_t>> changed =
      chunk_region(text, *dirty, begin, end, old_starts, old_size);
  if (!changed) {
    dirty = ByteRange{begin, end};
    changed = chunk_region(text, *dirty, begin, end, old_starts, old_size);
  }
  if (!changed) {
    ts_tree_delete(tree);
    if (base)
      ts_tree_delete(base);
    return std::nullopt;
  }
  const auto& [region, old_next_row] = *changed;
  Splice out{region.first_row, old_next_row, region_rows(tree, text, kind_map, region, begin),
             starts_of(text, region.lines),
             static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old_size)};
  if (base)
    ts_tree_delete(base);
  for (std::size_t j = lo; j <= hi; ++j)
    if (chunks[j].tree)
      ts_tree_delete(chunks[j].tree);
  std::vector<TreeChunk> next;
  next.reserve(n - (hi - lo));
  for (std::size_t j = 0; j < lo; ++j)
    next.push_back(chunks[j]);
  next.push_back({begin, rows[lo], tree});
  for (std::size_t j = hi + 1; j < n; ++j)
    next.push_back({begins[j], rows[j], chunks[j].tree});
  chunks = std::move(next);
  behind = hull_of(carry(behind, edits), dirty);
  return out;
}

} // namespace

bool has_grammar(Language language) {
  return ts_parser_language(&parser_for(language)) != nullptr;
}

SpanLines Highlighter::highlight_treesitter(Language language, std::string_view text,
                                            KindMap kind_map) {
  TreeCache fresh;
  (void)highlight_treesitter(language, text, kind_map, fresh);
  return std::move(fresh.m_lines);
}

const SpanLines& Highlighter::highlight_treesitter(Language language, std::string_view text,
                                                   KindMap kind_map, TreeCache& doc) {
  if (doc.m_language != language) {
    doc.invalidate();
    doc.m_language = language;
  }
  const bool follows = doc.m_reusable && doc.m_tree && doc.edited_size() == text.size();
  if (follows && !doc.m_chunks.empty()) {
    if (doc.m_edits.empty())
      return doc.m_lines; // the same text
    if (const std::optional<Splice> splice =
            update_chunk(language, text, kind_map, doc.m_chunks, doc.m_edits, doc.edited_bytes(),
                         doc.m_starts, doc.m_text_size, doc.m_behind, doc.m_chunk_items)) {
      doc.splice_lines(splice->first_row, splice->old_next_row, splice->lines, splice->starts,
                       splice->shift);
      doc.m_text_size = text.size();
      doc.m_edits.clear();
      return doc.m_lines;
    }
  }

  TSTree* tree = parse(language, text, doc.m_tree);
  if (!tree) {
    // Plain text, and nothing to build on next time.
    doc.invalidate();
    doc.m_language = language;
    doc.m_lines = plain_lines(text);
    return doc.m_lines;
  }
  // The last lines can be built on when they belong to the text the edits were made on; the
  // whole tree's parse may lag behind them by what chunks re-parsed since.
  Update update = Whole{};
  if (follows)
    update =
        changed_lines(tree, text, kind_map,
                      dirty_bytes(hull_of(doc.edited_bytes(), carry(doc.m_behind, doc.m_edits)),
                                  doc.m_tree, tree),
                      doc.m_starts, doc.m_text_size);
  if (const auto* splice = std::get_if<Splice>(&update)) {
    doc.splice_lines(splice->first_row, splice->old_next_row, splice->lines, splice->starts,
                     splice->shift);
  } else if (std::holds_alternative<Whole>(update)) {
    Region all;
    all.lines = iterate_lines(text);
    doc.m_lines = region_rows(tree, text, kind_map, all);
    doc.m_starts = starts_of(text, all.lines);
  }
  doc.drop_tree();
  doc.m_tree = tree;
  doc.m_chunks = cut_chunks(tree, text, doc.m_chunk_items);
  doc.m_text_size = text.size();
  doc.m_reusable = true;
  doc.m_edits.clear();
  return doc.m_lines;
}

} // namespace tavok_widget_text_editor_core
