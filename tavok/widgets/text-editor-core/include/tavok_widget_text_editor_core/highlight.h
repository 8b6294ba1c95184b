#pragma once
// The one entry of syntax highlighting: plain text, a lexer, or (Rust and Python) spans from
// a syntax tree that is re-parsed incrementally. The tree of a document lives in that
// document's TreeCache; every change of the document's text must reach the cache as an
// InputEdit before the next highlight, or the cache must be invalidated.

#include "tavok_widget_text_editor_core/buffer.h"
#include "tavok_widget_text_editor_core/language.h"
#include "tavok_widget_text_editor_core/ops.h"
#include "tavok_widget_text_editor_core/spans.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

struct TSTree;

namespace tavok_widget_text_editor_core {

// A point as the parser counts it: rows end at LF only, columns are bytes.
struct TextPoint {
  std::size_t row = 0;
  std::size_t column = 0;
  friend bool operator==(const TextPoint&, const TextPoint&) = default;
};

// One text change, in bytes, for the parser.
struct InputEdit {
  std::size_t start_byte = 0;
  std::size_t old_end_byte = 0;
  std::size_t new_end_byte = 0;
  TextPoint start_point;
  TextPoint old_end_point;
  TextPoint new_end_point;
  friend bool operator==(const InputEdit&, const InputEdit&) = default;
};

// The edit that replaced `removed` by `inserted` at character offset `at`. `b` may hold the
// text before or after the change: only the text before `at` is read, and it is the same.
[[nodiscard]] InputEdit input_edit(const Buffer& b, std::size_t at, std::string_view removed,
                                   std::string_view inserted);
// The edits of a delta applied (or redone) and undone.
[[nodiscard]] InputEdit input_edit_of_apply(const Buffer& b, const EditDelta& d);
[[nodiscard]] InputEdit input_edit_of_undo(const Buffer& b, const EditDelta& d);

// A run of whole top-level items of a long syntax-tree document, parsed on its own: a key
// re-parses only the run it falls in, since the parser's incremental cost grows with the
// number of top-level items. `begin` is its first byte (a line start), `begin_row` the
// parser's row there; `tree` is none until the run is first edited.
struct TreeChunk {
  std::size_t begin = 0;
  std::size_t begin_row = 0;
  TSTree* tree = nullptr;
};

// The syntax state of one document: its tree, the base of the next incremental parse (or,
// for the lexers, the state each line starts in), and its last span lines, of which a
// re-highlight recomputes only the lines that changed. Use it on one thread at a time.
class TreeCache {
public:
  TreeCache() = default;
  TreeCache(const TreeCache& other);
  TreeCache& operator=(const TreeCache& other);
  TreeCache(TreeCache&& other) noexcept;
  TreeCache& operator=(TreeCache&& other) noexcept;
  ~TreeCache();

  // Applies the edits, in the order they were made, to the cached tree, or keeps them for
  // the lexer to resume from; with neither a tree nor lexed lines they are dropped (the next
  // highlight starts from nothing).
  void apply_pending_edits(std::span<const InputEdit> edits);
  // Drops the tree and the last lines; call it when the whole text is replaced.
  void invalidate();
  [[nodiscard]] bool has_tree() const { return m_tree != nullptr; }
  // The last highlight's result.
  [[nodiscard]] const SpanLines& lines() const { return m_lines; }
  // How many top-level items a long document's chunks start with (tests use small ones).
  void set_chunk_items(std::size_t items) { m_chunk_items = items; }
  // The document's chunks; empty while it is parsed whole.
  [[nodiscard]] std::span<const TreeChunk> chunks() const { return m_chunks; }

private:
  friend class Highlighter;
  // Deletes the tree and the chunks' trees.
  void drop_tree();
  // The size of the last highlighted text after m_edits.
  [[nodiscard]] std::size_t edited_size() const;
  // The bytes of the new text that m_edits wrote, each edit's range carried through the
  // later ones; none without edits.
  [[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> edited_bytes() const;
  // Lines [first, last) become `lines`, which start at `starts`; the starts of the lines
  // after them move by `shift` bytes.
  void splice_lines(std::size_t first, std::size_t last, const SpanLines& lines,
                    std::span<const std::size_t> starts, std::ptrdiff_t shift);

  Language m_language = Language::Text;
  TSTree* m_tree = nullptr;
  SpanLines m_lines;
  // Byte offset of every line start of the text last highlighted, and its size; valid while
  // m_reusable is set.
  std::vector<std::size_t> m_starts;
  std::size_t m_text_size = 0;
  bool m_reusable = false;
  // Edits since the last highlight: applied to m_tree, or made to the lexed text.
  std::vector<InputEdit> m_edits;
  // The lexer's state at the start of each line of the lexed text.
  std::vector<std::uint32_t> m_states;
  // With chunks, m_tree is edited but re-parsed only when a chunk cannot stand on its own;
  // m_behind holds the bytes (of the text last highlighted) it has not re-read since.
  std::vector<TreeChunk> m_chunks;
  std::optional<std::pair<std::size_t, std::size_t>> m_behind;
  std::size_t m_chunk_items = 256;
};

// Classifies a leaf of the syntax tree by its kind name, its parent's kind name, the field
// under which the parent holds it and its text; none: no colour of its own.
using KindMap = std::optional<SpanKind> (*)(std::string_view kind, std::string_view parent,
                                            std::optional<std::string_view> field,
                                            std::string_view text);
[[nodiscard]] std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent,
                                                std::optional<std::string_view> field,
                                                std::string_view text);
[[nodiscard]] std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                                  std::optional<std::string_view> field,
                                                  std::string_view text);

class Highlighter {
public:
  explicit Highlighter(Language language) : language(language) {}

  // Parses from nothing.
  [[nodiscard]] SpanLines highlight(std::string_view text) const;
  // Re-parses against the document's tree (edited by its pending edits), keeps the new tree
  // and the result there, and returns the result (valid until the document changes).
  const SpanLines& highlight(std::string_view text, TreeCache& document) const;

  // The syntax-tree path; plain_lines when no tree can be had.
  [[nodiscard]] static SpanLines highlight_treesitter(Language language, std::string_view text,
                                                      KindMap kind_map);
  static const SpanLines& highlight_treesitter(Language language, std::string_view text,
                                               KindMap kind_map, TreeCache& document);

  Language language;
};

// Whether this thread can parse the language (Rust and Python, with loadable grammars).
[[nodiscard]] bool has_grammar(Language language);

} // namespace tavok_widget_text_editor_core
