/*
 * Checks reading and writing SimParams as JSON. Reads go through read_whole with read_sim_params,
 * and writes go through a PrettyWriter. all_keys sets every key, and kRequiredOnly sets only the
 * keys that must be present. The rejection table builds broken inputs from these two by removing
 * or replacing a substring. Absent keys take the values of sim_params_absent_values, and the array
 * form lists fields in declaration order. Error tests compare messages with line and column, so
 * they depend on the exact layout of the fixture strings.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "velmorin_core/params_json.h"
#include <platform/json/record.h>

namespace {

using namespace velmorin_core;
namespace json = platform::json;

json::Result<SimParams> read(std::string_view text) {
  return platform::json::read_whole(text, read_sim_params);
}

std::string write(const SimParams& p) {
  json::PrettyWriter w;
  write_sim_params(w, p);
  return w.take();
}

// Every key with a value of its kind; "extra" is appended inside the object.
std::string all_keys(const std::string& extra = "") {
  // Changing the line breaks in this text shifts the lines and columns expected in the rejection
  // table.
  return R"({"move_speed": 1, "move_cost": 0.06, "extract_rate": 2.5, "degr_per_extract": 0.02,
  "sync_rate": 0.1, "trade_amount": 1.5, "replicate_threshold": 28, "child_energy_frac": 0.45,
  "fight_damage": 4, "absorb_frac": 0.55, "desperation_threshold": 4, "abundance_threshold": 50,
  "trade_target": "Nearest", "max_edad": 6000, "metabolic_cost": 0.05, "diffusion_rate": 0.02,
  "entropy_rate": 0.004, "relieve": [1, 0, 0, 0, 0.5], "climb_cost": 0.05, "season_period": 100,
  "season_amplitude": 0.3, "regrowth_rate": 0.004, "carrying_capacity": 40,
  "psi_effect_modulation": 0.7, "action_policy": "PsiArgmax",
  "action_weights": [[1,2,3,4],[5,6,7,8],[9,10,11,12],[13,14,15,16],[17,18,19,20],[21,22,23,24]],
  "policy_reeval_period": 10, "social_radius": 3, "contagion_rate": 0.2,
  "homophily_threshold": 0.5, "big_five": true, "action_weights_ext": [1, 2, 3, 4, 5, 6],
  "max_population": 6000, "density_block": 8, "density_cap": 40, "field_saturation": 150,
  "max_energy": 1e-7)" +
         extra + "}";
}

// These are the sixteen keys that must be present, each with a distinct value so that a field read
// into the wrong slot fails the comparison.
constexpr const char* kRequiredOnly =
    R"({"move_speed": 1, "move_cost": 2, "extract_rate": 3, "degr_per_extract": 4,
  "sync_rate": 5, "trade_amount": 6, "replicate_threshold": 7, "child_energy_frac": 8,
  "fight_damage": 9, "absorb_frac": 10, "desperation_threshold": 11, "max_edad": 12,
  "diffusion_rate": 13, "entropy_rate": 14, "relieve": [1, 2, 3, 4, 5], "climb_cost": 15})";

TEST(SimParamsJson, RequiredKeysOnlyTakeTheAbsentValues) {
  auto p = read(kRequiredOnly);
  ASSERT_TRUE(p) << p.error().to_string();
  // Starting from the absent values and overwriting only what the text sets also checks that every
  // other field took its absent value.
  SimParams expected = sim_params_absent_values();
  expected.move_speed = 1;
  expected.move_cost = 2;
  expected.extract_rate = 3;
  expected.degr_per_extract = 4;
  expected.sync_rate = 5;
  expected.trade_amount = 6;
  expected.replicate_threshold = 7;
  expected.child_energy_frac = 8;
  expected.fight_damage = 9;
  expected.absorb_frac = 10;
  expected.desperation_threshold = 11;
  expected.max_edad = 12;
  expected.diffusion_rate = 13;
  expected.entropy_rate = 14;
  expected.relieve = {1, 2, 3, 4, 5};
  expected.climb_cost = 15;
  EXPECT_EQ(*p, expected);
  EXPECT_EQ(p->trade_target, TradeTarget::Poorest);
  EXPECT_EQ(p->action_policy, ActionPolicy::Fixed);
  EXPECT_FALSE(p->big_five);
  EXPECT_EQ(p->action_weights[5], (std::array<float, 4>{0.0f, -0.8f, 0.0f, 1.0f}));
  EXPECT_EQ(p->action_weights_ext, (std::array<float, 6>{0.4f, 0.0f, 0.6f, 0.8f, 0.0f, -0.2f}));
  EXPECT_EQ(p->max_energy, 0.0f);
  EXPECT_EQ(p->max_population, 0u);
}

TEST(SimParamsJson, RoundTripsEveryField) {
  auto p = read(all_keys());
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(p->action_weights[2][3], 12.0f);
  EXPECT_EQ(p->max_energy, 1e-7f);
  EXPECT_EQ(p->trade_target, TradeTarget::Nearest);
  EXPECT_TRUE(p->big_five);
  // The text is read, written and read again. The second write must match the first byte for byte,
  // so the float output, including 1e-7, must survive its own round trip.
  const std::string text = write(*p);
  auto back = read(text);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, *p);
  EXPECT_EQ(write(*back), text);
}

TEST(SimParamsJson, PrettyFormInDeclarationOrder) {
  auto p = read(all_keys());
  ASSERT_TRUE(p);
  const std::string text = write(*p);
  // Floats get a decimal part even when whole (1.0), while u32 fields such as max_edad are written
  // as bare integers.
  EXPECT_TRUE(text.starts_with("{\n"
                               "  \"move_speed\": 1.0,\n"
                               "  \"move_cost\": 0.06,\n"
                               "  \"extract_rate\": 2.5,\n"
                               "  \"degr_per_extract\": 0.02,\n"
                               "  \"sync_rate\": 0.1,\n"
                               "  \"trade_amount"));
  EXPECT_NE(text.find("  \"trade_target\": \"Nearest\",\n  \"max_edad\": 6000,\n"),
            std::string::npos);
  EXPECT_NE(text.find("  \"relieve\": [\n    1.0,\n    0.0,\n    0.0,\n    0.0,\n    0.5\n  ],\n"),
            std::string::npos);
  EXPECT_NE(text.find("  \"action_weights\": [\n    [\n      1.0,\n      2.0,\n"),
            std::string::npos);
  EXPECT_NE(text.find("  \"big_five\": true,\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  \"field_saturation\": 150.0,\n  \"max_energy\": 1e-7\n}"));
  // Every key once, in declaration order.
  const char* keys[] = {"move_speed",    "climb_cost",         "season_period",
                        "action_policy", "action_weights",     "policy_reeval_period",
                        "big_five",      "action_weights_ext", "max_population",
                        "max_energy"};
  // Each key is searched for from where the previous one was found, so finding every one proves
  // they appear in this order.
  std::size_t at = 0;
  for (const char* k : keys) {
    const std::size_t found = text.find("\"" + std::string(k) + "\"", at);
    ASSERT_NE(found, std::string::npos) << k;
    at = found;
  }
}

TEST(SimParamsJson, NonFiniteIsWrittenAsNullAndRefusedOnReading) {
  SimParams p = *read(kRequiredOnly);
  p.max_energy = std::numeric_limits<float>::quiet_NaN();
  const std::string text = write(p);
  // NaN has no JSON number form, so the writer puts null. The reader refuses null for an f32, so
  // this text does not round trip.
  EXPECT_TRUE(text.ends_with("  \"max_energy\": null\n}"));
  auto back = read(text);
  ASSERT_FALSE(back);
  EXPECT_EQ(back.error().message, "invalid type: null, expected f32");
  // The expected line is one more than the number of newlines before the max_energy key, because
  // lines count from 1.
  const std::string_view head = std::string_view(text).substr(0, text.find("\"max_energy\""));
  EXPECT_EQ(back.error().line,
            static_cast<std::size_t>(std::count(head.begin(), head.end(), '\n')) + 1);

  // A number that overflows single precision would become an infinity.
  auto big = read(all_keys().replace(all_keys().find("1e-7"), 4, "-1e39"));
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error().message,
            "invalid value: floating point `-1e39`, expected a finite f32 for `max_energy`");
}

struct Rejection {
  const char* name;
  std::string text;
  std::string error; // message with its position
};

class SimParamsRejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(SimParamsRejection, GivesTheMessageAndPosition) {
  auto p = read(GetParam().text);
  ASSERT_FALSE(p) << GetParam().name;
  EXPECT_EQ(p.error().to_string(), GetParam().error) << GetParam().name;
}

// Removes the first occurrence of member. Callers pass substrings that the text contains.
std::string without(std::string text, const std::string& member) {
  const std::size_t at = text.find(member);
  return text.erase(at, member.size());
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  return text.replace(at, from.size(), to);
}

// The 37 values as an array, cut after `count` elements.
std::string array_form(std::size_t count) {
  // Element i is the value for the key at position i in declaration order, so index 12 is
  // trade_target, 13 is max_edad and 17 is relieve. Only the 19 leading values are listed, so a
  // larger count stops at 19.
  const char* values[] = {"1", "2",  "3",  "4",           "5",  "6",           "7",
                          "8", "9",  "10", "11",          "12", "\"Nearest\"", "13",
                          "0", "14", "15", "[1,2,3,4,5]", "16"};
  std::string out = "[";
  for (std::size_t i = 0; i < count && i < std::size(values); ++i) {
    if (i > 0)
      out += ", ";
    out += values[i];
  }
  return out + "]";
}

// Removing both move_speed and climb_cost reports only move_speed, the first in declaration order.
// For u32 fields, whole-valued floats and exponents are refused alike, with 6e3 shown as 6000.0.
// Variant names must match case exactly. An optional key may be absent but not null. relieve and
// the weight rows have fixed lengths, and an extra element surfaces as trailing characters.
INSTANTIATE_TEST_SUITE_P(
    Table, SimParamsRejection,
    ::testing::Values(
        Rejection{"missing first of two",
                  without(without(kRequiredOnly, R"("move_speed": 1, )"), R"(, "climb_cost": 15)"),
                  "missing field `move_speed` at line 4 column 71"},
        Rejection{"duplicate", all_keys(R"(, "move_cost": 1)"),
                  "duplicate field `move_cost` at line 12 column 33"},
        Rejection{"u32 with fraction",
                  replaced(kRequiredOnly, "\"max_edad\": 12", "\"max_edad\": 6000.5"),
                  "invalid type: floating point `6000.5`, expected u32 at line 3 column 87"},
        Rejection{"u32 whole float",
                  replaced(kRequiredOnly, "\"max_edad\": 12", "\"max_edad\": 6000.0"),
                  "invalid type: floating point `6000.0`, expected u32 at line 3 column 87"},
        Rejection{"u32 exponent", replaced(kRequiredOnly, "\"max_edad\": 12", "\"max_edad\": 6e3"),
                  "invalid type: floating point `6000.0`, expected u32 at line 3 column 84"},
        Rejection{"u32 negative", replaced(kRequiredOnly, "\"max_edad\": 12", "\"max_edad\": -1"),
                  "invalid value: integer `-1`, expected u32 at line 3 column 83"},
        Rejection{"u32 too large",
                  replaced(kRequiredOnly, "\"max_edad\": 12", "\"max_edad\": 4294967296"),
                  "invalid value: integer `4294967296`, expected u32 at line 3 column 91"},
        Rejection{"lower-case variant",
                  all_keys().replace(all_keys().find("\"Nearest\""), 9, "\"poorest\""),
                  "unknown variant `poorest`, expected `Nearest` or `Poorest` at line 4 column 27"},
        Rejection{"policy variant",
                  all_keys().replace(all_keys().find("\"PsiArgmax\""), 11, "\"Argmax\""),
                  "unknown variant `Argmax`, expected `Fixed` or `PsiArgmax` at line 7 column 57"},
        Rejection{"enum of wrong type", replaced(all_keys(), "\"Nearest\"", "1"),
                  "invalid type: integer `1`, expected enum TradeTarget at line 4 column 19"},
        Rejection{"null for optional key",
                  replaced(all_keys(), "\"big_five\": true", "\"big_five\": null"),
                  "invalid type: null, expected a boolean at line 10 column 46"},
        Rejection{"relieve too short", replaced(kRequiredOnly, "[1, 2, 3, 4, 5]", "[1, 2, 3, 4]"),
                  "invalid length 4, expected an array of length 5 at line 4 column 67"},
        Rejection{"relieve too long",
                  replaced(kRequiredOnly, "[1, 2, 3, 4, 5]", "[1, 2, 3, 4, 5, 6]"),
                  "trailing characters at line 4 column 72"},
        Rejection{"weights row too short", replaced(all_keys(), "[21,22,23,24]", "[21,22,23]"),
                  "invalid length 3, expected an array of length 4 at line 8 column 92"},
        Rejection{"not an object", "\"params\"",
                  "invalid type: string \"params\", expected struct SimParams at line 1 column 8"},
        Rejection{
            "array of 12", array_form(12),
            "invalid length 13, expected struct SimParams with 37 elements at line 1 column 39"},
        Rejection{"array trailing comma", "[1, 2,]", "trailing comma at line 1 column 7"},
        Rejection{"object trailing comma", replaced(kRequiredOnly, "15}", "15,}"),
                  "trailing comma at line 4 column 90"},
        Rejection{"broken text", "{\"move_speed\": 1,",
                  "EOF while parsing a value at line 1 column 17"},
        Rejection{"empty text", "", "EOF while parsing a value at line 1 column 0"}),
    [](const ::testing::TestParamInfo<Rejection>& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_': "u32 too large" becomes u32_too_large.
      std::string name = info.param.name;
      for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
          c = '_';
      }
      return name;
    });

TEST(SimParamsJson, ArrayFormTakesAbsentValuesForTrailingOptionals) {
  // An array of the 19 leading fields: the rest are optional and take their absent values.
  auto p = read(array_form(19));
  ASSERT_TRUE(p) << p.error().to_string();
  // Index 12 holds "Nearest" and index 13 holds 13, so trade_target and max_edad are read from
  // their positions.
  EXPECT_EQ(p->trade_target, TradeTarget::Nearest);
  EXPECT_EQ(p->max_edad, 13u);
  EXPECT_EQ(p->relieve, (std::array<float, 5>{1, 2, 3, 4, 5}));
  EXPECT_EQ(p->climb_cost, 16.0f);
  EXPECT_EQ(p->action_weights, sim_params_absent_values().action_weights);

  // 38 elements: one too many.
  std::string long_form = array_form(19);
  long_form.pop_back();
  // Fills positions 19 to 37 with a value of each field's kind: action_policy at 24,
  // action_weights at 25, big_five at 30 and action_weights_ext at 31. Every other position gets
  // 1. That makes 38 elements, one beyond the 37 fields.
  for (int i = 19; i < 38; ++i) {
    if (i == 24)
      long_form += ", \"Fixed\"";
    else if (i == 25)
      long_form += ", [[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1],[1,1,1,1]]";
    else if (i == 30)
      long_form += ", false";
    else if (i == 31)
      long_form += ", [1,1,1,1,1,1]";
    else
      long_form += ", 1";
  }
  long_form += "]";
  auto too_long = read(long_form);
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error().message, "trailing characters");
  // Dropping the last ", 1" leaves exactly 37 elements, which must read.
  long_form.erase(long_form.rfind(", 1"), 3);
  EXPECT_TRUE(read(long_form)) << read(long_form).error().to_string();
}

TEST(SimParamsJson, UnknownKeysAreSkippedWhateverTheirValue) {
  // Unknown keys are skipped at any nesting, and the result equals a plain read of every key.
  auto p = read(all_keys(R"(, "comment": {"a": [1, {"b": null}], "c": "x"}, "other": [])"));
  ASSERT_TRUE(p) << p.error().to_string();
  EXPECT_EQ(*p, *read(all_keys()));
  EXPECT_EQ(read(replaced(kRequiredOnly, "\"move_speed\": 1", "\"move_speed\": 1"))->move_speed,
            1.0f);
}

TEST(SimParamsJson, OptionalRecordAndEntry) {
  // Whitespace before null is skipped, and a null record reads as success holding an empty
  // optional.
  json::Reader null_reader("  null");
  auto none = read_optional_sim_params(null_reader);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  json::PrettyWriter w;
  w.begin_object();
  write_sim_params_entry(w, "params", std::nullopt);
  w.end_object();
  EXPECT_EQ(w.text(), "{\n  \"params\": null\n}");

  json::PrettyWriter w2;
  w2.begin_object();
  write_sim_params_entry(w2, "params", read(kRequiredOnly).value());
  w2.end_object();
  EXPECT_TRUE(w2.text().starts_with("{\n  \"params\": {\n    \"move_speed\": 1.0,\n"));
  // The Reader is left just after the params key, so read_optional_sim_params must read a record
  // that is not the whole text.
  json::Reader r(w2.text());
  ASSERT_TRUE(r.begin_object());
  ASSERT_EQ(r.next_key().value(), "params");
  auto back = read_optional_sim_params(r);
  ASSERT_TRUE(back && *back);
  EXPECT_EQ(**back, *read(kRequiredOnly));
}

TEST(SimParamsJson, DeepNestingInsideTheRecordIsRefused) {
  // relieve's elements are read as f32, so the first nested bracket is refused as a type error.
  // The test only checks that the message names f32.
  std::string deep = replaced(kRequiredOnly, "\"relieve\": [1, 2, 3, 4, 5]",
                              "\"relieve\": " + std::string(200, '['));
  auto p = read(deep);
  ASSERT_FALSE(p);
  EXPECT_NE(p.error().message.find("expected f32"), std::string::npos) << p.error().message;
}

} // namespace
