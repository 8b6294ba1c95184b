/*
 * Pins the exact wording of the message helpers and of Error::to_string, so any change to these
 * texts must be made here as well.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

#include <array>

namespace platform::json {
namespace {

TEST(Messages, Vocabulary) {
  EXPECT_EQ(messages::missing_field("move_speed"), "missing field `move_speed`");
  EXPECT_EQ(messages::duplicate_field("lang"), "duplicate field `lang`");
  EXPECT_EQ(messages::invalid_length(12, "struct SimParams with 37 elements"),
            "invalid length 12, expected struct SimParams with 37 elements");
  EXPECT_EQ(messages::invalid_type(messages::describe(Number::from_f64(1.5)), "u32"),
            "invalid type: floating point `1.5`, expected u32");
  EXPECT_EQ(messages::invalid_value(messages::describe(Number::from_u64(300)), "u8"),
            "invalid value: integer `300`, expected u8");
}

// The wording depends on how many names there are: one name stands alone, two are joined with
// "or", three or more follow "one of", and none gives its own phrase.
TEST(Messages, UnknownVariantListsTheNames) {
  const std::array<std::string_view, 1> one = {"A"};
  const std::array<std::string_view, 2> two = {"Nearest", "Poorest"};
  const std::array<std::string_view, 3> three = {"Always", "EnergiaBajo", "EdadSobre"};
  EXPECT_EQ(messages::unknown_variant("x", one), "unknown variant `x`, expected `A`");
  EXPECT_EQ(messages::unknown_variant("poorest", two),
            "unknown variant `poorest`, expected `Nearest` or `Poorest`");
  EXPECT_EQ(messages::unknown_variant("x", three),
            "unknown variant `x`, expected one of `Always`, `EnergiaBajo`, `EdadSobre`");
  EXPECT_EQ(messages::unknown_variant("x", {}), "unknown variant `x`, there are no variants");
}

TEST(Messages, Descriptions) {
  EXPECT_EQ(messages::describe(Number::from_u64(5)), "integer `5`");
  EXPECT_EQ(messages::describe(Number::from_i64(-1)), "integer `-1`");
  // Floats always show a fraction or an exponent, so 6000.0 cannot be mistaken for an integer, and
  // negative zero keeps its sign.
  EXPECT_EQ(messages::describe(Number::from_f64(6000.0)), "floating point `6000.0`");
  EXPECT_EQ(messages::describe(Number::from_f64(-0.0)), "floating point `-0.0`");
  EXPECT_EQ(messages::describe(Number::from_f64(1e20)), "floating point `1e20`");
  EXPECT_EQ(messages::describe(Value(nullptr)), "null");
  EXPECT_EQ(messages::describe(Value(true)), "boolean `true`");
  EXPECT_EQ(messages::describe(Value("24")), "string \"24\"");
  EXPECT_EQ(messages::describe(Value(Array{})), "sequence");
  EXPECT_EQ(messages::describe(Value(Object{})), "map");
  EXPECT_EQ(messages::describe_string("a\"b\\c\n\t\x01"), "string \"a\\\"b\\\\c\\n\\t\\u{1}\"");
  EXPECT_EQ(messages::describe_string("\xc3\xa9"), "string \"\xc3\xa9\"");
  // A line separator or a stray byte in a value cannot forge a line of the message.
  EXPECT_EQ(messages::describe_string("a\xe2\x80\xa8\xff"), "string \"a\\u{2028}\\xFF\"");
}

TEST(Messages, ErrorText) {
  EXPECT_EQ((Error{"missing field `move_speed`", 3, 1}).to_string(),
            "missing field `move_speed` at line 3 column 1");
  EXPECT_EQ((Error{"no position", 0, 0}).to_string(), "no position");
}

} // namespace
} // namespace platform::json
