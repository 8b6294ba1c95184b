// Choosing a highlighting path, the per-document tree cache, and the parser's edit records.

#include "tavok_widget_text_editor_core/highlight.h"

#include "tavok_widget_text_editor_core/sintaxis.h"

#include <tree_sitter/api.h>

namespace tavok_widget_text_editor_core {

namespace {

// Row and byte-column advance over a text, as the parser counts them.
TextPoint advance(TextPoint start, std::string_view text) {
  const std::size_t last_lf = text.rfind('\n');
  if (last_lf == std::string_view::npos)
    return {start.row, start.column + text.size()};
  std::size_t lfs = 0;
  for (char c : text)
    lfs += c == '\n' ? 1 : 0;
  return {start.row + lfs, text.size() - last_lf - 1};
}

// Every path but the syntax tree's.
SpanLines lex(Language language, std::string_view text);

} // namespace

InputEdit input_edit(const Buffer& b, std::size_t at, std::string_view removed,
                     std::string_view inserted) {
  const platform::rope::Rope& rope = b.core().rope();
  at = std::min(at, b.len_chars());
  InputEdit e;
  e.start_byte = rope.char_to_byte(at);
  const std::size_t row = rope.lfs_before(at);
  e.start_point = {row, e.start_byte - rope.lf_row_to_byte(row)};
  e.old_end_byte = e.start_byte + removed.size();
  e.new_end_byte = e.start_byte + inserted.size();
  e.old_end_point = advance(e.start_point, removed);
  e.new_end_point = advance(e.start_point, inserted);
  return e;
}

InputEdit input_edit_of_apply(const Buffer& b, const EditDelta& d) {
  return input_edit(b, d.at, d.removed, d.inserted);
}

InputEdit input_edit_of_undo(const Buffer& b, const EditDelta& d) {
  return input_edit(b, d.at, d.inserted, d.removed);
}

TreeCache::TreeCache(const TreeCache& other)
    : m_language(other.m_language), m_tree(other.m_tree ? ts_tree_copy(other.m_tree) : nullptr),
      m_lines(other.m_lines), m_starts(other.m_starts), m_text_size(other.m_text_size),
      m_reusable(other.m_reusable), m_edits(other.m_edits) {}

TreeCache& TreeCache::operator=(const TreeCache& other) {
  if (this != &other) {
    TreeCache copy(other);
    *this = std::move(copy);
  }
  return *this;
}

TreeCache::TreeCache(TreeCache&& other) noexcept
    : m_language(other.m_language), m_tree(other.m_tree), m_lines(std::move(other.m_lines)),
      m_starts(std::move(other.m_starts)), m_text_size(other.m_text_size),
      m_reusable(other.m_reusable), m_edits(std::move(other.m_edits)) {
  other.m_tree = nullptr;
  other.m_reusable = false;
}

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
    other.m_tree = nullptr;
    other.m_reusable = false;
  }
  return *this;
}

TreeCache::~TreeCache() {
  drop_tree();
}

void TreeCache::drop_tree() {
  if (m_tree)
    ts_tree_delete(m_tree);
  m_tree = nullptr;
}

void TreeCache::invalidate() {
  drop_tree();
  m_lines.clear();
  m_starts.clear();
  m_reusable = false;
  m_edits.clear();
}

void TreeCache::apply_pending_edits(std::span<const InputEdit> edits) {
  if (!m_tree)
    return;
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

SpanLines Highlighter::highlight(std::string_view text) const {
  TreeCache fresh;
  (void)highlight(text, fresh);
  return std::move(fresh.m_lines);
}

const SpanLines& Highlighter::highlight(std::string_view text, TreeCache& document) const {
  if (language == Language::Rust)
    return highlight_treesitter(language, text, rust_kind, document);
  if (language == Language::Python)
    return highlight_treesitter(language, text, python_kind, document);
  document.invalidate();
  document.m_language = language;
  document.m_lines = lex(language, text);
  return document.m_lines;
}

namespace {

SpanLines lex(Language language, std::string_view text) {
  using namespace sintaxis;
  switch (language) {
  case Language::Text:
    return plain_lines(text);
  case Language::Rust:
    return Highlighter::highlight_treesitter(language, text, rust_kind);
  case Language::Python:
    return Highlighter::highlight_treesitter(language, text, python_kind);
  case Language::Json:
    return json(text);
  case Language::Ron:
    return ron(text);
  case Language::Wat:
    return wat(text);
  case Language::Toml:
    return toml(text, ModoToml::Toml);
  case Language::Ini:
    return toml(text, ModoToml::Ini);
  case Language::Yaml:
    return yaml(text);
  case Language::Markdown:
    return markdown(text);
  case Language::Html:
  case Language::Xml:
    return etiquetas(text);
  case Language::Css:
    return css(text);
  case Language::Diff:
    return diff(text);
  case Language::Js:
  case Language::Ts:
    return tokenizar(text, JS);
  case Language::Go:
    return tokenizar(text, GO);
  case Language::C:
  case Language::Cpp:
    return tokenizar(text, C);
  case Language::Java:
  case Language::Kotlin:
    return tokenizar(text, JAVA);
  case Language::Ruby:
    return tokenizar(text, RUBY);
  case Language::Php:
    return tokenizar(text, PHP);
  case Language::Swift:
    return tokenizar(text, SWIFT);
  case Language::Lua:
    return tokenizar(text, LUA);
  case Language::Zig:
    return tokenizar(text, ZIG);
  case Language::Haskell:
    return tokenizar(text, HASKELL);
  case Language::Shell:
    return tokenizar(text, SHELL);
  case Language::Sql:
    return tokenizar(text, SQL);
  case Language::Rhai:
    return tokenizar(text, RHAI);
  case Language::CSharp:
    return tokenizar(text, CSHARP);
  case Language::Scala:
    return tokenizar(text, SCALA);
  case Language::Dart:
    return tokenizar(text, DART);
  case Language::Nim:
    return tokenizar(text, NIM);
  case Language::Elixir:
    return tokenizar(text, ELIXIR);
  case Language::Erlang:
    return tokenizar(text, ERLANG);
  case Language::Clojure:
    return tokenizar(text, CLOJURE);
  case Language::R:
    return tokenizar(text, ERRE);
  case Language::Perl:
    return tokenizar(text, PERL);
  case Language::Julia:
    return tokenizar(text, JULIA);
  case Language::OCaml:
    return tokenizar(text, OCAML);
  case Language::Elisp:
    return tokenizar(text, ELISP);
  case Language::VimScript:
    return tokenizar(text, VIMSCRIPT);
  case Language::Asm:
    return tokenizar(text, ASM);
  case Language::PowerShell:
    return tokenizar(text, POWERSHELL);
  case Language::Batch:
    return tokenizar(text, BATCH);
  case Language::Make:
    return tokenizar(text, MAKE);
  case Language::CMake:
    return tokenizar(text, CMAKE);
  case Language::Dockerfile:
    return tokenizar(text, DOCKERFILE);
  case Language::Nix:
    return tokenizar(text, NIX);
  case Language::Terraform:
    return tokenizar(text, HCL);
  case Language::Protobuf:
    return tokenizar(text, PROTO);
  case Language::GraphQL:
    return tokenizar(text, GRAPHQL);
  case Language::TeX:
    return tokenizar(text, TEX);
  case Language::Groovy:
    return tokenizar(text, GROOVY);
  case Language::Crystal:
    return tokenizar(text, CRYSTAL);
  }
  return plain_lines(text);
}

} // namespace

} // namespace tavok_widget_text_editor_core
