#pragma once
// The editor's languages: 55 and plain text, with labels and lookups by file name and by the
// language tag a notebook cell or fenced code block carries.

#include <cstdint>
#include <string_view>

namespace tavok_widget_text_editor_core {

enum class Language : std::uint8_t {
  Text,
  Rust,
  Python,
  Wat,
  Js,
  Ts,
  Go,
  C,
  Cpp,
  Java,
  Kotlin,
  Ruby,
  Php,
  Swift,
  Lua,
  Zig,
  Haskell,
  Shell,
  Sql,
  Rhai,
  Json,
  Ron,
  Toml,
  Ini,
  Yaml,
  Markdown,
  Html,
  Xml,
  Css,
  Diff,
  CSharp,
  Scala,
  Dart,
  Nim,
  Elixir,
  Erlang,
  Clojure,
  R,
  Perl,
  Julia,
  OCaml,
  Elisp,
  VimScript,
  Asm,
  PowerShell,
  Batch,
  Make,
  CMake,
  Dockerfile,
  Nix,
  Terraform,
  Protobuf,
  GraphQL,
  TeX,
  Groovy,
  Crystal,
};

inline constexpr int kLanguageCount = 56;

[[nodiscard]] std::string_view rotulo(Language language);
// From a bare file name (the last component of a path); Text when nothing matches.
[[nodiscard]] Language from_file_name(std::string_view name);
// From a language name or extension, ASCII case ignored; Text when nothing matches.
[[nodiscard]] Language from_cell_language(std::string_view name);

} // namespace tavok_widget_text_editor_core
