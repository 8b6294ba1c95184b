/*
 * Implements the rules of environment.h with getenv and the platform's UTF-8 helpers. read_switch
 * applies read_raw, trim and ascii_lowercase in that order, so " Straight " matches "straight".
 */
#include "environment.h"

#include <platform/unicode/utf8.h>

#include <cstdlib>

namespace tavok_hal::environment {

std::optional<std::string> read_raw(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !platform::unicode::valid_utf8(value))
    return std::nullopt;
  return std::string(value);
}

std::string trim(std::string_view text) {
  return std::string(platform::unicode::trim_white_space(text));
}

std::string ascii_lowercase(std::string text) {
  for (char& c : text) {
    // Only ASCII A to Z are lowered. Multibyte UTF-8 bytes are all 0x80 or above and are left as
    // they are.
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::optional<std::string> read_switch(const char* name) {
  auto raw = read_raw(name);
  if (!raw)
    return std::nullopt;
  return ascii_lowercase(trim(*raw));
}

} // namespace tavok_hal::environment
