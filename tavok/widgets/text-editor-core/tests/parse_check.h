/*
 * Builds a tree-sitter parser for Rust or Python, parses the text from nothing, and reports
 * whether the root node contains no error. The tree and the parser are both freed before the
 * result is returned.
 */
#pragma once
// Whether the grammars parse a text without an error node.

#include "tavok_widget_text_editor_core/language.h"

#include <tree_sitter/api.h>

#include <cstdint>
#include <string_view>

extern "C" const TSLanguage* tree_sitter_rust(void);
extern "C" const TSLanguage* tree_sitter_python(void);

namespace parse_check {

inline bool parses_clean(tavok_widget_text_editor_core::Language language, std::string_view text) {
  TSParser* parser = ts_parser_new();
  // Any language other than Rust selects the Python grammar.
  ts_parser_set_language(parser, language == tavok_widget_text_editor_core::Language::Rust
                                     ? tree_sitter_rust()
                                     : tree_sitter_python());
  TSTree* tree =
      ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size()));
  const bool clean = !ts_node_has_error(ts_tree_root_node(tree));
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  return clean;
}

} // namespace parse_check
