/*
 * Gives each language a display label and resolves a language from a code-block tag or a file
 * name. Tags and extensions are lowercased (ASCII only) and looked up in per-language alias lists
 * in table order, falling back to Text. File names first go through exact-name and stem rules for
 * build files, container files and dotfiles, then fall back to the extension after the last dot.
 */
#include "tavok_widget_text_editor_core/language.h"

#include <array>
#include <string>

namespace tavok_widget_text_editor_core {

namespace {

// Indexed by the enum's numeric value, so entries must stay in the same order as the Language
// enumerators.
constexpr std::array<std::string_view, kLanguageCount> kLabels = {
    "Text",       "Rust",     "Python",    "WAT",      "JS",         "TS",    "Go",     "C",
    "C++",        "Java",     "Kotlin",    "Ruby",     "PHP",        "Swift", "Lua",    "Zig",
    "Haskell",    "Shell",    "SQL",       "Rhai",     "JSON",       "RON",   "TOML",   "INI",
    "YAML",       "Markdown", "HTML",      "XML",      "CSS",        "Diff",  "C#",     "Scala",
    "Dart",       "Nim",      "Elixir",    "Erlang",   "Clojure",    "R",     "Perl",   "Julia",
    "OCaml",      "Elisp",    "VimScript", "Asm",      "PowerShell", "Batch", "Make",   "CMake",
    "Dockerfile", "Nix",      "Terraform", "Protobuf", "GraphQL",    "TeX",   "Groovy", "Crystal",
};

struct Names {
  Language language;
  std::initializer_list<std::string_view> names;
};

// Scanned in order and the first list holding the name wins, so aliases must be lowercase. Aliases
// containing a dot, such as gradle.kts, can only match a whole tag given to from_cell_language,
// because from_file_name passes just the part after the last dot.
const Names kNames[] = {
    {Language::Rust, {"rs", "rust"}},
    {Language::Python, {"py", "pyi", "pyw", "python", "bzl", "bazel", "star", "gyp"}},
    {Language::Wat, {"wat", "wasm"}},
    {Language::Js, {"js", "mjs", "cjs", "jsx", "javascript"}},
    {Language::Ts, {"ts", "mts", "cts", "tsx", "typescript"}},
    {Language::Go, {"go"}},
    {Language::C, {"c", "h", "m", "mm"}},
    {Language::Cpp,
     {"cpp", "cc", "cxx", "hpp", "hh", "hxx", "c++", "cu", "wgsl", "glsl", "hlsl", "vert", "frag",
      "comp", "metal"}},
    {Language::Java, {"java"}},
    {Language::Kotlin, {"kt", "kts", "kotlin"}},
    {Language::Ruby, {"rb", "ruby"}},
    {Language::Php, {"php"}},
    {Language::Swift, {"swift"}},
    {Language::Lua, {"lua"}},
    {Language::Zig, {"zig"}},
    {Language::Haskell, {"hs", "haskell"}},
    {Language::Shell, {"sh", "bash", "zsh", "fish", "ksh", "shell", "nu"}},
    {Language::Sql, {"sql"}},
    {Language::Rhai, {"rhai"}},
    {Language::Json, {"json", "jsonc"}},
    {Language::Ron, {"ron"}},
    {Language::Toml, {"toml", "lock"}},
    {Language::Ini,
     {"ini", "conf", "cfg", "desktop", "service", "env", "properties", "gitignore", "dockerignore",
      "editorconfig", "npmrc"}},
    {Language::Yaml, {"yaml", "yml"}},
    {Language::Markdown, {"md", "markdown", "mdx", "adoc", "asciidoc", "org"}},
    {Language::Html,
     {"html", "htm", "vue", "svelte", "astro", "hbs", "mustache", "j2", "jinja", "jinja2", "tmpl",
      "ejs", "twig", "erb", "liquid"}},
    {Language::Xml,
     {"xml", "svg", "xhtml", "ui", "plist", "storyboard", "xaml", "csproj", "gradle.kts"}},
    {Language::Css, {"css", "scss", "sass", "less", "styl"}},
    {Language::Diff, {"diff", "patch"}},
    {Language::CSharp, {"cs", "csx"}},
    {Language::Scala, {"scala", "sc"}},
    {Language::Dart, {"dart"}},
    {Language::Nim, {"nim", "nims", "nimble"}},
    {Language::Elixir, {"ex", "exs", "eex", "heex"}},
    {Language::Erlang, {"erl", "hrl"}},
    {Language::Clojure, {"clj", "cljs", "cljc", "edn"}},
    {Language::R, {"r"}},
    {Language::Perl, {"pl", "pm", "perl"}},
    {Language::Julia, {"jl"}},
    {Language::OCaml, {"ml", "mli"}},
    {Language::Elisp, {"el", "elisp"}},
    {Language::VimScript, {"vim", "vimrc"}},
    {Language::Asm, {"s", "asm", "nasm"}},
    {Language::PowerShell, {"ps1", "psm1", "psd1"}},
    {Language::Batch, {"bat", "cmd"}},
    {Language::Make, {"mk", "mak", "make", "just"}},
    {Language::CMake, {"cmake"}},
    {Language::Dockerfile, {"dockerfile", "containerfile"}},
    {Language::Nix, {"nix"}},
    {Language::Terraform, {"tf", "tfvars", "hcl"}},
    {Language::Protobuf, {"proto"}},
    {Language::GraphQL, {"graphql", "gql"}},
    {Language::TeX, {"tex", "sty", "cls", "bib"}},
    {Language::Groovy, {"groovy", "gradle"}},
    {Language::Crystal, {"cr"}},
};

// Only A to Z are changed, so non-ASCII UTF-8 bytes pass through untouched.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool one_of(std::string_view s, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list) {
    if (s == x)
      return true;
  }
  return false;
}

} // namespace

// Looks up the label by the enum's numeric value.
std::string_view rotulo(Language language) {
  return kLabels[static_cast<std::size_t>(language)];
}

// Empty names and names over 13 bytes are Text without scanning; the longest alias, containerfile,
// has 13.
Language from_cell_language(std::string_view name) {
  if (name.empty() || name.size() > 13)
    return Language::Text;
  const std::string lowered = ascii_lower(name);
  for (const Names& n : kNames) {
    if (one_of(lowered, n.names))
      return n.language;
  }
  return Language::Text;
}

Language from_file_name(std::string_view name) {
  const std::string lowered = ascii_lower(name);
  const std::string_view low = lowered;
  const std::string_view stem = low.substr(0, low.find('.'));
  if (one_of(low, {"gnumakefile", "makefile", "justfile", "rakefile"}))
    return Language::Make;
  if (one_of(stem, {"gnumakefile", "makefile"}))
    return Language::Make;
  if (one_of(low, {"containerfile", "dockerfile"}) || one_of(stem, {"containerfile", "dockerfile"}))
    return Language::Dockerfile;
  if (one_of(low, {".env", ".npmrc", ".gitignore", ".gitconfig", ".gitmodules", ".dockerignore",
                   ".editorconfig"}))
    return Language::Ini;
  if (one_of(low,
             {".bashrc", ".zshrc", ".zshenv", ".profile", ".bash_profile", "pkgbuild", "apkbuild"}))
    return Language::Shell;
  if (low == "cmakelists.txt")
    return Language::CMake;
  // The extension is the text after the last dot, so Main.RS gives rs and Rust. A name with no
  // dot, or whose only dot is the first character, is looked up whole.
  const std::size_t dot = low.rfind('.');
  const std::string_view ext =
      dot == std::string_view::npos || dot == 0 ? low : low.substr(dot + 1);
  return from_cell_language(ext);
}

} // namespace tavok_widget_text_editor_core
