/*
 * Checks the JSON form of concept packs. Packs are written with the pretty writer and read back,
 * each record is read in both its object form and its array form, and optional members and every
 * trigger variant are covered. For each refused input the test checks the exact error text and
 * position. The helpers at the top wrap the library entry points: write renders a whole pack,
 * parse_concept reads one concept as a whole text, and trigger_of reads one trigger. Most tests
 * compare full error strings, so a change to a message or to its line and column breaks them.
 */
#include <string>

#include <gtest/gtest.h>

#include "velmorin_core/concepts_json.h"
#include <platform/json/record.h>

namespace {

using namespace velmorin_core;
namespace json = platform::json;

std::string write(const Conceptos& pack) {
  json::PrettyWriter w;
  write_conceptos(w, pack);
  return w.take();
}

json::Result<Concepto> parse_concept(std::string_view text) {
  return platform::json::read_whole(text, read_concept);
}

// Unlike the other helpers, this calls read_trigger on a bare Reader rather than going through
// read_whole.
json::Result<Trigger> trigger_of(std::string_view text) {
  json::Reader r(text);
  return read_trigger(r);
}

// These three concepts cover the awkward cases between them. One id needs escapes for a quote and
// a newline, and another is not ASCII. forced_action is set to 255, the top of a u8; the
// Rejections case shows 300 refused. A persuasion value is small enough to print in exponent form.
// One concept has no persuasion, and one sets only id, mods and hack, so the rest keep their
// defaults. Each trigger variant appears once.
Conceptos sample_pack() {
  Conceptos pack;
  pack.add(Concepto{
      .id = "iglesia \"mayor\"\n",
      .sprite_id = 1,
      .pos_x = 16,
      .pos_y = 16.5f,
      .radius = 10,
      .mods = {-0.05f, 0.4f, 0.1f, 0},
      .hack =
          BehaviorHack{.trigger = trigger::EnergiaBajo{18.0f}, .forced_action = 2, .duration = 40},
      .persuasion = std::nullopt});
  pack.add(Concepto{.id = "banco",
                    .pos_x = 64,
                    .pos_y = 18,
                    .radius = 9,
                    .mods = {0, -0.05f, 0.25f, -0.15f},
                    .hack = BehaviorHack{.trigger = trigger::Always{}, .forced_action = 255},
                    .persuasion = Persuasion{.target_psi = {0.9f, 0.1f, 0, 1e-8f}, .rate = 0.1f}});
  pack.add(Concepto{.id = "ñandú",
                    .mods = {},
                    .hack = BehaviorHack{.trigger = trigger::EdadSobre{500}, .duration = 7}});
  return pack;
}

TEST(ConceptosJson, RoundTrip) {
  const Conceptos pack = sample_pack();
  const std::string text = write(pack);
  auto back = parse_conceptos(text);
  ASSERT_TRUE(back) << back.error().to_string();
  EXPECT_EQ(*back, pack);
  // An equal pack is not enough: writing it again must give the same bytes, so the writer's float
  // and escape output must stay stable after a read.
  EXPECT_EQ(write(*back), text);
}

TEST(ConceptosJson, PrettyForm) {
  Conceptos pack;
  // items[1] is the banco concept. The expected text fixes the key order and two-space
  // indentation. Whole floats are written with .0 and integers without it, a unit trigger is a
  // bare string, and 1e-8 appears in exponent form.
  pack.add(sample_pack().items[1]);
  EXPECT_EQ(write(pack), R"({
  "items": [
    {
      "id": "banco",
      "sprite_id": 0,
      "pos_x": 64.0,
      "pos_y": 18.0,
      "radius": 9.0,
      "mods": {
        "materia": 0.0,
        "psique": -0.05,
        "poder": 0.25,
        "oro": -0.15
      },
      "hack": {
        "trigger": "Always",
        "forced_action": 255,
        "duration": 0
      },
      "persuasion": {
        "target_psi": [
          0.9,
          0.1,
          0.0,
          1e-8
        ],
        "rate": 0.1
      }
    }
  ]
})");
  // Triggers that carry a value are written as one-key objects, and an absent persuasion is
  // written as an explicit null.
  const std::string hacks = write(sample_pack());
  EXPECT_NE(hacks.find(R"("trigger": {
          "EnergiaBajo": 18.0
        },)"),
            std::string::npos);
  EXPECT_NE(hacks.find(R"("trigger": {
          "EdadSobre": 500
        },)"),
            std::string::npos);
  EXPECT_NE(hacks.find(R"("id": "iglesia \"mayor\"\n",)"), std::string::npos);
  EXPECT_NE(hacks.find("\"persuasion\": null\n"), std::string::npos);
}

TEST(ConceptosJson, EmptyPack) {
  auto pack = parse_conceptos(R"({"items": []})");
  ASSERT_TRUE(pack);
  EXPECT_TRUE(pack->items.empty());
  // An empty items list stays on one line as [].
  EXPECT_EQ(write(*pack), "{\n  \"items\": []\n}");
  json::PrettyWriter w;
  w.begin_object();
  // write_conceptos_entry writes a keyed member into an object that the caller opens and closes,
  // so the pack's body sits one indentation level deeper.
  write_conceptos_entry(w, "conceptos", *pack);
  w.end_object();
  EXPECT_EQ(w.text(), "{\n  \"conceptos\": {\n    \"items\": []\n  }\n}");
}

TEST(ConceptosJson, AbsentAndNullOptionals) {
  const char* minimal = R"({"id": "x", "pos_x": 1, "pos_y": 2, "radius": 3,
    "mods": {"materia": 1, "psique": 2, "poder": 3, "oro": 4}})";
  // Only sprite_id, hack and persuasion are left out here. sprite_id falls back to 0 and the two
  // optionals to empty.
  auto c = parse_concept(minimal);
  ASSERT_TRUE(c) << c.error().to_string();
  EXPECT_EQ(c->sprite_id, 0u);
  EXPECT_FALSE(c->hack);
  EXPECT_FALSE(c->persuasion);
  EXPECT_EQ(c->mods, (LayerMods{1, 2, 3, 4}));
  // Writing null for an optional gives the same concept as leaving it out.
  auto with_nulls = parse_concept(R"({"id": "x", "pos_x": 1, "pos_y": 2, "radius": 3, "hack": null,
    "persuasion": null, "mods": {"materia": 1, "psique": 2, "poder": 3, "oro": 4}})");
  ASSERT_TRUE(with_nulls) << with_nulls.error().to_string();
  EXPECT_EQ(*with_nulls, *c);
  // The array form of a concept and of its records.
  auto arrays = parse_concept(R"(["x", 0, 1, 2, 3, [1, 2, 3, 4]])");
  ASSERT_TRUE(arrays) << arrays.error().to_string();
  EXPECT_EQ(*arrays, *c);
  // In array form the elements go id, sprite_id, pos_x, pos_y, radius, mods, hack, persuasion. The
  // six-element form above leaves both optionals empty. Here hack is [trigger, forced_action,
  // duration] and persuasion is [target_psi, rate].
  auto full =
      parse_concept(R"(["x", 4, 1, 2, 3, [1, 2, 3, 4], ["Always", 3, 9], [[1, 1, 1, 1], 0.5]])");
  ASSERT_TRUE(full) << full.error().to_string();
  EXPECT_EQ(full->hack->duration, 9u);
  EXPECT_EQ(full->persuasion->rate, 0.5f);
}

TEST(ConceptosJson, Triggers) {
  // A unit variant is accepted both as a bare string and as a one-key object with a null value,
  // and whitespace around the tokens is ignored.
  EXPECT_EQ(trigger_of(R"("Always")").value(), Trigger(trigger::Always{}));
  EXPECT_EQ(trigger_of(R"({"Always": null})").value(), Trigger(trigger::Always{}));
  EXPECT_EQ(trigger_of(R"({"EnergiaBajo": 4})").value(), Trigger(trigger::EnergiaBajo{4.0f}));
  EXPECT_EQ(trigger_of(R"( { "EdadSobre" : 500 } )").value(), Trigger(trigger::EdadSobre{500}));

  struct Case {
    const char* text;
    const char* error;
  };
  // Variant names must match case exactly, and EnergiaBajo needs its value. EdadSobre needs a
  // whole u32, so 5.5 fails. A value that overflows f32 is refused rather than read as infinity. A
  // second key in a trigger object is refused.
  const Case cases[] = {
      {R"("EnergiaBajo")",
       "invalid type: unit variant, expected newtype variant at line 1 column 13"},
      {R"("always")",
       "unknown variant `always`, expected one of `Always`, `EnergiaBajo`, `EdadSobre` at line 1 "
       "column 8"},
      {R"({"EdadSobre": 500, "x": 1})", "expected value at line 1 column 17"},
      {R"({"EdadSobre": 5.5})",
       "invalid type: floating point `5.5`, expected u32 at line 1 column 17"},
      {R"({"Always": 1})", "invalid type: integer `1`, expected unit at line 1 column 12"},
      {R"({"Sometimes": null})",
       "unknown variant `Sometimes`, expected one of `Always`, `EnergiaBajo`, `EdadSobre` at "
       "line 1 column 12"},
      {R"({"EnergiaBajo": 1e40})",
       "invalid value: floating point `1e40`, expected a finite f32 for `EnergiaBajo` at line 1 "
       "column 20"},
      {"3", "invalid type: integer `3`, expected enum Trigger at line 1 column 1"},
  };
  for (const Case& c : cases) {
    auto t = trigger_of(c.text);
    ASSERT_FALSE(t) << c.text;
    EXPECT_EQ(t.error().to_string(), c.error) << c.text;
  }
}

TEST(ConceptosJson, Rejections) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  // The array form of the pack holds one element, the items list, so [] is a length error. A mods
  // object needs every key, and null is refused where a record is required. forced_action is
  // bounded to a u8, and a repeated key is refused.
  const Case cases[] = {
      {"missing items", "{}", "missing field `items` at line 1 column 2"},
      {"items not a list", R"({"items": {}})",
       "invalid type: map, expected a sequence at line 1 column 10"},
      {"pack not an object", "[]",
       "invalid length 0, expected struct Conceptos with 1 element at "
       "line 1 column 2"},
      {"concept not a record", R"({"items": [7]})",
       "invalid type: integer `7`, expected struct Concepto at line 1 column 12"},
      {"empty mods", R"({"items": [{"id": "a", "pos_x": 1, "pos_y": 1, "mods": {}}]})",
       "missing field `materia` at line 1 column 57"},
      {"short concept array", R"({"items": [["a", 1, 2, 3]]})",
       "invalid length 4, expected struct Concepto with 8 elements at line 1 column 25"},
      {"short mods", R"({"items": [["a", 1, 2, 3, 4, [1, 2]]]})",
       "invalid length 2, expected struct LayerMods with 4 elements at line 1 column 35"},
      {"short hack", R"({"items": [["a", 1, 2, 3, 4, [1, 2, 3, 4], ["Always"]]]})",
       "invalid length 1, expected struct BehaviorHack with 3 elements at line 1 column 53"},
      {"short persuasion", R"({"items": [["a", 1, 2, 3, 4, [1, 2, 3, 4], null, [[1, 1, 1, 1]]]]})",
       "invalid length 1, expected struct Persuasion with 2 elements at line 1 column 63"},
      {"forced action out of range",
       R"({"items": [["a", 1, 2, 3, 4, [1, 2, 3, 4], ["Always", 300, 1]]]})",
       "invalid value: integer `300`, expected u8 at line 1 column 57"},
      {"hack not a record", R"({"items": [["a", 1, 2, 3, 4, [1, 2, 3, 4], true]]})",
       "invalid type: boolean `true`, expected struct BehaviorHack at line 1 column 47"},
      {"duplicate id", R"({"items": [{"id": "a", "id": "b"}]})",
       "duplicate field `id` at line 1 column 27"},
      {"id not a string", R"({"items": [{"id": 5}]})",
       "invalid type: integer `5`, expected a string at line 1 column 19"},
      {"mods null", R"({"items": [["a", 1, 2, 3, 4, null]]})",
       "invalid type: null, expected struct LayerMods at line 1 column 33"},
      {"trailing text", "{\"items\": []} x", "trailing characters at line 1 column 15"},
      {"second value", "{\"items\": []}{}", "trailing characters at line 1 column 14"},
  };
  for (const Case& c : cases) {
    auto pack = parse_conceptos(c.text);
    ASSERT_FALSE(pack) << c.name;
    EXPECT_EQ(pack.error().to_string(), c.error) << c.name;
  }
}

TEST(ConceptosJson, WholeTextAllowsOnlyTrailingWhitespace) {
  // Whitespace after the value is allowed. Keys the reader does not know are skipped together with
  // whatever nested value they hold.
  EXPECT_TRUE(parse_conceptos("{\"items\": []} \t\r\n"));
  EXPECT_TRUE(
      parse_conceptos(R"({"comment": {"nested": [1, 2, {"deep": null}]}, "items": [], "x": "y"})"));
}

TEST(ConceptosJson, NestingBeyondTheLimitIsAnErrorNotACrash) {
  std::string deep = "{\"items\": ";
  for (int i = 0; i < 100000; ++i)
    deep += "[";
  // The reader enforces a depth limit: 100000 open brackets make the parse fail with an error
  // instead of descending level by level.
  auto pack = parse_conceptos(deep);
  ASSERT_FALSE(pack);

  std::string skipped = "{\"comment\": ";
  for (int i = 0; i < 100000; ++i)
    skipped += "[";
  for (int i = 0; i < 100000; ++i)
    skipped += "]";
  skipped += ", \"items\": []}";
  // Skipping an unknown key's value also counts depth, so a deep but balanced value under an
  // ignored key is still refused. The message is checked exactly.
  auto skipped_pack = parse_conceptos(skipped);
  ASSERT_FALSE(skipped_pack);
  EXPECT_EQ(skipped_pack.error().message, "recursion limit exceeded");
}

} // namespace
