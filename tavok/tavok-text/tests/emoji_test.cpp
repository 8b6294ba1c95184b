/*
 * Checks the emoji presentation range table and `rangos_emoji`, which returns the UTF-8 byte
 * ranges, end exclusive, of text that is shown as emoji.
 */
#include <gtest/gtest.h>

#include "tavok_text/emoji.h"

using namespace tavok_text;

TEST(EmojiTable, HasTheEightyOneSortedRangesWithoutHairComponents) {
  auto t = emoji::presentation_table();
  ASSERT_EQ(t.size(), 81u);
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_LE(t[i].first, t[i].second);
    if (i > 0) {
      // A gap of at least one code point is required, since touching ranges would have been merged
      // into one.
      EXPECT_LT(t[i - 1].second + 1, t[i].first) << "ranges must be merged and sorted";
    }
  }
  struct Case {
    char32_t c;
    bool in;
  };
  // Code points on both sides of range edges, each expected in or out of the table.
  const Case cases[] = {{U'\U0001F600', true},  {U'\u231A', true},     {U'\u231B', true},
                        {U'\u231C', false},     {U'\u2764', false},    {U'\U0001F9B0', false},
                        {U'\U0001F9B3', false}, {U'\U0001F9B4', true}, {U'\U0001FAF8', true},
                        {U'\U0001FAF9', false}, {U'a', false},         {U'\U0001F1E6', true}};
  for (const auto& c : cases)
    EXPECT_EQ(emoji::presentacion_emoji(c.c), c.in) << std::hex << unsigned(c.c);
}

TEST(EmojiRanges, FollowClustersTableAndSelectors) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<EmojiRange> want;
  };
  // Offsets count bytes: "a" plus a four-byte emoji gives {1, 5}, the three-byte heart plus a
  // three-byte FE0F gives {0, 6}, and a keycap of one ASCII byte plus two three-byte marks gives
  // {0, 7}.
  const Case cases[] = {
      {"empty", "", {}},
      {"letters and digits", "abc 123", {}},
      {"two grinning faces merge", "\U0001F600\U0001F600", {{0, 8}}},
      {"separated by letters", "a\U0001F600b\U0001F600", {{1, 5}, {6, 10}}},
      {"heart alone is text", "\u2764", {}},
      {"heart with FE0F", "\u2764\uFE0F", {{0, 6}}},
      {"watch alone", "\u231A", {{0, 3}}},
      {"watch with FE0E", "\u231A\uFE0E", {}},
      {"red hair alone", "\U0001F9B0", {}},
      {"thumbs up with skin tone", "\U0001F44D\U0001F3FD", {{0, 8}}},
      {"keycap", "1\uFE0F\u20E3", {{0, 7}}},
      {"flag", "\U0001F1F5\U0001F1EA", {{0, 8}}},
      {"hash keycap", "#\uFE0F\u20E3", {{0, 7}}},
      {"letter with FE0F", "a\uFE0F", {}},
      {"letter with FE0F, then an emoji", "a\uFE0F\U0001F600", {{4, 8}}},
      {"accented letter with FE0F", "e\u0301\uFE0F", {}},
      {"FE0F alone", "\uFE0F", {}},
      {"Unicode 16 emoji", "\U0001FAE9", {{0, 4}}},
      {"Unicode 16 emoji with FE0F", "\U0001FAE9\uFE0F", {{0, 7}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rangos_emoji(c.text), c.want) << c.name;
}
