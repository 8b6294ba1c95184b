/*
 * Checks the JSON writing side: shortest round-trip number text for f32 and f64, string quoting in
 * a standard and a debug style, the indented and compact writers over both streamed calls and
 * parsed trees, and record mappings that bind struct members to typed fields. The float tests pin
 * where plain notation switches to exponent notation and check that non-finite values become null.
 * The round-trip tests write text, read it back through Reader or parse, and compare the result
 * with the input.
 */
#include "platform/json/json.h"
#include "platform/json/record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace platform::json {
namespace {

TEST(FormatF32, ShortestFormAndLayout) {
  // Plain decimal is kept from 1e-6 up to 1e12 for f32, while 1e-7 and 1e13 switch to exponent
  // form. Integral values keep a trailing ".0", and NaN and both infinities are written as null.
  const std::pair<float, const char*> cases[] = {
      {0.1f, "0.1"},
      {150.0f, "150.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-2.5f, "-2.5"},
      {0.3f, "0.3"},
      {1e-5f, "0.00001"},
      {1e-6f, "0.000001"},
      {1.2345678e-6f, "0.0000012345678"},
      {1e-7f, "1e-7"},
      {1.5e-7f, "1.5e-7"},
      {16777216.0f, "16777216.0"},
      {1.2345679e8f, "123456790.0"},
      {1e12f, "1000000000000.0"},
      {1e13f, "1e13"},
      {9.999999e12f, "9999999000000.0"},
      {1e16f, "1e16"},
      {3.4028235e38f, "3.4028235e38"},
      {-3.4028235e38f, "-3.4028235e38"},
      {1.1754944e-38f, "1.1754944e-38"},
      {1e-45f, "1e-45"},
      {std::numeric_limits<float>::quiet_NaN(), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const auto& [v, text] : cases)
    EXPECT_EQ(format_f32(v), text) << text;
}

TEST(FormatF64, ShortestFormAndLayout) {
  // The f64 thresholds differ from f32: 1e-6 is already exponent form while 1e15 is still plain.
  // 0.30000000000000004 keeps every digit because fewer would read back as a different double.
  const std::pair<double, const char*> cases[] = {
      {0.1, "0.1"},       {0.30000000000000004, "0.30000000000000004"},
      {6000.0, "6000.0"}, {1e-5, "0.00001"},
      {1e-6, "1e-6"},     {1e15, "1000000000000000.0"},
      {1e16, "1e16"},     {1.2345678901234567e31, "1.2345678901234567e31"},
      {5e-324, "5e-324"}, {1.7976931348623157e308, "1.7976931348623157e308"},
      {-0.0, "-0.0"},     {std::nan(""), "null"},
  };
  for (const auto& [v, text] : cases)
    EXPECT_EQ(format_f64(v), text) << text;
}

TEST(FormatF32, ReadsBackToTheSameFloat) {
  // Every written single-precision value reads back bit for bit.
  std::uint32_t bits = 0x00000001;
  // Each step multiplies and adds in 32-bit unsigned arithmetic, wrapping modulo 2^32. Patterns
  // that decode to NaN or infinity are skipped, since those format as null and cannot read back as
  // a float.
  for (int i = 0; i < 20000; ++i, bits = bits * 2654435761u + 12345u) {
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v))
      continue;
    const std::string text = format_f32(v);
    Reader r(text);
    auto back = r.read_f32();
    ASSERT_TRUE(back.has_value()) << text;
    // Bytes are compared rather than values, so -0.0 read back as 0.0 counts as a mismatch.
    EXPECT_EQ(std::memcmp(&*back, &v, sizeof v), 0) << text;
  }
}

TEST(Quote, Escapes) {
  EXPECT_EQ(quote("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(quote("\n\r\t\b\f"), R"("\n\r\t\b\f")");
  EXPECT_EQ(quote(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\"");
  EXPECT_EQ(quote(std::string(1, '\0')), R"("\u0000")");
  // A slash and multi-byte UTF-8 are left as they are.
  EXPECT_EQ(quote("/ \xc3\xa9"), "\"/ \xc3\xa9\"");
}

TEST(Quote, DebugFormForMessages) {
  struct Case {
    std::string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"a\"b\\c\n\r\t", R"("a\"b\\c\n\r\t")"},
      {std::string("\0\x01\x1f\x7f", 4), R"("\0\u{1}\u{1f}\u{7f}")"},
      {"\b\f", R"("\u{8}\u{c}")"},
      // C1 controls and the line and paragraph separators are escaped; other characters stay.
      {"\xc2\x85 \xc2\xa0 \xe2\x80\xa8\xe2\x80\xa9 \xc3\xa9",
       "\"\\u{85} \xc2\xa0 \\u{2028}\\u{2029} \xc3\xa9\""},
      // A broken sequence is written byte by byte, as far as it could have been valid.
      {"x\xe9y", R"("x\xE9y")"},
      {"\xe2\x82z", R"("\xE2\x82z")"},
      {"\xed\xa0\x80", R"("\xED\xA0\x80")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quote(c.text, QuoteStyle::Debug), c.quoted) << c.quoted;
}

TEST(PrettyWriter, Layout) {
  PrettyWriter w;
  // Each value inside an object needs a preceding key call. Nested containers indent two more
  // spaces per level, and an empty array or object closes on the same line.
  w.begin_object();
  w.key("id");
  w.string("iglesia");
  w.key("radius");
  w.f32(150.0f);
  w.key("weights");
  w.begin_array();
  w.begin_array();
  w.f32(0.1f);
  w.f32(-0.5f);
  w.end_array();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.key("empty");
  w.begin_object();
  w.end_object();
  w.key("hack");
  w.null();
  w.key("n");
  // u64 and i64 print without a fractional part, unlike f32.
  w.u64(300);
  w.key("m");
  w.i64(-7);
  w.key("flag");
  w.boolean(false);
  w.key("nan");
  w.f32(std::numeric_limits<float>::quiet_NaN());
  w.end_object();
  EXPECT_EQ(w.text(), R"({
  "id": "iglesia",
  "radius": 150.0,
  "weights": [
    [
      0.1,
      -0.5
    ],
    []
  ],
  "empty": {},
  "hack": null,
  "n": 300,
  "m": -7,
  "flag": false,
  "nan": null
})");
}

TEST(PrettyWriter, EmptyAndScalarDocuments) {
  // A scalar or empty document is the whole output, with no trailing newline.
  EXPECT_EQ(to_pretty(Value(Array{})), "[]");
  EXPECT_EQ(to_pretty(Value(Object{})), "{}");
  EXPECT_EQ(to_pretty(Value(2.0)), "2.0");
  EXPECT_EQ(to_pretty(Value("x")), "\"x\"");
}

TEST(PrettyWriter, TreesInStoredOrAscendingByteOrder) {
  auto v = parse(R"({"b": 1, "a": {"z": [1.5, -2, true], "B": null}, "\u00e9": "", "Z": 0})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_pretty(*v), R"({
  "b": 1,
  "a": {
    "z": [
      1.5,
      -2,
      true
    ],
    "B": null
  },
  "é": "",
  "Z": 0
})");
  // Bytes, not letters: upper case first, non-ASCII after everything ASCII.
  EXPECT_EQ(to_pretty(*v, PrettyWriter::KeyOrder::Ascending), R"({
  "Z": 0,
  "a": {
    "B": null,
    "z": [
      1.5,
      -2,
      true
    ]
  },
  "b": 1,
  "é": ""
})");
  // Compact output keeps the stored order and drops all whitespace.
  EXPECT_EQ(to_compact(*v), R"({"b":1,"a":{"z":[1.5,-2,true],"B":null},"é":"","Z":0})");
}

TEST(PrettyWriter, TreeRoundTrip) {
  // The text is already in pretty form, so writing must reproduce it exactly: 1 and 1.0 stay
  // distinct, the largest u64 keeps every digit, and 1e-7 keeps exponent form.
  const std::string text = R"({
  "a": [
    1,
    -1,
    1.0,
    0.1,
    1e-7,
    18446744073709551615,
    "s\n\"q\""
  ],
  "o": {
    "x": null,
    "y": false
  }
})";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_pretty(*v), text);
  auto again = parse(to_compact(*v));
  ASSERT_TRUE(again.has_value());
  // The compact text must parse to a tree equal to the first one.
  EXPECT_EQ(*again, *v);
}

struct Probe {
  std::string name;
  std::array<float, 2> at{};
  std::optional<std::uint32_t> count;
  friend bool operator==(const Probe&, const Probe&) = default;
};

// count has Optional presence and is Nullable, so an empty count can appear as null; the other two
// fields map directly.
constexpr auto kProbe =
    record<Probe>("Probe", {field<&Probe::name, String>("name"), field<&Probe::at, F32Array>("at"),
                            field<&Probe::count, Nullable<U32>>("count", Presence::Optional)});

TEST(RecordMapper, WritesEveryFieldInOrderAndReadsItBack) {
  for (const Probe& p : {Probe{"a", {0.1f, 2.0f}, 7u}, Probe{"b", {}, std::nullopt}}) {
    PrettyWriter w;
    write_record(w, kProbe, p);
    Reader r(w.text());
    // read_record fills fields onto the given default value and returns a result whose error
    // offers to_string.
    auto back = read_record(r, kProbe, Probe{});
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_EQ(*back, p) << w.text();
  }
  PrettyWriter w;
  // An empty count is written as an explicit null, not omitted.
  write_record(w, kProbe, Probe{"a", {0.1f, 2.0f}, std::nullopt});
  EXPECT_EQ(w.text(),
            "{\n  \"name\": \"a\",\n  \"at\": [\n    0.1,\n    2.0\n  ],\n  \"count\": null\n}");
}

struct Spot {
  float x = 0, y = 0;
  friend bool operator==(const Spot&, const Spot&) = default;
};
struct Mark {
  char32_t ch = 0;
  Spot at;
  friend bool operator==(const Mark&, const Mark&) = default;
};

// Char maps a char32_t to a one-character JSON string, and F32Tuple maps Spot's x and y to a
// two-element array.
constexpr auto kMark = record<Mark>(
    "Mark", {field<&Mark::ch, Char>("ch"), field<&Mark::at, F32Tuple<&Spot::x, &Spot::y>>("at")});

TEST(RecordMapper, CharactersAndFloatTuples) {
  PrettyWriter w;
  write_record(w, kMark, Mark{U'\U0001F30E', {1.5f, -2}});
  EXPECT_EQ(w.text(), "{\n  \"ch\": \"\U0001F30E\",\n  \"at\": [\n    1.5,\n    -2.0\n  ]\n}");
  Reader back(w.text());
  EXPECT_EQ(read_record(back, kMark, Mark{}).value(), (Mark{U'\U0001F30E', {1.5f, -2}}));

  // Each rejected input is paired with a substring of its error message. A string must hold
  // exactly one character and the tuple exactly two numbers; 1e39 exceeds the f32 range, so the
  // message names the field.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"ch": "ab", "at": [0, 0]})", "invalid value: string \"ab\", expected a character"},
      {R"({"ch": "", "at": [0, 0]})", "invalid value: string \"\", expected a character"},
      {R"({"ch": 7, "at": [0, 0]})", "expected a character"},
      {R"({"ch": "a", "at": [0]})", "invalid length 1, expected an array of length 2"},
      {R"({"ch": "a", "at": [0, 1e39]})", "expected a finite f32 for `at`"},
  };
  for (const auto& [text, want] : bad) {
    Reader r(text);
    auto got = read_record(r, kMark, Mark{});
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().message.find(want), std::string::npos) << got.error().message;
  }
}

} // namespace
} // namespace platform::json
