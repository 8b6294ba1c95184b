/*
 * Tests the pull-style Reader and the record mapper built on it. A local Sample record is read
 * field by field through read_field, either in object form by key or in array form by position.
 * Hand-written enum readers accept a bare name or a single-key object, and table cases pin each
 * error message and position. Further tests cover read_tagged_variant, how skipped values count
 * toward the nesting budget, and the reader's rules for unread values and for ending containers
 * early. The local read_whole reads one Sample and then demands the end of input.
 */
#include "platform/json/json.h"
#include "platform/json/record.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace platform::json {
namespace {

// A small record read the way record readers use the cursor: three required fields,
// an optional integer, an optional tagged enum, an enum with a default and a list.
struct Sample {
  float a = 0;
  std::uint32_t n = 0;
  std::uint8_t b = 0;
  // These fields keep their initial text when their key is absent, or for t when it is null:
  // trigger stays "none" and target stays "Poorest".
  std::string trigger = "none";
  std::string target = "Poorest";
  std::vector<float> v;
  std::string s;
};

// Evaluates expr once and, on failure, returns its error from the enclosing function, which must
// return a Result of any value type.
#define TRY(expr)                                                                                  \
  if (auto r_ = (expr); !r_)                                                                       \
  return std::unexpected(r_.error())

// Accepts the bare string "Nearest" or "Poorest", or a one-member object naming one of them with
// null content. r.error places a name error after the name was read, while peek_error at the end
// points at the byte that is neither a string nor an object.
Result<std::string> read_target(Reader& r) {
  static constexpr std::array<std::string_view, 2> kNames = {"Nearest", "Poorest"};
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  auto pick = [&](const std::string& name) -> Result<std::string> {
    for (std::string_view v : kNames) {
      if (v == name)
        return name;
    }
    return std::unexpected(r.error(messages::unknown_variant(name, kNames)));
  };
  if (*kind == Kind::String) {
    auto s = r.read_string();
    if (!s)
      return std::unexpected(s.error());
    return pick(*s);
  }
  if (*kind == Kind::Object) {
    TRY(r.begin_object());
    auto key = r.next_key();
    if (!key)
      return std::unexpected(key.error());
    // next_key gives an empty optional when the object closes without a key, so "{}" is not a
    // variant.
    if (!*key)
      return std::unexpected(r.error("expected value"));
    auto name = pick(**key);
    if (!name)
      return name;
    // The content must be null, and end_variant_object then requires the object to close, so a
    // second member fails.
    TRY(r.read_null());
    TRY(r.end_variant_object());
    return name;
  }
  return std::unexpected(r.peek_error("expected value"));
}

// As a bare string only "Always" is accepted. In object form, EdadSobre carries a u32 that becomes
// part of the text, as in "EdadSobre 500", and Always carries null.
Result<std::string> read_trigger(Reader& r) {
  static constexpr std::array<std::string_view, 3> kNames = {"Always", "EnergiaBajo", "EdadSobre"};
  auto kind = r.peek();
  if (!kind)
    return std::unexpected(kind.error());
  if (*kind == Kind::String) {
    auto s = r.read_string();
    if (!s)
      return std::unexpected(s.error());
    if (*s == "Always")
      return *s;
    return std::unexpected(r.error(messages::unknown_variant(*s, kNames)));
  }
  if (*kind != Kind::Object)
    return std::unexpected(r.peek_error("expected value"));
  TRY(r.begin_object());
  auto key = r.next_key();
  if (!key)
    return std::unexpected(key.error());
  if (!*key)
    return std::unexpected(r.error("expected value"));
  std::string out;
  if (**key == "EdadSobre") {
    auto u = r.read_u32();
    if (!u)
      return std::unexpected(u.error());
    out = "EdadSobre " + std::to_string(*u);
  } else if (**key == "Always") {
    TRY(r.read_null());
    out = "Always";
  } else {
    return std::unexpected(r.error(messages::unknown_variant(**key, kNames)));
  }
  TRY(r.end_variant_object());
  return out;
}

// Stores a successful read in its field.
template <class T, class V> Result<void> assign(T& field, Result<V> v) {
  if (!v)
    return std::unexpected(v.error());
  field = *v;
  return {};
}

// The index is the field's position in kSample, so the case order must match that list. Case 3
// reads null as an absent trigger and keeps the default; case 5 appends each element to v until
// has_next reports that the array is done.
Result<void> read_field(Reader& r, int index, Sample& out) {
  switch (index) {
  case 0:
    return assign(out.a, r.read_f32());
  case 1:
    return assign(out.n, r.read_u32());
  case 2:
    return assign(out.b, r.read_u8());
  case 3:
    // peek_null looks without consuming, so read_null is what consumes the null.
    if (r.peek_null())
      return r.read_null();
    return assign(out.trigger, read_trigger(r));
  case 4:
    return assign(out.target, read_target(r));
  case 5: {
    TRY(r.begin_array());
    for (;;) {
      auto more = r.has_next();
      if (!more)
        return std::unexpected(more.error());
      if (!*more)
        return {};
      auto f = r.read_f32();
      if (!f)
        return std::unexpected(f.error());
      out.v.push_back(*f);
    }
  }
  case 6:
    return assign(out.s, r.read_string());
  }
  return {};
}

// The record's fields in the shared mapper, each read by its case of read_field.
template <int I> Result<void> read_at(Reader& r, Sample& out, std::string_view) {
  return read_field(r, I, out);
}
// Nothing is written, since these tests only read.
void not_written(PrettyWriter&, const Sample&) {}

constexpr Presence kOptional = Presence::Optional;
// The order of entries is the element order of the array form and the index passed to read_field.
// A field given only a key is required, so a, b and s must be present.
constexpr auto kSample = record<Sample>("Sample", {
                                                      Field<Sample>{{"a"}, read_at<0>, not_written},
                                                      {{"n", kOptional}, read_at<1>, not_written},
                                                      {{"b"}, read_at<2>, not_written},
                                                      {{"t", kOptional}, read_at<3>, not_written},
                                                      {{"e", kOptional}, read_at<4>, not_written},
                                                      {{"v", kOptional}, read_at<5>, not_written},
                                                      {{"s"}, read_at<6>, not_written},
                                                  });

Result<Sample> read_sample(Reader& r) {
  return read_record(r, kSample, Sample{});
}

// expect_end turns any bytes left after the record, other than whitespace, into a
// trailing-characters error.
Result<Sample> read_whole(std::string_view text) {
  Reader r(text);
  auto s = read_sample(r);
  if (!s)
    return s;
  TRY(r.expect_end());
  return s;
}

struct ErrorCase {
  std::string text;
  std::string expected;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.text;
}

class RecordErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RecordErrors, MessageAndPosition) {
  auto s = read_whole(GetParam().text);
  ASSERT_FALSE(s.has_value()) << GetParam().text;
  EXPECT_EQ(s.error().to_string(), GetParam().expected) << GetParam().text;
}

// Missing fields are reported at the closing brace, and duplicates at the repeated key before its
// value is read. Type and range errors name the value and the expected type at the value's last
// byte: in {"n": -1} the 1 is byte 8, hence column 8.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordErrors,
    ::testing::Values(
        ErrorCase{" {}", "missing field `a` at line 1 column 3"},
        ErrorCase{"{ \"a\" :1,\"s\": \"x\",\"n\": 6000\n}", "missing field `b` at line 2 column 1"},
        ErrorCase{"{ \"v\":[1, 2.5],\"s\" : \"x\",\"s\":\"x\" }",
                  "duplicate field `s` at line 1 column 28"},
        ErrorCase{"{\"t\":null,\n  \"a\" :1,\n  \"t\": {\"EdadSobre\": 5.5}",
                  "duplicate field `t` at line 3 column 5"},
        ErrorCase{"{\"a\": 1, \"b\": 1, \"s\": \"x\", \"n\": 6000.0}",
                  "invalid type: floating point `6000.0`, expected u32 at line 1 column 38"},
        ErrorCase{"{\"n\": 6e3}",
                  "invalid type: floating point `6000.0`, expected u32 at line 1 column 9"},
        ErrorCase{"{ \"n\":4294967296}",
                  "invalid value: integer `4294967296`, expected u32 at line 1 column 16"},
        ErrorCase{"{\"n\": -1}", "invalid value: integer `-1`, expected u32 at line 1 column 8"},
        ErrorCase{"{\"b\" :300}", "invalid value: integer `300`, expected u8 at line 1 column 9"},
        ErrorCase{"{\"b\" :false}",
                  "invalid type: boolean `false`, expected u8 at line 1 column 11"},
        ErrorCase{"{\"n\" : \"5\"}",
                  "invalid type: string \"5\", expected u32 at line 1 column 10"},
        ErrorCase{"{\"a\" : {}}", "invalid type: map, expected f32 at line 1 column 7"},
        ErrorCase{"{\"a\" : 1.5,\"v\":[[1]]}",
                  "invalid type: sequence, expected f32 at line 1 column 16"},
        ErrorCase{"{\"v\":null}", "invalid type: null, expected a sequence at line 1 column 9"},
        ErrorCase{"{\"s\":5}", "invalid type: integer `5`, expected a string at line 1 column 6"},
        ErrorCase{"{\"a\": 1e400}", "number out of range at line 1 column 11"},
        ErrorCase{"{\"e\":\"poorest\"}",
                  "unknown variant `poorest`, expected `Nearest` or `Poorest` at line 1 column 14"},
        ErrorCase{"{\"e\": {\"Nearest\": 1}}",
                  "invalid type: integer `1`, expected unit at line 1 column 19"},
        ErrorCase{"{\"t\":{\"EdadSobre\": 500, \"x\": 1}}", "expected value at line 1 column 22"},
        ErrorCase{
            "{\"t\":{\"Nunca\": 1}}",
            "unknown variant `Nunca`, expected one of `Always`, `EnergiaBajo`, `EdadSobre` at "
            "line 1 column 13"},
        // Unknown keys are skipped whatever they hold, but skipping still checks the syntax.
        ErrorCase{"{\"zz\":[1,], \"a\": 1}", "expected value at line 1 column 10"},
        ErrorCase{"{\"zz\" :nul, \"a\": 1}", "expected ident at line 1 column 11"},
        ErrorCase{"{\"zz\": {\"a\" 1}}", "expected `:` at line 1 column 13"},
        ErrorCase{"{\"a\": 1,}", "trailing comma at line 1 column 9"},
        ErrorCase{"5", "invalid type: integer `5`, expected struct Sample at line 1 column 1"},
        ErrorCase{"", "EOF while parsing a value at line 1 column 0"},
        ErrorCase{"[]",
                  "invalid length 0, expected struct Sample with 7 elements at line 1 column 2"},
        ErrorCase{"[1,\n6000,\n255]",
                  "invalid length 6, expected struct Sample with 7 elements at line 3 column 4"},
        ErrorCase{"[1,\n0,\n255,\nnull,\n\"Nearest\",\n[],\n\"x\",\n1.5,]",
                  "trailing characters at line 8 column 1"},
        ErrorCase{"[1,]", "trailing comma at line 1 column 4"},
        ErrorCase{"[[1]", "invalid type: sequence, expected f32 at line 1 column 1"},
        ErrorCase{"{\"a\":1,\"b\":1,\"s\":\"\"} x", "trailing characters at line 1 column 22"}));

// Fields come in any order with arbitrary whitespace between them; the unknown key zz is skipped
// with its nested content, and the escape in s is decoded.
TEST(RecordReading, ObjectAndArrayForms) {
  auto full = read_whole(
      "{\"s\" : \"a\\\"b\",\n  \"a\": 1,\"v\":[0.1, 2],\n  \"b\":255,\"t\":{\"EdadSobre\": 500}, "
      "\"zz\": {\"deep\": [1, {\"x\": [true]}]}, \"n\" : 6000\n}");
  ASSERT_TRUE(full.has_value()) << full.error().to_string();
  EXPECT_EQ(full->a, 1.0f);
  EXPECT_EQ(full->n, 6000u);
  EXPECT_EQ(full->b, 255);
  EXPECT_EQ(full->trigger, "EdadSobre 500");
  EXPECT_EQ(full->target, "Poorest");
  EXPECT_EQ(full->v, (std::vector<float>{0.1f, 2.0f}));
  EXPECT_EQ(full->s, "a\"b");

  // The array form lists values by position in kSample's order: a, n, b, t, e, v, s.
  auto array = read_whole("[1.5, 7, 3, {\"Always\": null}, {\"Nearest\": null}, [], \"x\"]");
  ASSERT_TRUE(array.has_value()) << array.error().to_string();
  EXPECT_EQ(array->trigger, "Always");
  EXPECT_EQ(array->target, "Nearest");

  // Optional fields may be missing from the end of the array form.
  auto shorter = read_whole("[1.5, 7, 3]");
  ASSERT_FALSE(shorter.has_value()); // "s" is required
  // A null t keeps the default trigger.
  auto null_trigger = read_whole("{\"a\":1,\"b\":1,\"s\":\"\",\"t\":null}");
  ASSERT_TRUE(null_trigger.has_value());
  EXPECT_EQ(null_trigger->trigger, "none");
}

// An externally tagged enum with one alternative of each shape, read as a text that names
// the alternative and its content.
struct Storm {
  std::uint32_t force = 0;
};
// One required u32 field, named force.
constexpr auto kStorm = record<Storm>("variant Weather::Storm",
                                      {field<&Storm::force, U32>("force")});

Result<std::string> read_calm(Reader&) { return std::string("Calm"); }
Result<std::string> read_wind(Reader& r) {
  auto speed = r.read_u32();
  if (!speed)
    return std::unexpected(speed.error());
  return "Wind " + std::to_string(*speed);
}
Result<std::string> read_storm(Reader& r) {
  auto storm = read_record(r, kStorm, Storm{});
  if (!storm)
    return std::unexpected(storm.error());
  return "Storm " + std::to_string(storm->force);
}

// Each alternative pairs its tag with a shape and a reader. As the cases below show, only the unit
// alternative may be a bare string; the others must be one-member objects, and the struct
// alternative's content may be an object or an array.
constexpr std::array<TaggedAlternative<std::string>, 3> kWeather = {{
    {"Calm", VariantShape::Unit, read_calm},
    {"Wind", VariantShape::Newtype, read_wind},
    {"Storm", VariantShape::Struct, read_storm},
}};

TEST(TaggedVariant, EachFormOfEachShape) {
  struct Case {
    std::string_view text;
    std::string_view expected; // the value read, or the error
  };
  const Case cases[] = {
      {R"("Calm")", "Calm"},
      {R"({"Calm": null})", "Calm"},
      {R"({"Wind": 7})", "Wind 7"},
      {R"({"Storm": {"force": 9}})", "Storm 9"},
      {R"({"Storm": [9]})", "Storm 9"},
      {R"("Wind")", "invalid type: unit variant, expected newtype variant at line 1 column 6"},
      {R"("Storm")", "invalid type: unit variant, expected struct variant at line 1 column 7"},
      {R"("Fog")",
       "unknown variant `Fog`, expected one of `Calm`, `Wind`, `Storm` at line 1 column 5"},
      {R"({"Fog": null})",
       "unknown variant `Fog`, expected one of `Calm`, `Wind`, `Storm` at line 1 column 6"},
      {R"({"Calm": 1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"({"Wind": "x"})", "invalid type: string \"x\", expected u32 at line 1 column 12"},
      {R"({"Storm": {}})", "missing field `force` at line 1 column 12"},
      {R"({"Wind": 7, "Calm": null})", "expected value at line 1 column 10"},
      {R"({})", "expected value at line 1 column 2"},
      {"5", "invalid type: integer `5`, expected enum Weather at line 1 column 1"},
      {"null", "invalid type: null, expected enum Weather at line 1 column 4"},
  };
  for (const Case& c : cases) {
    // The qualified call reaches the library's read_whole, which takes a reading function, rather
    // than the local one-argument helper.
    auto v = platform::json::read_whole(c.text, [](Reader& r) {
      return read_tagged_variant(r, "enum Weather", kWeather);
    });
    // Folds success and failure into one string, so a single comparison covers both.
    EXPECT_EQ(v ? *v : v.error().to_string(), c.expected) << c.text;
  }
}

TEST(RecordReading, SkippedValuesCountTowardsTheNestingBudget) {
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  // The record is the first level, so 127 levels may be skipped inside it.
  const std::string prefix = "{\"zz\": ";
  // The record and 127 arrays make 128 levels, exactly the default budget.
  auto s = read_whole(prefix + nested(127) + ", \"a\": 1, \"b\": 2, \"s\": \"\"}");
  ASSERT_TRUE(s.has_value()) << s.error().to_string();
  // The prefix is seven bytes, so the n-th bracket sits at column 7 + n. With the record as level
  // one, the 128th bracket opens the 129th level and fails at column 135, long before the 5000
  // levels end.
  auto deep = read_whole(prefix + nested(5000) + ", \"a\": 1, \"b\": 2, \"s\": \"\"}");
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().to_string(), "recursion limit exceeded at line 1 column 135");

  const std::string levels_129 = nested(129);
  // Reader's second argument sets the budget; a budget of 129 allows the 129 levels that the
  // default of 128 refuses.
  Reader r(levels_129, 129);
  EXPECT_TRUE(r.skip_value().has_value());
  Reader limited(levels_129);
  EXPECT_EQ(limited.skip_value().error().message, "recursion limit exceeded");
}

// next_key skips the unread value of the previous key, nested containers included, and at the
// closing brace it yields an empty optional.
TEST(Reader, UnreadValueAfterKeyIsSkipped) {
  Reader r(R"({"a": [1, {"b": 2}], "c": 3})");
  ASSERT_TRUE(r.begin_object().has_value());
  auto a = r.next_key();
  ASSERT_TRUE(a && *a && **a == "a");
  auto c = r.next_key(); // the value of "a" was never read
  ASSERT_TRUE(c && *c && **c == "c");
  auto three = r.read_u64();
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(*three, 3u);
  auto end = r.next_key();
  ASSERT_TRUE(end.has_value());
  EXPECT_FALSE(end->has_value());
  EXPECT_TRUE(r.expect_end().has_value());
}

// end_object skips the unread value of "a" and closes the object. end_array does not skip an
// unread element, so the 2 at column 14 becomes trailing characters.
TEST(Reader, EndObjectAndEndArrayStopEarly) {
  Reader r(R"({"a": 1} [1, 2])");
  ASSERT_TRUE(r.begin_object().has_value());
  ASSERT_TRUE(r.next_key().has_value());
  EXPECT_TRUE(r.end_object().has_value()); // skips the unread value of "a"
  ASSERT_TRUE(r.begin_array().has_value());
  ASSERT_TRUE(r.has_next().value());
  ASSERT_TRUE(r.read_number().has_value());
  auto surplus = r.end_array();
  ASSERT_FALSE(surplus.has_value());
  EXPECT_EQ(surplus.error().to_string(), "trailing characters at line 1 column 14");
}

// has_next fails outside an array, and next_key and end_object fail inside one. The failed calls
// consume nothing, so has_next still finds the element afterwards.
TEST(Reader, ElementsOutsideTheirContainerAreErrors) {
  Reader r("[1]");
  EXPECT_FALSE(r.has_next().has_value());
  ASSERT_TRUE(r.begin_array().has_value());
  EXPECT_FALSE(r.next_key().has_value());
  EXPECT_FALSE(r.end_object().has_value());
  EXPECT_TRUE(r.has_next().value());
}

// read_value builds the whole object, and expect_end then consumes the trailing space. The offset
// therefore equals the 18-byte length of the text, and a further peek reports end of input.
TEST(Reader, ReadValueAndPeek) {
  Reader r(" {\"k\": [null, 2]} ");
  auto kind = r.peek();
  ASSERT_TRUE(kind.has_value());
  EXPECT_EQ(*kind, Kind::Object);
  auto v = r.read_value();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_compact(*v), R"({"k":[null,2]})");
  EXPECT_TRUE(r.expect_end().has_value());
  EXPECT_EQ(r.offset(), 18u);
  auto eof = r.peek();
  ASSERT_FALSE(eof.has_value());
  EXPECT_EQ(eof.error().message, "EOF while parsing a value");
}

} // namespace
} // namespace platform::json
