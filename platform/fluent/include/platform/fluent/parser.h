#pragma once
// Parser for Fluent 1.0 syntax. Parsing never fails as a whole: text that does not form an entry
// becomes a `Junk` entry, parsing resumes at the next line that can start an entry, and the
// fault is reported in the error list.

#include "platform/fluent/ast.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fluent {

struct ParseError {
  std::string code;       // "E0003" and so on, as the Fluent reference tooling numbers them
  std::string message;    // what was expected or what is wrong, in English
  std::size_t offset = 0; // byte offset of the fault in the source
  std::size_t line = 1;   // 1-based
  std::size_t column = 1; // 1-based, counted in bytes

  // "E0003: Expected token: \"=\" (line 2, column 7)"
  [[nodiscard]] std::string display() const;
};

struct ParseResult {
  Resource resource;
  std::vector<ParseError> errors; // in source order, one per junk entry
};

// Line ends may be "\n" or "\r\n"; a byte-order mark at the start is skipped.
[[nodiscard]] ParseResult parse(std::string_view source);

} // namespace platform::fluent
