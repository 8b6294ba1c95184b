#pragma once
// Emoji runs: the byte ranges of a text that are shown with the emoji font family.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_text {

// A byte range [start, end) of a text.
struct EmojiRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const EmojiRange&, const EmojiRange&) = default;
};

// Ranges of the text's grapheme clusters that show as emoji, in text order, with
// touching ranges merged.
[[nodiscard]] std::vector<EmojiRange> rangos_emoji(std::string_view text);

namespace emoji {

// Characters whose default presentation is emoji (Emoji_Presentation, adjacent ranges
// merged, without the four hair components U+1F9B0–U+1F9B3): 81 inclusive ranges.
[[nodiscard]] std::span<const std::pair<std::uint32_t, std::uint32_t>> presentation_table();

// True when the character lies in the table.
[[nodiscard]] bool presentacion_emoji(char32_t c);

// The emoji class of a grapheme cluster.
enum class EmojiClass : std::uint8_t { NoEmoji, Default, Text, Emoji };

} // namespace emoji
} // namespace tavok_text
