#pragma once
// Readable dumps of span lines: "Kind[text]" runs, Plain runs of blanks left out, one line
// of output per line of text.

#include "tavok_widget_text_editor_core/spans.h"

#include "platform/unicode/utf8.h"

#include <string>
#include <string_view>

namespace span_dump {

using tavok_widget_text_editor_core::SpanKind;
using tavok_widget_text_editor_core::SpanLines;

inline const char* name(SpanKind k) {
  switch (k) {
  case SpanKind::Keyword:
    return "Keyword";
  case SpanKind::Type:
    return "Type";
  case SpanKind::Function:
    return "Function";
  case SpanKind::String:
    return "String";
  case SpanKind::Number:
    return "Number";
  case SpanKind::Comment:
    return "Comment";
  case SpanKind::Operator:
    return "Operator";
  case SpanKind::Punctuation:
    return "Punctuation";
  case SpanKind::Identifier:
    return "Identifier";
  case SpanKind::Plain:
    return "Plain";
  }
  return "?";
}

inline std::string dump(std::string_view text, const SpanLines& lines) {
  const auto source = tavok_widget_text_editor_core::iterate_lines(text);
  std::string out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    // As the buffer holds the line: each invalid UTF-8 subpart one U+FFFD.
    const std::u32string chars =
        l < source.size() ? platform::unicode::to_utf32(source[l]) : std::u32string();
    if (l > 0)
      out += '\n';
    bool first = true;
    for (const auto& s : lines[l]) {
      std::string piece;
      for (std::size_t i = s.start; i < s.end && i < chars.size(); ++i)
        platform::unicode::append_utf8(piece, chars[i]);
      if (s.kind == SpanKind::Plain && piece.find_first_not_of(" \t\r") == std::string::npos)
        continue;
      out += (first ? "" : " ") + std::string(name(s.kind)) + "[" + piece + "]";
      first = false;
    }
  }
  return out;
}

} // namespace span_dump
