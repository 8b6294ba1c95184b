#pragma once
// Character-level helpers over UTF-8 lines shared by the editor's modules.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavok_widget_text_editor::detail {

// The text without its trailing CR and LF characters.
[[nodiscard]] std::string_view without_final_break(std::string_view line);
[[nodiscard]] bool is_break(char32_t c);
// Every line-break character (LF, CR, VT, FF, NEL, LS, PS) turned into one space each.
[[nodiscard]] std::string breaks_to_spaces(std::string_view text);
// Line breaks as the buffer counts them (CR LF is one).
[[nodiscard]] std::size_t count_breaks(std::string_view text);
// A non-negative whole number as an index: NaN and negatives give 0, values past the
// largest index give the largest.
[[nodiscard]] std::size_t to_index(double v);

} // namespace tavok_widget_text_editor::detail
