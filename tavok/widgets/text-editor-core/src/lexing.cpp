#include "lexing.h"

#include "tavok_widget_text_editor_core/chars.h"

#include "platform/unicode/utf8.h"

#include <unicode/uchar.h>

namespace tavok_widget_text_editor_core::sintaxis::detail {

void decode_line(std::string_view line, std::u32string& out) {
  out.clear();
  for (std::size_t i = 0; i < line.size();) {
    const auto b = static_cast<unsigned char>(line[i]);
    if (b < 0x80) {
      out += b;
      ++i;
      continue;
    }
    const auto d = platform::unicode::decode(line, i);
    out += d.length == 0 ? U'\uFFFD' : d.code_point;
    i += d.length == 0 ? (d.bad == 0 ? 1 : d.bad) : d.length;
  }
}

bool is_letter(char32_t c) {
  if (c < 0x80)
    return is_ascii_letter(c);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_alnum(char32_t c) {
  return c == '_' ? false : is_word_char(c);
}

bool is_space(char32_t c) {
  return is_whitespace(c);
}

std::size_t quoted_end(std::u32string_view line, std::size_t p) {
  const char32_t q = line[p];
  std::size_t i = p + 1;
  while (i < line.size()) {
    if (line[i] == U'\\' && i + 1 < line.size()) {
      i += 2;
      continue;
    }
    if (line[i] == q)
      return i + 1;
    ++i;
  }
  return line.size();
}

} // namespace tavok_widget_text_editor_core::sintaxis::detail
