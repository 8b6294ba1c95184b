/*
 * Checks the UTF-8 helpers against fixed tables: valid_utf8 on well-formed and malformed text,
 * decode's reported length and bad-byte count, to_utf32's replacement of malformed input,
 * append_utf8 round trips, and trim_white_space. Each case table prints the failing input so a
 * mismatch names its case.
 */
#include <platform/unicode/utf8.h>

#include <gtest/gtest.h>

namespace platform::unicode {
namespace {

TEST(Utf8, ValidityFollowsTheWellFormedTable) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true}, // é € 😀
      {"\xF4\x8F\xBF\xBF", true},                     // U+10FFFF
      {"\xC0\xA0", false},                            // overlong space
      {"\xE0\x80\xAF", false},                        // overlong
      {"\xED\xA0\x80", false},                        // surrogate
      {"\xF4\x90\x80\x80", false},                    // past U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\x80", false},
      {"\xE2\x82", false}, // truncated
      {"ok\xFF", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(valid_utf8(c.text), c.valid) << testing::PrintToString(std::string(c.text));
}

TEST(Utf8, InvalidSequencesReportTheirMaximalSubpart) {
  // bad counts the bytes of the maximal subpart: a truncated sequence reports all its bytes, but
  // the surrogate sequence stops after its lead byte, so its remaining bytes each fail separately.
  EXPECT_EQ(decode("\xE2\x82x", 0).bad, 2u);
  EXPECT_EQ(decode("\xF0\x9F\x98", 0).bad, 3u);
  EXPECT_EQ(decode("\xED\xA0\x80", 0).bad, 1u);
  // The offset is in bytes; starting at 1 skips the leading 'a'.
  const Decoded euro = decode("a\xE2\x82\xAC", 1);
  EXPECT_EQ(euro.code_point, U'\u20AC');
  EXPECT_EQ(euro.length, 3u);
  // Each maximal subpart is one replacement character when a whole text is decoded.
  EXPECT_EQ(to_utf32("a\xE2\x82x\xED\xA0\x80\xE2\x82\xAC"), U"a\uFFFDx\uFFFD\uFFFD\uFFFD\u20AC");
}

TEST(Utf8, EncodingRoundTripsAndReplacesNonScalars) {
  for (const char32_t c : {U'\0', U'A', U'\u00E9', U'\u20AC', U'\U0001F600', U'\U0010FFFF'}) {
    std::string out;
    append_utf8(out, c);
    const Decoded d = decode(out, 0);
    EXPECT_EQ(d.code_point, c);
    // Length equal to the output size shows append_utf8 wrote exactly one sequence.
    EXPECT_EQ(d.length, out.size());
  }
  // Surrogates and values past U+10FFFF encode as the replacement character.
  for (const char32_t c : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    std::string out;
    append_utf8(out, c);
    EXPECT_EQ(out, "\xEF\xBF\xBD");
  }
}

TEST(Utf8, TrimsUnicodeWhiteSpaceButNotMalformedBytes) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  // Trimming stops at any malformed or stray byte, even one that resembles a space.
  const Case cases[] = {
      {" \t x y \n", "x y"},
      {"\xC2\xA0\xE3\x80\x80word\xE2\x80\xA8", "word"}, // NBSP, ideographic space, LS
      {"   ", ""},
      {"\xA0x", "\xA0x"}, // a stray byte is not a Latin-1 space
      {"x \x85", "x \x85"},
      {"\xC0\xA0x\xC0\xA0", "\xC0\xA0x\xC0\xA0"}, // an overlong space is not a space
      {"\xE2\x80", "\xE2\x80"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trim_white_space(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
}

} // namespace
} // namespace platform::unicode
