/*
 * Checks parse on whole texts: exact error messages with their positions, the integer or float
 * kind of each number and float rounding, string escapes, the two duplicate-key policies, the
 * nesting budget and which whitespace is accepted, then Value's set, find and erase. Error cases
 * run as one parameterized table, and each entry names its own input when it fails.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace platform::json {
namespace {

struct ErrorCase {
  std::string text;
  std::string expected; // Error::to_string()
};

// Lets gtest print a failing case as its input text.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.text;
}

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ParseErrors, MessageAndPosition) {
  const ErrorCase& c = GetParam();
  // Duplicate keys are allowed here, so each case fails on its syntax alone.
  auto v = parse(c.text, {.duplicates = DuplicateKeys::KeepLast});
  ASSERT_FALSE(v.has_value()) << c.text;
  EXPECT_EQ(v.error().to_string(), c.expected) << c.text;
}

// Lines count from 1 and the column is the number of bytes read on that line, so it points at the
// byte just consumed. In "[1,]" the error is at column 4, the closing bracket; an empty text gives
// column 0 because nothing was read. A leading byte order mark is not skipped.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseErrors,
    ::testing::Values(
        ErrorCase{"", "EOF while parsing a value at line 1 column 0"},
        ErrorCase{"\n\n  ", "EOF while parsing a value at line 3 column 2"},
        ErrorCase{"{} x", "trailing characters at line 1 column 4"},
        ErrorCase{"[1,]", "trailing comma at line 1 column 4"},
        ErrorCase{"[\n1,\n2,\n]", "trailing comma at line 4 column 1"},
        ErrorCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        ErrorCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        ErrorCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        ErrorCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        ErrorCase{"{\"a\":}", "expected value at line 1 column 6"},
        ErrorCase{"{1:2}", "key must be a string at line 1 column 2"},
        ErrorCase{"{\"a\":1,2}", "key must be a string at line 1 column 8"},
        ErrorCase{"[", "EOF while parsing a list at line 1 column 1"},
        ErrorCase{"{", "EOF while parsing an object at line 1 column 1"},
        ErrorCase{"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        ErrorCase{"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        ErrorCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
        ErrorCase{"\"a\\x\"", "invalid escape at line 1 column 4"},
        ErrorCase{"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        ErrorCase{"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
        ErrorCase{"\"\\uD800\\uD800\"", "lone leading surrogate in hex escape at line 1 column 13"},
        ErrorCase{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        // A raw line feed in a string is reported at the start of the next line.
        ErrorCase{"\"a\nb\"",
                  "control character (\\u0000-\\u001F) found while parsing a string at line 2 "
                  "column 0"},
        ErrorCase{"\"\xff\"", "invalid unicode code point at line 1 column 3"},
        ErrorCase{"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
        ErrorCase{"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
        ErrorCase{"nulx", "expected ident at line 1 column 4"},
        ErrorCase{"tru", "EOF while parsing a value at line 1 column 3"},
        ErrorCase{"-", "EOF while parsing a value at line 1 column 1"},
        ErrorCase{"-x", "invalid number at line 1 column 2"},
        ErrorCase{"01", "invalid number at line 1 column 2"},
        ErrorCase{"1.", "EOF while parsing a value at line 1 column 2"},
        ErrorCase{"1.x", "invalid number at line 1 column 3"},
        ErrorCase{"1ex", "invalid number at line 1 column 3"},
        ErrorCase{"[.5]", "expected value at line 1 column 2"},
        ErrorCase{"1e400", "number out of range at line 1 column 5"},
        ErrorCase{"1.7976931348623159e308", "number out of range at line 1 column 22"},
        ErrorCase{"1e999999999999", "number out of range at line 1 column 12"},
        ErrorCase{"{\n  \"a\": 1,\n  \"b\": x\n}", "expected value at line 3 column 8"},
        ErrorCase{"[1]]", "trailing characters at line 1 column 4"}));

// A number stays an integer only if it has no fraction or exponent and fits u64, or i64 when
// negative. One past either range falls back to float, 6e3 is a float although it is integral, and
// 1e-400 underflows to 0.0 instead of failing.
TEST(Parse, NumbersKeepTheirKind) {
  struct Case {
    std::string text;
    Number expected;
  };
  const Case cases[] = {
      {"0", Number::from_u64(0)},
      {"18446744073709551615", Number::from_u64(18446744073709551615ull)},
      {"18446744073709551616", Number::from_f64(18446744073709551616.0)},
      {"-1", Number::from_i64(-1)},
      {"-9223372036854775808", Number::from_i64(INT64_MIN)},
      {"-9223372036854775809", Number::from_f64(-9223372036854775809.0)},
      {"1.0", Number::from_f64(1.0)},
      {"6e3", Number::from_f64(6000.0)},
      {"1E-2", Number::from_f64(0.01)},
      {"1e-400", Number::from_f64(0.0)},
  };
  for (const Case& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v.has_value()) << c.text;
    ASSERT_NE(v->as_number(), nullptr);
    EXPECT_EQ(*v->as_number(), c.expected) << c.text;
  }
  // -0 is a floating-point negative zero, not an integer.
  auto zero = parse("-0");
  ASSERT_TRUE(zero && zero->as_number());
  EXPECT_EQ(zero->as_number()->kind, Number::Kind::Float);
  EXPECT_TRUE(std::signbit(zero->as_number()->f));
  // Equality compares the number kind too, so integer 1 and float 1.0 differ.
  EXPECT_NE(Value(1), Value(1.0));
}

// Covers subnormals, a value below half the smallest subnormal that rounds to zero, the largest
// double, and mantissas longer than 19 digits.
TEST(Parse, FloatsAreCorrectlyRounded) {
  const struct {
    const char* text;
    double expected;
  } cases[] = {
      {"1e-45", 1e-45},
      {"4.9e-324", 4.9e-324},
      {"2e-324", 0.0},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.30000000000000004", 0.30000000000000004},
      {"123456789012345678901234567890e-5", 123456789012345678901234567890e-5},
      {"2.225073858507201136057409796709131975934819546351645648e-308",
       2.225073858507201136057409796709131975934819546351645648e-308},
  };
  for (const auto& c : cases) {
    auto v = parse(c.text);
    ASSERT_TRUE(v && v->as_number()) << c.text;
    EXPECT_EQ(v->as_number()->f, c.expected) << c.text;
  }
  // Overflow is an error, unlike underflow.
  EXPECT_EQ(parse("1e309").error().message, "number out of range");

  // Every double written in its shortest form reads back to the same bits.
  std::mt19937_64 random(7);
  // The fixed seed keeps the run reproducible, and raw 64-bit patterns reach every exponent, sign
  // and subnormal. Non-finite patterns are skipped because JSON has no way to write them.
  for (int i = 0; i < 20000; ++i) {
    const double d = std::bit_cast<double>(random());
    if (!std::isfinite(d))
      continue;
    const std::string text = format_f64(d);
    auto v = parse(text);
    ASSERT_TRUE(v && v->as_number()) << text;
    // Comparing bit patterns tells apart values that compare equal as doubles, such as 0.0 and
    // -0.0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v->as_number()->as_f64()),
              std::bit_cast<std::uint64_t>(d))
        << text;
  }
}

TEST(Parse, StringsDecodeEscapesAndSurrogatePairs) {
  auto v = parse(R"(["\/\b\f\n\r\t\"\\", "\u00e9\u20AC", "\uD83D\uDE00", "\u0000"])");
  ASSERT_TRUE(v.has_value());
  const Array& a = *v->as_array();
  EXPECT_EQ(*a[0].as_string(), "/\b\f\n\r\t\"\\");
  EXPECT_EQ(*a[1].as_string(), "\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(*a[2].as_string(), "\xf0\x9f\x98\x80");
  EXPECT_EQ(*a[3].as_string(), std::string(1, '\0'));
}

// By default a repeated key fails the parse; with KeepLast the key keeps its first position and
// takes the last value.
TEST(Parse, DuplicateKeys) {
  const std::string text = "{\"lang\": \"a\", \"x\": 1, \"lang\": \"b\"}";
  auto refused = parse(text);
  ASSERT_FALSE(refused.has_value());
  // Reported at the repeated key, before its value is read.
  EXPECT_EQ(refused.error().to_string(), "duplicate field `lang` at line 1 column 28");

  auto kept = parse(text, {.duplicates = DuplicateKeys::KeepLast});
  ASSERT_TRUE(kept.has_value());
  const Object& o = *kept->as_object();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o[0].first, "lang"); // first position, last value
  EXPECT_EQ(o[0].second, Value("b"));
  EXPECT_EQ(o[1].first, "x");

  // Nested objects follow the same policy; keys repeated in sibling objects are fine.
  EXPECT_TRUE(parse(R"([{"a":1},{"a":2}])").has_value());
  EXPECT_FALSE(parse(R"({"o":{"a":1,"a":2}})").has_value());
}

// Forty distinct keys k0 to k39 come first and k3 repeats last, so the duplicate is found among
// many keys; KeepLast leaves 40 members, with k3 equal to 99.
TEST(Parse, ManyKeysUseTheIndexForDuplicates) {
  std::string text = "{";
  for (int i = 0; i < 40; ++i)
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k3\":99}";
  auto kept = parse(text, {.duplicates = DuplicateKeys::KeepLast});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->as_object()->size(), 40u);
  EXPECT_EQ(*kept->find("k3"), Value(99));
  EXPECT_FALSE(parse(text).has_value());
}

// The default budget is 128 open containers, so the 129th bracket fails at column 129. Each object
// prefix {"a": is five bytes, so the 129th brace sits at column 5 × 128 + 1 = 641.
TEST(Parse, NestingBudget) {
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(parse(nested(128)).has_value());
  auto deep = parse(nested(129));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded at line 1 column 129");

  std::string objects;
  for (int i = 0; i < 129; ++i)
    objects += "{\"a\":";
  objects += "1" + std::string(129, '}');
  auto deep_objects = parse(objects);
  ASSERT_FALSE(deep_objects.has_value());
  EXPECT_EQ(deep_objects.error().to_string(), "recursion limit exceeded at line 1 column 641");

  // max_depth replaces the default and counts the same way.
  EXPECT_TRUE(parse(nested(4), {.max_depth = 4}).has_value());
  EXPECT_FALSE(parse(nested(5), {.max_depth = 4}).has_value());
}

TEST(Parse, WhitespaceAroundTheValue) {
  EXPECT_TRUE(parse("\t[\r\n]\r\n").has_value());
  // Tab, carriage return and line feed are accepted as whitespace around the value; a trailing
  // form feed is rejected.
  EXPECT_FALSE(parse("{} \f").has_value()); // form feed is not JSON whitespace
}

// set on an existing key replaces the value in place, so "b" stays first. erase reports whether it
// removed anything, and find on a non-object gives nullptr.
TEST(Value, SetFindErase) {
  Value v = Object{};
  v.set("b", 1);
  v.set("a", 2);
  v.set("b", 3);
  ASSERT_EQ(v.as_object()->size(), 2u);
  EXPECT_EQ(v.as_object()->front().first, "b");
  EXPECT_EQ(*v.find("b"), Value(3));
  EXPECT_EQ(v.find("zz"), nullptr);
  EXPECT_TRUE(v.erase("b"));
  EXPECT_FALSE(v.erase("b"));
  EXPECT_EQ(Value(5).find("a"), nullptr);
}

} // namespace
} // namespace platform::json
