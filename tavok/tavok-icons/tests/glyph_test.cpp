/*
 * Checks from_glyph, which maps a short UTF-8 text to an icon or to none. A table covers
 * surrounding whitespace, U+FE0F after a character, alone or before one, several characters, empty
 * input and cut input. A sweep then encodes every scalar value below 0x20000 and counts the
 * matches per icon.
 */
#include "tavok_icons/icon.h"

#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tavok_icons {
namespace {

TEST(FromGlyph, Cases) {
  const struct {
    const char* text;
    std::optional<Icon> icon;
  } cases[] = {
      {" \u2699\uFE0F ", Icon::Settings},
      {"\u2699\uFE0F\uFE0F", Icon::Settings},
      {"\u2699", Icon::Settings},
      {"+", Icon::Plus},
      {"x", std::nullopt},
      {"\u00D7", Icon::X},
      {"ab", std::nullopt},
      {"", std::nullopt},
      {"\uFE0F", std::nullopt},
      {"\uFE0F+", std::nullopt},
      {"\u23E9", Icon::SkipForward},
      {"\u23EA", Icon::SkipBack},
      {"\U0001F4C2", Icon::Folder},
      {"\U00010A55", Icon::Grid},
      {"\U0001D362", Icon::Rows},
      {"\u2026", Icon::More},
      {"\u3000\u2328\u00A0", Icon::Keyboard},
      {"\u2699 \uFE0F", std::nullopt},
      {"\xE2\x9A", std::nullopt}, // a cut sequence
      {"\U0001F600", std::nullopt},
  };
  // On failure, the streamed text names the case.
  for (const auto& c : cases)
    EXPECT_EQ(from_glyph(c.text), c.icon) << c.text;
}

TEST(FromGlyph, WholeTable) {
  // 170 characters over 62 icons; nothing yields rewind or fast_forward.
  std::map<Icon, int> per_icon;
  int total = 0;
  std::string text;
  for (char32_t c = 1; c < 0x20000; ++c) {
    // Surrogates have no UTF-8 form, and starting at 1 leaves out NUL.
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFE0F)
      continue;
    text.clear();
    platform::unicode::append_utf8(text, c);
    if (const auto icon = from_glyph(text)) {
      ++per_icon[*icon];
      ++total;
    }
  }
  // Any mapping added or removed changes these totals.
  EXPECT_EQ(total, 170);
  EXPECT_EQ(per_icon.size(), 62u);
  EXPECT_FALSE(per_icon.contains(Icon::Rewind));
  EXPECT_FALSE(per_icon.contains(Icon::FastForward));
  EXPECT_EQ(per_icon[Icon::Sparkle], 12);
  EXPECT_EQ(per_icon[Icon::Clock], 8);
}

} // namespace
} // namespace tavok_icons
