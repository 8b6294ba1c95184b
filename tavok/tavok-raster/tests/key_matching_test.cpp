/*
 * Tests match_keys, which pairs equal keys between a before and an after sequence, flags the rest
 * as unmatched, and gives up beyond an edit budget. Each character of a test string becomes one
 * key. marks renders the flags as a caret line under the text, so each expected result reads as
 * carets under the edited characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "../src/key_matching.h"

namespace {

using tavok_raster::detail::match_keys;
using tavok_raster::detail::Unmatched;

std::vector<std::uint64_t> keys(const std::string& s) {
  return {s.begin(), s.end()};
}

// Unmatched elements as '^' under the text, matched as ' '.
std::string marks(const std::vector<std::uint8_t>& m) {
  std::string out;
  for (auto v : m)
    out += v ? '^' : ' ';
  return out;
}

struct Case {
  const char* before;
  const char* after;
  const char* unmatched_before;
  const char* unmatched_after;
};

TEST(KeyMatching, LeavesOnlyTheEditsUnmatched) {
  const Case cases[] = {
      {"abcdef", "abcdef", "      ", "      "},
      {"abcdef", "abXdef", "  ^   ", "  ^   "},   // changed in place
      {"abcdef", "abcXdef", "      ", "   ^   "}, // inserted
      {"abcdef", "abdef", "  ^   ", "     "},     // removed
      {"abcdef", "bcdefa", "^     ", "     ^"},   // moved to the end
      {"aXbcdYef", "abcdef", " ^   ^  ", "      "},
      {"", "ab", "", "^^"},
      {"ab", "", "^^", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
    Unmatched u;
    ASSERT_TRUE(match_keys(keys(c.before), keys(c.after), 16, u));
    EXPECT_EQ(marks(u.before), c.unmatched_before);
    EXPECT_EQ(marks(u.after), c.unmatched_after);
    // Partners are equal keys, in order.
    std::int32_t last = -1;
    // partner is indexed by after position, and a negative partner must coincide exactly with an
    // unmatched after element. Each matched partner points at an equal before character, with
    // strictly rising indices, so no two pairs cross.
    for (std::size_t i = 0; i < u.partner.size(); ++i) {
      EXPECT_EQ(u.partner[i] < 0, u.after[i] == 1);
      if (u.partner[i] >= 0) {
        EXPECT_EQ(c.before[u.partner[i]], c.after[i]);
        EXPECT_GT(u.partner[i], last);
        last = u.partner[i];
      }
    }
  }
}

TEST(KeyMatching, GivesUpPastTheEditsAllowed) {
  Unmatched u;
  // Reversing eight distinct keys keeps at most one of them in order, so at least seven stay
  // unmatched on each side; a budget of 4 rejects that, while 14 accepts it.
  EXPECT_FALSE(match_keys(keys("abcdefgh"), keys("hgfedcba"), 4, u));
  EXPECT_TRUE(match_keys(keys("abcdefgh"), keys("hgfedcba"), 14, u));
}

} // namespace
