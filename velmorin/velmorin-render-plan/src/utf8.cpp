/*
 * Encodes one code point as a UTF-8 string through the platform helper.
 */
#include "velmorin_render_plan/plan.h"

#include "platform/unicode/utf8.h"

namespace velmorin_render_plan {

std::string to_utf8(char32_t ch) {
  std::string s;
  platform::unicode::append_utf8(s, ch);
  return s;
}

} // namespace velmorin_render_plan
