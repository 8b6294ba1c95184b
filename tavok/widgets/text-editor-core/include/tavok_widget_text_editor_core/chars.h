#pragma once
// The two character classes every editor rule speaks of, by Unicode properties.

namespace tavok_widget_text_editor_core {

// Alphabetic, or general category Nd, Nl or No, or "_".
[[nodiscard]] bool is_word_char(char32_t c);
// The White_Space property.
[[nodiscard]] bool is_whitespace(char32_t c);

} // namespace tavok_widget_text_editor_core
