/*
 * Checks the JSON forms of the input types: round trips through to_value and from_value, the exact
 * written shape of a few values, and the error messages for values of the wrong shape.
 */
#include <tavok_entrada/serde.h>

#include <gtest/gtest.h>

namespace tavok_entrada::serde {
namespace {

Value parse(std::string_view text) {
  // Dereferences the parse result without checking it, so every test text must be valid JSON.
  return *platform::json::parse(text);
}

// Asserts that the read succeeds, printing its error otherwise, then compares the result with the
// original through operator==.
template <typename T> void round_trip(const T& v) {
  auto round_tripped = from_value<T>(to_value(v));
  ASSERT_TRUE(round_tripped) << round_tripped.error();
  EXPECT_EQ(*round_tripped, v);
}

TEST(Serde, RoundTrips) {
  round_trip(KeyEvent{NamedKey::PageUp, std::nullopt, {.ctrl = true}, KeyState::Released, true});
  // Non-ASCII text as both the character key and the text checks that strings pass through
  // unchanged.
  round_trip(KeyEvent{std::string("ñ"), std::string("ñ"), {.shift = true}, KeyState::Pressed});
  round_trip(KeyEvent{Unidentified{}, std::nullopt, {}, KeyState::Pressed, false});
  // Covers both unit forms, a newtype, and Preedit with and without a cursor; the last case
  // exercises the null cursor path.
  for (ImeEvent e : {ImeEvent{ImeEnabled{}}, ImeEvent{ImeDisabled{}}, ImeEvent{ImeCommit{"á"}},
                     ImeEvent{ImePreedit{"ka", std::pair<std::size_t, std::size_t>{0, 2}}},
                     ImeEvent{ImePreedit{"", std::nullopt}}})
    round_trip(e);
  round_trip(PoliticaRueda{SentidoRueda::Natural, SentidoRueda::Clasico});
  round_trip(WheelDelta{0.5f, -2.0f, FuenteRueda::Touchpad});
}

TEST(Serde, NamedForms) {
  EXPECT_EQ(to_value(Key{NamedKey::Enter}), parse(R"({"Named":"Enter"})"));
  EXPECT_EQ(to_value(Key{Unidentified{}}), parse(R"("Unidentified")"));
  EXPECT_EQ(to_value(Modifiers{.meta = true}),
            parse(R"({"shift":false,"ctrl":false,"alt":false,"meta":true})"));
}

TEST(Serde, WrongShapesNameTheType) {
  struct Case {
    const char* text;
    std::string error;
  };
  const Case cases[] = {
      {"1", "invalid type: integer `1`, expected enum Key"},
      {R"({"Named":"Intro"})", "unknown variant `Intro`, expected one of `Enter`, `Escape`"},
      {R"({"Nombrada":"Enter"})",
       "unknown variant `Nombrada`, expected one of `Named`, `Character`, `Unidentified`"},
  };
  for (const auto& c : cases) {
    auto r = from_value<Key>(parse(c.text));
    ASSERT_FALSE(r) << c.text;
    // Compares only a prefix, because unknown-variant messages go on to list every accepted name.
    EXPECT_EQ(r.error().rfind(c.error, 0), 0u) << r.error();
  }
  EXPECT_EQ(from_value<Modifiers>(parse("[]")).error(),
            "invalid type: sequence, expected struct Modifiers");
  EXPECT_EQ(from_value<Modifiers>(parse(R"({"shift":true})")).error(), "missing field `ctrl`");
  EXPECT_EQ(from_value<KeyEvent>(parse("null")).error(),
            "invalid type: null, expected struct KeyEvent");
  // A Preedit payload that is a string rather than an object is described as that string.
  EXPECT_EQ(from_value<ImeEvent>(parse(R"({"Preedit":"x"})")).error(),
            "invalid type: string \"x\", expected struct variant ImeEvent::Preedit");
  EXPECT_EQ(from_value<SentidoRueda>(parse("true")).error(),
            "invalid type: boolean `true`, expected enum SentidoRueda");
  EXPECT_EQ(from_value<PoliticaRueda>(parse("1.5")).error(),
            "invalid type: floating point `1.5`, expected struct PoliticaRueda");
  // With only two names the message reads "`Pressed` or `Released`" instead of "one of".
  EXPECT_EQ(from_value<KeyState>(parse(R"("Pulsada")")).error(),
            "unknown variant `Pulsada`, expected `Pressed` or `Released`");
}

} // namespace
} // namespace tavok_entrada::serde
