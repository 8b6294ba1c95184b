#pragma once
// UTF-8 helpers shared by the readers of this library.

#include <platform/unicode/utf8.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app_bus::text {

using platform::unicode::valid_utf8;

// `s` with every invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string utf8_lossy(std::string_view s);

// Trims Unicode white space from both ends.
[[nodiscard]] inline std::string_view trim(std::string_view s) {
  return platform::unicode::trim_white_space(s);
}

// Splits at runs of Unicode white space; no empty pieces.
[[nodiscard]] std::vector<std::string> split_whitespace(std::string_view s);

// Splits at `separator`, keeping empty pieces.
[[nodiscard]] std::vector<std::string_view> split(std::string_view s, char separator);

// Number of code points (the text is assumed valid UTF-8).
[[nodiscard]] std::size_t char_count(std::string_view s);

[[nodiscard]] bool equals_ascii_nocase(std::string_view a, std::string_view b);

// The Unicode lower-case mapping of the whole text.
[[nodiscard]] std::string to_lower(std::string_view s);

} // namespace app_bus::text
