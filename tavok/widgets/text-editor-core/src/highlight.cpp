// Choosing a highlighting path, the per-document tree cache, and the parser's edit records.

#include "tavok_widget_text_editor_core/highlight.h"

#include "lexing.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

#include <tree_sitter/api.h>

#include <algorithm>

namespace tavok_widget_text_editor_core {

namespace {

// Row and byte-column advance over a text, as the parser counts them.
TextPoint advance(TextPoint start, std::string_view text) {
  // Without a newline, only the column grows, by the text's byte length. Otherwise the row grows
  // by the number of LFs and the column becomes the byte count after the last LF: start {3,5} with
  // "ab\ncd" gives {4,2}.
  const std::size_t last_lf = text.rfind('\n');
  if (last_lf == std::string_view::npos)
    return {start.row, start.column + text.size()};
  std::size_t lfs = 0;
  for (char c : text)
    lfs += c == '\n' ? 1 : 0;
  return {start.row + lfs, text.size() - last_lf - 1};
}

using sintaxis::detail::LexState;
using sintaxis::detail::LineLexer;

// The lexer of every language but the syntax tree's.
LineLexer lexer_for(Language language);

// Lines lexed from byte `from` (a line start) in state `state`, up to the end of the text or
// up to the first line at or after byte `clean_from` that begins where an old line at or
// after `first_old_row` began (its old start is its start less `shift`) in the state that old
// line began in: from there on the old lines stand.
struct Relexed {
  // Span lines for each relexed line, in order.
  SpanLines lines;
  // Byte start of each relexed line in the new text, aligned with lines.
  std::vector<std::size_t> starts;
  // The state each relexed line began in, aligned with lines; a later relex resumes from these.
  std::vector<LexState> states;
  std::size_t old_next_row = 0; // first old line that stands; the old line count if none
};

// Lexes line by line from `from`, checking at each line start whether an old line can take over.
Relexed relex(const LineLexer& lexer, std::string_view text, std::size_t from, LexState state,
              std::size_t clean_from, const std::vector<std::size_t>& old_starts,
              const std::vector<LexState>& old_states, std::size_t first_old_row,
              std::ptrdiff_t shift) {
  Relexed out;
  // If lexing runs to the end of the text, every old line from first_old_row on is replaced.
  out.old_next_row = old_starts.size();
  std::u32string chars;
  SpanLine spans;
  std::optional<std::size_t> at = from;
  while (at) {
    // Only at or past clean_from, the end of the edited bytes, can a line be matched with an old
    // one. old_at maps the new byte back to old coordinates by subtracting the total size change,
    // so with shift +3 a line at new byte 53 is compared with an old line starting at byte 50.
    if (*at >= clean_from && !old_starts.empty()) {
      const std::ptrdiff_t old_at = static_cast<std::ptrdiff_t>(*at) - shift;
      const auto it =
          std::lower_bound(old_starts.begin(), old_starts.end(),
                           static_cast<std::size_t>(std::max<std::ptrdiff_t>(old_at, 0)));
      if (old_at >= 0 && it != old_starts.end() && static_cast<std::ptrdiff_t>(*it) == old_at) {
        const auto row = static_cast<std::size_t>(it - old_starts.begin());
        // Stopping here requires the old line to have begun in the same state; lexing it again
        // would then give its old spans and all later ones. The row bound keeps the spliced range
        // from running backwards.
        if (row >= first_old_row && old_states[row] == state) {
          out.old_next_row = row;
          return out;
        }
      }
    }
    const sintaxis::detail::LineCut cut = sintaxis::detail::line_at(text, *at);
    out.starts.push_back(*at);
    out.states.push_back(state);
    // The recorded state is the one the line began in; lex_line returns the state for the next
    // line.
    state = sintaxis::detail::lex_line(lexer, state, cut, chars, spans);
    out.lines.push_back(spans);
    // cut.next is empty only for the last line, which ends the loop.
    at = cut.next;
  }
  return out;
}

} // namespace

// Turns a character-offset edit into parser byte and row/column positions, with `at` clamped to
// the buffer length. The start is measured on the current rope; the text before `at` is the same
// before and after the edit. Rows count LFs only, and columns are bytes from the row's first byte.
InputEdit input_edit(const Buffer& b, std::size_t at, std::string_view removed,
                     std::string_view inserted) {
  const platform::rope::Rope& rope = b.core().rope();
  at = std::min(at, b.len_chars());
  InputEdit e;
  e.start_byte = rope.char_to_byte(at);
  const std::size_t row = rope.lfs_before(at);
  e.start_point = {row, e.start_byte - rope.lf_row_to_byte(row)};
  // Old and new ends lie past the start by the removed and inserted byte lengths respectively.
  e.old_end_byte = e.start_byte + removed.size();
  e.new_end_byte = e.start_byte + inserted.size();
  e.old_end_point = advance(e.start_point, removed);
  e.new_end_point = advance(e.start_point, inserted);
  return e;
}

InputEdit input_edit_of_apply(const Buffer& b, const EditDelta& d) {
  return input_edit(b, d.at, d.removed, d.inserted);
}

// Undo removes what was inserted and restores what was removed, so the two texts swap roles.
InputEdit input_edit_of_undo(const Buffer& b, const EditDelta& d) {
  return input_edit(b, d.at, d.inserted, d.removed);
}

// Each tree is copied with ts_tree_copy, so the copy owns its own handles and both destructors can
// delete them independently; chunk trees are copied after the chunk vector itself.
TreeCache::TreeCache(const TreeCache& other)
    : m_language(other.m_language), m_tree(other.m_tree ? ts_tree_copy(other.m_tree) : nullptr),
      m_lines(other.m_lines), m_starts(other.m_starts), m_text_size(other.m_text_size),
      m_reusable(other.m_reusable), m_edits(other.m_edits), m_states(other.m_states),
      m_chunks(other.m_chunks), m_behind(other.m_behind), m_chunk_items(other.m_chunk_items) {
  for (TreeChunk& c : m_chunks)
    c.tree = c.tree ? ts_tree_copy(c.tree) : nullptr;
}

// The copy is built first and then moved in, so a failure while copying leaves this cache
// unchanged.
TreeCache& TreeCache::operator=(const TreeCache& other) {
  if (this != &other) {
    TreeCache copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The source gives up its tree, chunks and reusable flag, so its destructor deletes nothing and it
// will not try to resume from lines it no longer holds.
TreeCache::TreeCache(TreeCache&& other) noexcept
    : m_language(other.m_language), m_tree(other.m_tree), m_lines(std::move(other.m_lines)),
      m_starts(std::move(other.m_starts)), m_text_size(other.m_text_size),
      m_reusable(other.m_reusable), m_edits(std::move(other.m_edits)),
      m_states(std::move(other.m_states)), m_chunks(std::move(other.m_chunks)),
      m_behind(other.m_behind), m_chunk_items(other.m_chunk_items) {
  other.m_tree = nullptr;
  other.m_reusable = false;
  other.m_chunks.clear();
}

// Own trees are deleted before taking the other's, so none is leaked.
TreeCache& TreeCache::operator=(TreeCache&& other) noexcept {
  if (this != &other) {
    drop_tree();
    m_language = other.m_language;
    m_tree = other.m_tree;
    m_lines = std::move(other.m_lines);
    m_starts = std::move(other.m_starts);
    m_text_size = other.m_text_size;
    m_reusable = other.m_reusable;
    m_edits = std::move(other.m_edits);
    m_states = std::move(other.m_states);
    m_chunks = std::move(other.m_chunks);
    m_behind = other.m_behind;
    m_chunk_items = other.m_chunk_items;
    other.m_tree = nullptr;
    other.m_reusable = false;
    other.m_chunks.clear();
  }
  return *this;
}

TreeCache::~TreeCache() {
  drop_tree();
}

// Frees the main and chunk trees and clears m_behind; lexed lines, starts and states are kept.
void TreeCache::drop_tree() {
  if (m_tree)
    ts_tree_delete(m_tree);
  m_tree = nullptr;
  for (const TreeChunk& c : m_chunks)
    if (c.tree)
      ts_tree_delete(c.tree);
  m_chunks.clear();
  m_behind.reset();
}

// Forgets everything cached, so the next highlight starts from scratch.
void TreeCache::invalidate() {
  drop_tree();
  m_lines.clear();
  m_starts.clear();
  m_reusable = false;
  m_edits.clear();
  m_states.clear();
}

// Adds each pending edit's size change to the size at the last highlight: 100 bytes with an edit
// replacing 4 bytes by 10 gives 106.
std::size_t TreeCache::edited_size() const {
  std::size_t size = m_text_size;
  for (const InputEdit& e : m_edits)
    size = size - (e.old_end_byte - e.start_byte) + (e.new_end_byte - e.start_byte);
  return size;
}

// Hull of the bytes changed by the pending edits, in the latest text's coordinates. Each later
// edit carries the hull's ends through itself: ends before its start stay, ends after its old end
// shift by its size change, ends inside the removed range snap to its new end. The hull then
// widens to cover the edit's new bytes: hull [10,20) and an edit replacing [30,35) with 2 bytes
// give [10,32). With no pending edits the result is empty.
std::optional<std::pair<std::size_t, std::size_t>> TreeCache::edited_bytes() const {
  std::optional<std::pair<std::size_t, std::size_t>> hull;
  for (const InputEdit& e : m_edits) {
    if (!hull) {
      hull = {e.start_byte, e.new_end_byte};
      continue;
    }
    const auto carry = [&](std::size_t x) {
      if (x <= e.start_byte)
        return x;
      if (x >= e.old_end_byte)
        return x - e.old_end_byte + e.new_end_byte;
      return e.new_end_byte;
    };
    hull = std::pair{std::min(carry(hull->first), e.start_byte),
                     std::max(carry(hull->second), e.new_end_byte)};
  }
  return hull;
}

// Starts from `last` on are shifted while indices still refer to the old layout. Then starts
// [first,last) are replaced by the new ones, and lines are spliced the same way.
void TreeCache::splice_lines(std::size_t first, std::size_t last, const SpanLines& lines,
                             std::span<const std::size_t> starts, std::ptrdiff_t shift) {
  for (std::size_t i = last; i < m_starts.size(); ++i)
    m_starts[i] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_starts[i]) + shift);
  m_starts.erase(m_starts.begin() + static_cast<std::ptrdiff_t>(first),
                 m_starts.begin() + static_cast<std::ptrdiff_t>(last));
  m_starts.insert(m_starts.begin() + static_cast<std::ptrdiff_t>(first), starts.begin(),
                  starts.end());
  m_lines.splice(first, last, lines);
}

// Without a syntax tree, edits are only queued so the line-lexer path can resume. With a tree,
// each edit is applied to it with byte and point values cast to 32 bits, and also queued.
void TreeCache::apply_pending_edits(std::span<const InputEdit> edits) {
  if (!m_tree) {
    // Lexed lines resume from the edits; past a bound the whole text is lexed again.
    constexpr std::size_t kMaxEdits = 4096;
    // When no reusable lines exist, a full relex follows anyway, so the edits are not kept.
    if (!m_reusable)
      return;
    // Past 4096 queued edits the cache is marked unusable, and the next highlight lexes the whole
    // text again.
    if (m_edits.size() + edits.size() > kMaxEdits) {
      m_reusable = false;
      m_edits.clear();
      return;
    }
    m_edits.insert(m_edits.end(), edits.begin(), edits.end());
    return;
  }
  for (const InputEdit& e : edits) {
    const TSInputEdit ts{
        static_cast<uint32_t>(e.start_byte),
        static_cast<uint32_t>(e.old_end_byte),
        static_cast<uint32_t>(e.new_end_byte),
        {static_cast<uint32_t>(e.start_point.row), static_cast<uint32_t>(e.start_point.column)},
        {static_cast<uint32_t>(e.old_end_point.row), static_cast<uint32_t>(e.old_end_point.column)},
        {static_cast<uint32_t>(e.new_end_point.row), static_cast<uint32_t>(e.new_end_point.column)},
    };
    ts_tree_edit(m_tree, &ts);
    m_edits.push_back(e);
  }
}

// One-shot highlighting through a throwaway cache; its lines are moved out.
SpanLines Highlighter::highlight(std::string_view text) const {
  TreeCache fresh;
  (void)highlight(text, fresh);
  return std::move(fresh.m_lines);
}

// Rust and Python go to the syntax-tree path; every other language uses the cached line lexer
// below.
const SpanLines& Highlighter::highlight(std::string_view text, TreeCache& document) const {
  if (language == Language::Rust)
    return highlight_treesitter(language, text, rust_kind, document);
  if (language == Language::Python)
    return highlight_treesitter(language, text, python_kind, document);
  TreeCache& doc = document;
  const LineLexer lexer = lexer_for(language);
  // Lines cached for another language, or a cache holding a tree, cannot be reused.
  if (doc.m_language != language || doc.m_tree)
    doc.invalidate();
  doc.m_language = language;
  // Incremental relexing needs reusable lines and a net size of pending edits equal to the text's
  // size, which shows that the edits account for this text.
  if (doc.m_reusable && doc.edited_size() == text.size() && !doc.m_starts.empty()) {
    const auto edited = doc.edited_bytes();
    doc.m_edits.clear();
    if (!edited)
      return doc.m_lines; // the same text
    // Resume one line before the line of the first edited byte: a break joined or split at
    // its edge (CR then LF) stays inside the lexed lines. Everything before is unchanged.
    const std::vector<std::size_t>& starts = doc.m_starts;
    // upper_bound minus one finds the line whose start is at or before the first edited byte;
    // starts[0] is 0, so this never underflows. Starts {0,10,25} with first edited byte 12 give
    // row 1, then the step back makes it row 0.
    std::size_t row =
        static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), edited->first) -
                                 starts.begin()) -
        1;
    row = row > 0 ? row - 1 : 0;
    // Shift is the net size change, applied to old line starts past the relexed range.
    const std::ptrdiff_t shift =
        static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(doc.m_text_size);
    // Relexing resumes at that line's start in the state it began in, and may stop at an old line
    // only at or after the hull's end.
    Relexed fresh = relex(lexer, text, starts[row], doc.m_states[row], edited->second, starts,
                          doc.m_states, row, shift);
    doc.splice_lines(row, fresh.old_next_row, fresh.lines, fresh.starts, shift);
    const auto first = static_cast<std::ptrdiff_t>(row);
    const auto last = static_cast<std::ptrdiff_t>(fresh.old_next_row);
    // States are spliced over the same rows, keeping m_states, m_starts and m_lines aligned one
    // entry per line.
    doc.m_states.erase(doc.m_states.begin() + first, doc.m_states.begin() + last);
    doc.m_states.insert(doc.m_states.begin() + first, fresh.states.begin(), fresh.states.end());
  } else {
    // With nothing reusable, the whole text is lexed from byte 0 in state 0.
    Relexed all = relex(lexer, text, 0, 0, 0, {}, {}, 0, 0);
    doc.m_lines = std::move(all.lines);
    doc.m_starts = std::move(all.starts);
    doc.m_states = std::move(all.states);
    doc.m_edits.clear();
  }
  // Records the size that the next edited_size and shift are measured against.
  doc.m_text_size = text.size();
  doc.m_reusable = true;
  return doc.m_lines;
}

namespace {

// Rust and Python map to the plain lexer because highlight sends them to the tree path first. The
// final return covers values outside the switch.
LineLexer lexer_for(Language language) {
  using namespace sintaxis;
  using namespace sintaxis::detail;
  switch (language) {
  case Language::Text:
  case Language::Rust:
  case Language::Python:
    return plain_lexer();
  case Language::Json:
    return json_lexer();
  case Language::Ron:
    return ron_lexer();
  case Language::Wat:
    return wat_lexer();
  case Language::Toml:
    return toml_lexer(TomlMode::Toml);
  case Language::Ini:
    return toml_lexer(TomlMode::Ini);
  case Language::Yaml:
    return yaml_lexer();
  case Language::Markdown:
    return markdown_lexer();
  case Language::Html:
  case Language::Xml:
    return etiquetas_lexer();
  case Language::Css:
    return css_lexer();
  case Language::Diff:
    return diff_lexer();
  case Language::Js:
  case Language::Ts:
    return tokenizar_lexer(JS);
  case Language::Go:
    return tokenizar_lexer(GO);
  case Language::C:
  case Language::Cpp:
    return tokenizar_lexer(C);
  case Language::Java:
  case Language::Kotlin:
    return tokenizar_lexer(JAVA);
  case Language::Ruby:
    return tokenizar_lexer(RUBY);
  case Language::Php:
    return tokenizar_lexer(PHP);
  case Language::Swift:
    return tokenizar_lexer(SWIFT);
  case Language::Lua:
    return tokenizar_lexer(LUA);
  case Language::Zig:
    return tokenizar_lexer(ZIG);
  case Language::Haskell:
    return tokenizar_lexer(HASKELL);
  case Language::Shell:
    return tokenizar_lexer(SHELL);
  case Language::Sql:
    return tokenizar_lexer(SQL);
  case Language::Rhai:
    return tokenizar_lexer(RHAI);
  case Language::CSharp:
    return tokenizar_lexer(CSHARP);
  case Language::Scala:
    return tokenizar_lexer(SCALA);
  case Language::Dart:
    return tokenizar_lexer(DART);
  case Language::Nim:
    return tokenizar_lexer(NIM);
  case Language::Elixir:
    return tokenizar_lexer(ELIXIR);
  case Language::Erlang:
    return tokenizar_lexer(ERLANG);
  case Language::Clojure:
    return tokenizar_lexer(CLOJURE);
  case Language::R:
    return tokenizar_lexer(ERRE);
  case Language::Perl:
    return tokenizar_lexer(PERL);
  case Language::Julia:
    return tokenizar_lexer(JULIA);
  case Language::OCaml:
    return tokenizar_lexer(OCAML);
  case Language::Elisp:
    return tokenizar_lexer(ELISP);
  case Language::VimScript:
    return tokenizar_lexer(VIMSCRIPT);
  case Language::Asm:
    return tokenizar_lexer(ASM);
  case Language::PowerShell:
    return tokenizar_lexer(POWERSHELL);
  case Language::Batch:
    return tokenizar_lexer(BATCH);
  case Language::Make:
    return tokenizar_lexer(MAKE);
  case Language::CMake:
    return tokenizar_lexer(CMAKE);
  case Language::Dockerfile:
    return tokenizar_lexer(DOCKERFILE);
  case Language::Nix:
    return tokenizar_lexer(NIX);
  case Language::Terraform:
    return tokenizar_lexer(HCL);
  case Language::Protobuf:
    return tokenizar_lexer(PROTO);
  case Language::GraphQL:
    return tokenizar_lexer(GRAPHQL);
  case Language::TeX:
    return tokenizar_lexer(TEX);
  case Language::Groovy:
    return tokenizar_lexer(GROOVY);
  case Language::Crystal:
    return tokenizar_lexer(CRYSTAL);
  }
  return plain_lexer();
}

} // namespace

} // namespace tavok_widget_text_editor_core
