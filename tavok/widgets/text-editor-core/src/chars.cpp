/*
 * Classifies characters for word and whitespace tests. ASCII takes a fast path; other characters
 * use ICU properties, where letters and every number category count as word characters.
 */
#include "tavok_widget_text_editor_core/chars.h"

#include <unicode/uchar.h>

namespace tavok_widget_text_editor_core {

bool is_word_char(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC))
    return true;
  const int8_t type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_whitespace(char32_t c) {
  if (c < 0x80)
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  // Counts code points by skipping UTF-8 continuation bytes (10xxxxxx), so each ASCII or lead byte
  // counts once.
  for (char b : text)
    n += (static_cast<unsigned char>(b) & 0xC0) == 0x80 ? 0 : 1;
  return n;
}

} // namespace tavok_widget_text_editor_core
