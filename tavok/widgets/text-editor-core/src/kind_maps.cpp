// Leaf classification of the Rust and Python syntax trees.

#include "tavok_widget_text_editor_core/highlight.h"

#include <initializer_list>

namespace tavok_widget_text_editor_core {

namespace {

// Linear, exact, case-sensitive membership test over a short list.
bool in(std::string_view s, std::initializer_list<std::string_view> list) {
  for (std::string_view x : list) {
    if (s == x)
      return true;
  }
  return false;
}

// Any parent whose kind ends in "comment" (line, block, doc and the like) makes its leaves
// comments.
bool comment_parent(std::string_view parent) {
  return parent.size() >= 7 && parent.ends_with("comment");
}

SpanKind capitalised_or_identifier(std::string_view text) {
  return empieza_en_mayuscula(text) ? SpanKind::Type : SpanKind::Identifier;
}

} // namespace

// Order decides the result. Parent checks come first, so any leaf inside a string or comment node
// takes that kind even when its own kind is a keyword or punctuation. Token-kind checks follow,
// then identifiers by parent and field, and anything else goes to simbolo.
std::optional<SpanKind> rust_kind(std::string_view kind, std::string_view parent,
                                  std::optional<std::string_view> field, std::string_view text) {
  if (in(parent, {"char_literal", "string_literal", "raw_string_literal", "byte_string_literal"}))
    return SpanKind::String;
  if (comment_parent(parent))
    return SpanKind::Comment;
  if (in(kind, {"as",           "async",   "await", "box",    "break",  "const",  "continue",
                "crate",        "default", "dyn",   "else",   "enum",   "extern", "fn",
                "for",          "gen",     "if",    "impl",   "in",     "let",    "loop",
                "macro_rules!", "match",   "mod",   "move",   "mut",    "pub",    "ref",
                "return",       "self",    "Self",  "static", "struct", "super",  "trait",
                "try",          "type",    "union", "unsafe", "use",    "where",  "while"}))
    return SpanKind::Keyword;
  if (in(kind, {"primitive_type", "type_identifier"}))
    return SpanKind::Type;
  if (in(kind, {"char_literal", "string_literal", "raw_string_literal", "byte_string_literal",
                "string_content", "escape_sequence"}))
    return SpanKind::String;
  // "true" and "false" are not in the keyword list, so they are coloured as numbers.
  if (in(kind, {"integer_literal", "float_literal", "boolean_literal", "true", "false"}))
    return SpanKind::Number;
  if (in(kind, {"line_comment", "block_comment", "doc_comment"}))
    return SpanKind::Comment;
  if (in(kind, {"field_identifier", "shorthand_field_identifier"}))
    return SpanKind::Identifier;
  if (kind == "identifier") {
    // An identifier gets the function colour in a function's name field or a call's function
    // field, as with foo in foo(1).
    if (in(parent, {"function_item", "function_signature_item"}) && field == "name")
      return SpanKind::Function;
    if (in(parent, {"call_expression", "generic_function"}) && field == "function")
      return SpanKind::Function;
    // Lifetime names get the type colour.
    if (parent == "lifetime")
      return SpanKind::Type;
    if (in(parent, {"attribute", "macro_invocation", "macro_definition"}))
      return SpanKind::Function;
    // Remaining identifiers are classed by capitalisation of their text.
    return capitalised_or_identifier(text);
  }
  return simbolo(kind);
}

// Follows the same order as rust_kind. Node kinds are compared with exact case, so the keyword
// tokens True, False and None are keywords, while the node kinds true, false and none fall to the
// number check.
std::optional<SpanKind> python_kind(std::string_view kind, std::string_view parent,
                                    std::optional<std::string_view> field, std::string_view text) {
  if (in(parent, {"string", "concatenated_string"}))
    return SpanKind::String;
  if (comment_parent(parent))
    return SpanKind::Comment;
  if (in(kind, {"and",      "as",     "assert", "async",  "await", "break",  "case",    "class",
                "continue", "def",    "del",    "elif",   "else",  "except", "finally", "for",
                "from",     "global", "if",     "import", "in",    "is",     "lambda",  "match",
                "nonlocal", "not",    "or",     "pass",   "raise", "return", "try",     "while",
                "with",     "yield",  "True",   "False",  "None"}))
    return SpanKind::Keyword;
  if (kind == "type_conversion")
    return SpanKind::Type;
  if (in(kind, {"string", "string_start", "string_content", "string_end", "escape_sequence"}))
    return SpanKind::String;
  if (in(kind, {"integer", "float", "true", "false", "none"}))
    return SpanKind::Number;
  if (kind == "comment")
    return SpanKind::Comment;
  if (kind == "identifier") {
    if (parent == "decorator")
      return SpanKind::Function;
    if (parent == "call" && field == "function")
      return SpanKind::Function;
    if (parent == "function_definition" && field == "name")
      return SpanKind::Function;
    if (parent == "class_definition" && field == "name")
      return SpanKind::Type;
    if (parent == "type")
      return SpanKind::Type;
    // Attribute names after a dot and keyword-argument names stay identifiers even when
    // capitalised, because these checks come before the capitalisation fallback.
    if (parent == "attribute" && field == "attribute")
      return SpanKind::Identifier;
    if (parent == "keyword_argument" && field == "name")
      return SpanKind::Identifier;
    return capitalised_or_identifier(text);
  }
  return simbolo(kind);
}

} // namespace tavok_widget_text_editor_core
