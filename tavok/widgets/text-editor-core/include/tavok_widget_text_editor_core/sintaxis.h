#pragma once
// Lexers for the languages without a syntax tree: the table-driven `tokenizar` with one rule
// record per language family, and the hand-written lexers. Each takes the whole text and
// returns one span line per line of iterate_lines; none ever fails.

#include "tavok_widget_text_editor_core/spans.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tavok_widget_text_editor_core::sintaxis {

struct BlockComment {
  std::u32string_view opener;
  std::u32string_view closer;
};

// One language family's rules; a constant, never changed.
struct Reglas {
  std::optional<BlockComment> bloque;           // block comment
  std::span<const std::string_view> claves;     // -> Keyword
  std::span<const std::string_view> tipos;      // -> Type
  std::span<const std::string_view> constantes; // -> Number
  std::span<const std::u32string_view> linea;   // line-comment prefixes
  std::u32string_view comillas;                 // string delimiters
  std::u32string_view cola_ident;               // extra identifier characters
  std::u32string_view prefijos_ident;           // sigils that may start an identifier
  std::u32string_view anotacion;                // before an identifier: an annotation
  bool triples = false;           // a delimiter written three times opens a multi-line string
  bool ignora_mayusculas = false; // lookups ignore ASCII case
  bool mayuscula_tipo = false;    // unknown capitalised identifiers are types
  bool directivas = false;        // "#" + letters early in a line is a directive
};

extern const Reglas JS, GO, C, JAVA, RUBY, PHP, SWIFT, LUA, ZIG, HASKELL, SHELL, SQL, RHAI, CSHARP,
    SCALA, DART, NIM, ELIXIR, ERLANG, CLOJURE, ERRE, PERL, JULIA, OCAML, ELISP, VIMSCRIPT, ASM,
    POWERSHELL, BATCH, MAKE, CMAKE, DOCKERFILE, NIX, HCL, PROTO, GRAPHQL, TEX, GROOVY, CRYSTAL,
    RUST, PYTHON;

[[nodiscard]] SpanLines tokenizar(std::string_view text, const Reglas& rules);
[[nodiscard]] SpanLines json(std::string_view text);
[[nodiscard]] SpanLines ron(std::string_view text);

// Index of the needle in the line at or after `from`; an empty needle is never found.
[[nodiscard]] std::optional<std::size_t> buscar(std::u32string_view line, std::size_t from,
                                                std::u32string_view needle);
[[nodiscard]] bool inicio_ident(char32_t c, std::u32string_view prefijos_ident);
[[nodiscard]] bool cuerpo_ident(char32_t c, const Reglas& rules);
[[nodiscard]] bool clasificar(std::u32string_view token, std::span<const std::string_view> list,
                              bool ignora_mayusculas);

// Hand-written lexers.
enum class TomlMode : bool { Toml = false, Ini = true };
[[nodiscard]] SpanLines wat(std::string_view text);
[[nodiscard]] SpanLines toml(std::string_view text, TomlMode mode);
[[nodiscard]] SpanLines yaml(std::string_view text);
[[nodiscard]] SpanLines markdown(std::string_view text);
[[nodiscard]] SpanLines etiquetas(std::string_view text);
[[nodiscard]] SpanLines css(std::string_view text);
[[nodiscard]] SpanLines diff(std::string_view text);

} // namespace tavok_widget_text_editor_core::sintaxis
