/*
 * Tests that render plans, plan configs, viewports and render modes come back equal after being
 * written as pretty-printed JSON and read again, that each reader rejects wrongly shaped text with
 * a message naming what it expected, and that to_utf8 encodes code points. read_text and
 * write_text pair each write_* function with its matching read_* function. Every round trip is
 * then checked with the type's operator==.
 */
#include <gtest/gtest.h>

#include <string>

#include "plan_fixture.h"
#include "velmorin_render_plan/builder.h"
#include "velmorin_render_plan/plan_json.h"

namespace plan_test {
namespace {

// Runs `read` on a Reader over the whole text. When the read succeeds, expect_end must succeed
// too, so content after a valid value turns the result into that end error. A failed read is
// returned unchanged.
template <class T, class Read> json::Result<T> read_text(const std::string& text, Read read) {
  json::Reader r(text);
  auto v = read(r);
  if (v) {
    if (auto end = r.expect_end(); !end)
      return std::unexpected(end.error());
  }
  return v;
}

// Runs the writer into a fresh PrettyWriter and returns the text it collected.
template <class T, class Write> std::string write_text(const T& value, Write write) {
  json::PrettyWriter w;
  write(w, value);
  return w.take();
}

TEST(PlanJson, PlansAndConfigsReadBackUnchanged) {
  World w = flat_world(6, 6);
  // All 36 cells of the 6 x 6 grid get materia 12.
  w.grid.materia.assign(36, 12);
  // Ten concepts with ids 0 to 9 placed at (id % 6, id / 2), e.g. id 7 at (1, 3).
  for (std::uint32_t id = 0; id <= 9; ++id)
    w.conceptos.add(concept_at(float(id % 6), float(id / 2), id));
  w.lemmings.spawn(2.5f, 3.5f, 10, {});
  PlanConfig cfg;
  cfg.texture = true;
  cfg.terrace_levels = 2;
  cfg.mode = render_mode::Heatmap{RenderLayer::Oro};
  RenderPlan plan = build_plan(w, app_projector(), kMateriaHeight, cfg);
  // A glyph added by hand, with a code point above U+FFFF, so the round trip must carry a
  // four-byte UTF-8 character.
  plan.glyphs.push_back({U'\U0001F30E', 1, 2, 3, {0.1f, 0.2f, 0.3f, 0.4f}, 5});
  // The round trip is meant to cover sprites, so the test stops here if the built plan has none.
  ASSERT_FALSE(plan.sprites.empty());

  const auto back = read_text<RenderPlan>(write_text(plan, write_render_plan), read_render_plan);
  ASSERT_TRUE(back.has_value()) << back.error().to_string();
  EXPECT_EQ(*back, plan);

  // Composite, Tribes and the Heatmap set above, so each of the three mode shapes is written and
  // read inside a config.
  for (const RenderMode& mode :
       {RenderMode{render_mode::Composite{}}, RenderMode{render_mode::Tribes{}}, cfg.mode}) {
    cfg.mode = mode;
    const auto c = read_text<PlanConfig>(write_text(cfg, write_plan_config), read_plan_config);
    ASSERT_TRUE(c.has_value()) << c.error().to_string();
    EXPECT_EQ(*c, cfg);
  }
  const Viewport v{-1, -2.5f, 3, 4};
  EXPECT_EQ(read_text<Viewport>(write_text(v, write_viewport), read_viewport).value(), v);
  // The exact pretty text: a one-key object from the variant name to its layer, indented by two
  // spaces.
  EXPECT_EQ(write_text(RenderMode{render_mode::Heatmap{RenderLayer::Psique}}, write_render_mode),
            "{\n  \"Heatmap\": \"Psique\"\n}");
}

// Each case gives one reader a text of the wrong shape and checks that the error message contains
// the wanted phrase.
TEST(PlanJson, WrongShapesNameWhatWasExpected) {
  struct Case {
    const char* name;
    std::string text;
    // A plain function pointer; the READER lambdas capture nothing and convert to it through the
    // unary +.
    json::Result<bool> (*read)(const std::string&);
    std::string want;
  };
  // Each reader, run on a whole text, with its value dropped.
#define READER(fn, T)                                                                              \
  +[](const std::string& t) -> json::Result<bool> {                                                \
    auto v = read_text<T>(t, fn);                                                                  \
    if (!v)                                                                                        \
      return std::unexpected(v.error());                                                           \
    return true;                                                                                   \
  }
  // Most struct readers given a non-object report "expected struct"; PlanConfig given an empty
  // array reports "invalid length 0" instead. The later cases cover variant bodies of the wrong
  // type, unknown variant names, a two-character glyph, a missing field and a polygon with three
  // points.
  const Case cases[] = {
      {"quad", "5", READER(read_quad, Quad), "expected struct Quad"},
      {"polygon", "\"x\"", READER(read_polygon, Polygon), "expected struct Polygon"},
      {"glyph", "true", READER(read_glyph, Glyph), "expected struct Glyph"},
      {"plan", "1.5", READER(read_render_plan, RenderPlan), "expected struct RenderPlan"},
      {"palette", "null", READER(read_palette, Palette), "expected struct Palette"},
      {"config", "[]", READER(read_plan_config, PlanConfig), "invalid length 0"},
      {"viewport", "2", READER(read_viewport, Viewport), "expected struct Viewport"},
      {"sprite", "[]", READER(read_sprite_prim, SpritePrim), "expected enum SpritePrim"},
      {"mode", "7", READER(read_render_mode, RenderMode), "expected enum RenderMode"},
      {"layer", "7", READER(read_render_layer, RenderLayer), "expected enum RenderLayer"},
      {"fill body", "{\"Fill\": 1}", READER(read_sprite_prim, SpritePrim),
       "expected struct variant SpritePrim::Fill"},
      {"stroke body", "{\"Stroke\": 1}", READER(read_sprite_prim, SpritePrim),
       "expected struct variant SpritePrim::Stroke"},
      {"disc body", "{\"Disc\": \"d\"}", READER(read_sprite_prim, SpritePrim),
       "expected struct variant SpritePrim::Disc"},
      {"unknown variant", "{\"Circle\": {}}", READER(read_sprite_prim, SpritePrim),
       "unknown variant `Circle`"},
      {"unknown layer", "\"Agua\"", READER(read_render_layer, RenderLayer),
       "unknown variant `Agua`"},
      {"two characters",
       "{\"ch\": \"ab\", \"x\": 0, \"y\": 0, \"size\": 1, \"rgba\": [0, 0, 0, 1], "
       "\"depth\": 0}",
       READER(read_glyph, Glyph), "expected a character"},
      {"missing field", "{\"rgba\": [0, 0, 0, 1], \"x\": 0}", READER(read_quad, Quad),
       "missing field `y`"},
      {"three corners",
       "{\"points\": [[0, 0], [1, 0], [1, 1]], \"rgba\": [0, 0, 0, 1], \"depth\": 0}",
       READER(read_polygon, Polygon), "invalid length 3"},
  };
#undef READER
  // The wanted text is matched as a substring of the message, not compared whole.
  for (const Case& c : cases) {
    const auto got = c.read(c.text);
    // The assertion stops the test at the first reader that accepts its text.
    ASSERT_FALSE(got.has_value()) << c.name;
    EXPECT_NE(got.error().message.find(c.want), std::string::npos)
        << c.name << ": " << got.error().message;
  }
}

} // namespace
} // namespace plan_test

namespace plan_test {
namespace {

// One case per UTF-8 length: ASCII takes one byte, é takes two, € takes three and U+1F30E takes
// four.
TEST(ToUtf8, OneToFourBytes) {
  EXPECT_EQ(to_utf8(U'?'), "?");
  EXPECT_EQ(to_utf8(U'é'), "\xC3\xA9");
  EXPECT_EQ(to_utf8(U'€'), "\xE2\x82\xAC");
  EXPECT_EQ(to_utf8(U'\U0001F30E'), "\xF0\x9F\x8C\x8E");
}

} // namespace
} // namespace plan_test
