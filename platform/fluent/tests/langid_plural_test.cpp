/*
 * Table tests for language-tag parsing and for plural categories and number formatting. Tags must
 * round-trip to a canonical spelling or fail with an exact error description. Each plural case
 * names a language, a Number and the expected category name, and the formatting cases pin exact
 * output strings.
 */
#include "platform/fluent/langid.h"
#include "platform/fluent/plural.h"

#include <gtest/gtest.h>

namespace platform::fluent {
namespace {

TEST(LanguageIdentifier, ParsesAndCanonicalises) {
  const std::pair<const char*, const char*> cases[] = {
      {"es-PE", "es-PE"},           {"en_us", "en-US"},           {"qu", "qu"},
      {"sr-latn-rs", "sr-Latn-RS"}, {"de-CH-1996", "de-CH-1996"}, {"es-419", "es-419"},
  };
  for (const auto& [input, canonical] : cases) {
    const auto id = LanguageIdentifier::parse(input);
    ASSERT_TRUE(id) << input;
    EXPECT_EQ(id->to_string(), canonical);
  }
  const auto pe = LanguageIdentifier::parse("es-PE");
  EXPECT_EQ(pe->language, "es");
  EXPECT_EQ(pe->region, "PE");
}

TEST(LanguageIdentifier, RejectsMalformedTags) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty subtag"},
      {"xx--", "empty subtag"},
      {"e", "invalid language subtag 'e'"},
      {"123", "invalid language subtag '123'"},
      {"es-PE-x", "invalid subtag 'x'"},
      {"en-u-ca-gregory", "invalid subtag 'u'"},
  };
  for (const auto& [input, description] : cases) {
    const auto id = LanguageIdentifier::parse(input);
    ASSERT_FALSE(id) << input;
    EXPECT_EQ(id.error().description, description);
  }
}

TEST(PluralRules, CardinalCategories) {
  struct Case {
    const char* language;
    Number number;
    const char* category;
  };
  // A Number's second field is its minimum fraction digits, which the plural rules see as visible
  // zeros: {1, 1} prints "1.0", so en gives other, while es {1, 2} stays one. {1e21} is many
  // because the integer digits are checked as text.
  const Case cases[] = {
      {"es", {1}, "one"},         {"es", {1, 2}, "one"},     {"es", {-1}, "one"},
      {"es", {0}, "other"},       {"es", {2}, "other"},      {"es", {1.5}, "other"},
      {"es", {1000000}, "many"},  {"es", {3000000}, "many"}, {"es", {1000000, 1}, "other"},
      {"es", {1000001}, "other"}, {"es", {1e21}, "many"},    {"en", {1}, "one"},
      {"en", {1, 1}, "other"},    {"en", {0}, "other"},      {"en", {21}, "other"},
      {"qu", {1}, "other"},       {"qu", {2}, "other"},      {"fr", {1}, "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(category_name(plural_category(c.language, c.number)), c.category)
        << c.language << " " << c.number.format();
  }
}

TEST(NumberFormat, ShortestFormPaddedToMinimumDigits) {
  EXPECT_EQ((Number{12}).format(), "12");
  // The output is the shortest text that reads back to the same double, not its full binary
  // expansion.
  EXPECT_EQ((Number{0.1}).format(), "0.1");
  EXPECT_EQ((Number{1.5, 3}).format(), "1.500");
  EXPECT_EQ((Number{2, 1}).format(), "2.0");
  EXPECT_EQ((Number{1e21}).format(), "1000000000000000000000");
  EXPECT_EQ(Number::from_literal("-0012.50")->format(), "-12.50");
  EXPECT_FALSE(Number::from_literal("1e5"));
}

} // namespace
} // namespace platform::fluent
