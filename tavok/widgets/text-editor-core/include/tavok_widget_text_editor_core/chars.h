#pragma once
// The two character classes every editor rule speaks of, by Unicode properties, and the
// character count of a text.

#include <cstddef>
#include <string_view>

namespace tavok_widget_text_editor_core {

// Alphabetic, or general category Nd, Nl or No, or "_".
[[nodiscard]] bool is_word_char(char32_t c);
// The White_Space property.
[[nodiscard]] bool is_whitespace(char32_t c);
// Characters (code points) of a UTF-8 text.
[[nodiscard]] std::size_t count_chars(std::string_view text);

} // namespace tavok_widget_text_editor_core
