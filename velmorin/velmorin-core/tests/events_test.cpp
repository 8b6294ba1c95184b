/*
 * Exercises the four world events and their JSON reading. Each apply_event test builds a fresh
 * World with World::make and applies one Shock, PsiNudge, Spawn or Kill. It then checks grid cells
 * or agent columns directly by index. The second namespace reads events through read_whole with
 * read_event, covering both object and array forms and the exact error text.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "velmorin_core/events.h"
#include "velmorin_core/world.h"

namespace {

using namespace velmorin_core;
using namespace velmorin_core::events;

TEST(Shock, ConeAroundACell) {
  World w = World::make(20, 20);
  apply_event(w, Shock{.layer = LayerId::Oro, .x = 10, .y = 10, .radius = 3, .amount = 10});
  // Cells are stored row by row, so (x, y) is index y * 20 + x on this 20-wide grid.
  const auto at = [&](int x, int y) { return w.grid.oro[static_cast<std::size_t>(y * 20 + x)]; };
  EXPECT_EQ(at(10, 10), 10.0f);
  for (const auto& [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}}) {
    // The weight falls linearly from 1 at the centre to 0 at the radius. Each neighbour sits at
    // distance 1 of radius 3, so it gets 10 × (1 − 1/3) ≈ 6.667.
    EXPECT_FLOAT_EQ(at(x, y), 10.0f * (1.0f - 1.0f / 3.0f));
  }
  EXPECT_EQ(at(13, 10), 0.0f); // distance 3: weight 0
  EXPECT_EQ(at(14, 10), 0.0f);
  // Here the distance is sqrt(8) and sqrt(8)/3 = sqrt(8/9), so the cell gets 10 × (1 − 0.943) ≈
  // 0.57.
  EXPECT_FLOAT_EQ(at(12, 12), 10.0f * (1.0f - std::sqrt(8.0f / 9.0f))); // distance 2.83
  EXPECT_EQ(at(13, 11), 0.0f);
  float total = 0;
  for (const float v : w.grid.materia)
    total += std::fabs(v);
  EXPECT_EQ(total, 0.0f); // only the chosen layer
}

TEST(Shock, ClippedByTheGridAndNotClamped) {
  World w = World::make(5, 5);
  apply_event(w, Shock{.layer = LayerId::Degradacion, .x = 0, .y = 0, .radius = 2, .amount = -4});
  // On the 5-wide grid, index 1 is (1, 0) and index 5 is (0, 1). Both sit at distance 1 of radius
  // 2, so each gets −4 × 0.5 = −2. Index 3 is (3, 0), past the radius. Negative amounts are kept
  // as they are.
  EXPECT_EQ(w.grid.degradacion[0], -4.0f);
  EXPECT_FLOAT_EQ(w.grid.degradacion[1], -2.0f);
  EXPECT_FLOAT_EQ(w.grid.degradacion[5], -2.0f);
  EXPECT_EQ(w.grid.degradacion[3], 0.0f);

  World far = World::make(5, 5);
  // A centre far off the grid touches no cell, and radius 0 leaves even the centre unchanged, so
  // the world still equals a fresh one.
  apply_event(far, Shock{.layer = LayerId::Materia, .x = -20, .y = 2, .radius = 3, .amount = 1});
  apply_event(far, Shock{.layer = LayerId::Materia, .x = 2, .y = 2, .radius = 0, .amount = 1});
  EXPECT_EQ(far, World::make(5, 5));
}

TEST(PsiNudge, LinearFalloffAndBoundary) {
  World w = World::make(10, 10);
  w.lemmings.spawn(5, 5, 1, {0, 0, 0, 0});    // centre: full delta
  w.lemmings.spawn(7, 5, 1, {0, 0, 0, 0});    // half way
  w.lemmings.spawn(9, 5, 1, {0, 0, 0, 0});    // on the edge: weight 0
  w.lemmings.spawn(9.5f, 5, 1, {0, 0, 0, 0}); // outside
  // The weight is 1 − d/4. The agent at distance 2 gets half of each delta component, and the one
  // at distance 4 gets none.
  apply_event(w, PsiNudge{.x = 5, .y = 5, .radius = 4, .delta = {1, -2, 0.5f, 4}});
  EXPECT_EQ(w.lemmings.psi[0], (Psi{1, -2, 0.5f, 4}));
  EXPECT_EQ(w.lemmings.psi[1], (Psi{0.5f, -1, 0.25f, 2}));
  EXPECT_EQ(w.lemmings.psi[2], (Psi{0, 0, 0, 0}));
  EXPECT_EQ(w.lemmings.psi[3], (Psi{0, 0, 0, 0}));
}

TEST(Spawn, OneAgentAtTheCentre) {
  World w = World::make(20, 20);
  apply_event(w, Spawn{.x = 4,
                       .y = 6,
                       .count = 1,
                       .spread = 5,
                       .energy = 30,
                       .psi = {0.1f, 0.2f, 0.3f, 0.4f},
                       .action = 9});
  ASSERT_EQ(w.lemmings.size(), 1u);
  // Even with spread 5, a single agent lands exactly on the centre.
  EXPECT_EQ(w.lemmings.x[0], 4.0f);
  EXPECT_EQ(w.lemmings.y[0], 6.0f);
  EXPECT_EQ(w.lemmings.energy[0], 30.0f);
  EXPECT_EQ(w.lemmings.action[0], 5); // above 5 counts as Degradar
  // psi5 is not given by the event and starts at 0.5, while age and hack_timer start at 0.
  EXPECT_EQ(w.lemmings.psi5[0], 0.5f);
  EXPECT_EQ(w.lemmings.age[0], 0u);
  EXPECT_EQ(w.lemmings.hack_timer[0], 0u);
}

TEST(Spawn, SunflowerDisc) {
  World w = World::make(100, 100);
  apply_event(w, Spawn{.x = 50, .y = 50, .count = 100, .spread = 5, .energy = 1, .action = 2});
  ASSERT_EQ(w.lemmings.size(), 100u);
  float max_r = 0;
  for (std::size_t j = 0; j < 100; ++j) {
    const float dx = w.lemmings.x[j] - 50;
    const float dy = w.lemmings.y[j] - 50;
    const float r = std::sqrt(dx * dx + dy * dy);
    // Agent j sits at radius spread × sqrt((j + 0.5) / count), which spaces agents evenly by area.
    // For j = 0 that is 5 × sqrt(0.005) ≈ 0.354.
    EXPECT_NEAR(r, std::sqrt((j + 0.5f) / 100.0f) * 5.0f, 1e-4f) << j;
    max_r = std::max(max_r, r);
    EXPECT_EQ(w.lemmings.action[j], 2);
  }
  // The outermost agent, j = 99, stays inside the disc at 5 × sqrt(0.995) ≈ 4.987.
  EXPECT_NEAR(max_r, 5.0f * std::sqrt(99.5f / 100.0f), 1e-4f);
  // Consecutive agents turn by the golden angle.
  const float a0 = std::atan2(w.lemmings.y[1] - 50, w.lemmings.x[1] - 50);
  EXPECT_NEAR(a0, 2.3999631f, 1e-5f);
}

TEST(Spawn, ClampedToTheGrid) {
  World w = World::make(240, 240);
  // Positions are clamped to the grid rather than wrapped: x −3 becomes 0, and y 500 becomes 239
  // on a 240-cell side.
  apply_event(w, Spawn{.x = -3, .y = 500, .count = 3, .spread = 0, .energy = 1});
  ASSERT_EQ(w.lemmings.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(w.lemmings.x[i], 0.0f);
    EXPECT_EQ(w.lemmings.y[i], 239.0f);
  }
  // A count of 0 adds no agent.
  apply_event(w, Spawn{.x = 5, .y = 5, .count = 0, .spread = 1, .energy = 1});
  EXPECT_EQ(w.lemmings.size(), 3u);

  // No cell to clamp to: a caller error.
  World empty = World::make(0, 4);
  // A 0-wide grid has no cell to clamp to, so the call must abort with a message containing "no
  // cells".
  EXPECT_DEATH(apply_event(empty, Spawn{.x = 0, .y = 0, .count = 1, .energy = 1}), "no cells");
}

TEST(Kill, DiscInclusiveAndSwapOrder) {
  World w = World::make(20, 20);
  // a at distance 0, b outside, c exactly at the radius, d just beyond it, e outside.
  w.lemmings.spawn(10, 10, 1, {0, 0, 0, 0});
  w.lemmings.spawn(0, 0, 2, {0, 0, 0, 0});
  w.lemmings.spawn(13, 10, 3, {0, 0, 0, 0});
  w.lemmings.spawn(10, 13.001f, 4, {0, 0, 0, 0});
  w.lemmings.spawn(19, 19, 5, {0, 0, 0, 0});
  // Removal is inclusive: c at exactly distance 3 goes, while d at 3.001 stays.
  apply_event(w, Kill{.x = 10, .y = 10, .radius = 3});
  // Removing 2 then 0: e moves into 2, then d... : [a b c d e] -> [a b e d] -> [d b e]
  EXPECT_EQ(w.lemmings.energy, (std::vector<float>{4, 2, 5}));

  apply_event(w, Kill{.x = 10, .y = 10, .radius = 100});
  EXPECT_TRUE(w.lemmings.empty());
}

} // namespace

#include "velmorin_core/events_json.h"
#include <platform/json/record.h>

namespace {

using namespace velmorin_core::events;
namespace json = platform::json;

json::Result<Event> read_event_text(std::string_view text) {
  return platform::json::read_whole(text, read_event);
}

TEST(EventJson, EveryKind) {
  const auto shock = read_event_text(
      R"({"kind": {"Shock": {"layer": "Oro", "x": 1, "y": 2, "radius": 3, "amount": -4}}})");
  ASSERT_TRUE(shock) << shock.error().to_string();
  EXPECT_EQ(shock->kind,
            EventKind(Shock{.layer = LayerId::Oro, .x = 1, .y = 2, .radius = 3, .amount = -4}));
  // A variant's payload may be an array instead of an object, with elements in field order x, y,
  // radius, delta.
  const auto nudge = read_event_text(R"({"kind": {"PsiNudge": [5, 6, 7, [0.1, 0, 0, -0.1]]}})");
  ASSERT_TRUE(nudge) << nudge.error().to_string();
  EXPECT_EQ(nudge->kind,
            EventKind(PsiNudge{.x = 5, .y = 6, .radius = 7, .delta = {0.1f, 0, 0, -0.1f}}));
  // Keys the reader does not know, such as note, are ignored.
  const auto spawn = read_event_text(R"({"kind": {"Spawn": {"x": 1, "y": 1, "count": 10,
    "spread": 2, "energy": 40, "psi": [0.5, 0.5, 0.5, 0.5], "action": 4}}, "note": "x"})");
  ASSERT_TRUE(spawn) << spawn.error().to_string();
  EXPECT_EQ(std::get<Spawn>(spawn->kind).count, 10u);
  EXPECT_EQ(std::get<Spawn>(spawn->kind).action, 4);
  // The Event itself may also be an array holding just its kind.
  const auto kill = read_event_text(R"([{"Kill": {"x": 1, "y": 2, "radius": 3}}])");
  ASSERT_TRUE(kill) << kill.error().to_string();
  EXPECT_EQ(kill->kind, EventKind(Kill{.x = 1, .y = 2, .radius = 3}));
}

TEST(EventJson, Rejections) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Kill needs its three fields, so the bare name is refused. The Shock layer must be one of the
  // five LayerId names as a string, and an integer is refused there.
  const Case cases[] = {
      {R"({"kind": "Kill"})", "invalid type: unit variant, expected struct variant at line 1 "
                              "column 15"},
      {R"({"kind": {"Flood": {}}})", "unknown variant `Flood`, expected one of `Shock`, "
                                     "`PsiNudge`, `Spawn`, `Kill` at line 1 column 17"},
      {R"({"kind": {"Kill": [1, 2]}})", "invalid length 2, expected struct variant "
                                        "EventKind::Kill with 3 elements at line 1 column 24"},
      {R"({"kind": {"Kill": 5}})", "invalid type: integer `5`, expected struct variant "
                                   "EventKind::Kill at line 1 column 19"},
      {R"({"kind": {"Shock": ["Lava", 1, 2, 3, 4]}})",
       "unknown variant `Lava`, expected one of `Materia`, `Psique`, `Poder`, `Oro`, "
       "`Degradacion` at line 1 column 26"},
      {R"({"kind": {"Shock": [1, 1, 2, 3, 4]}})",
       "invalid type: integer `1`, expected enum LayerId at line 1 column 21"},
      {R"({"kind": 3})", "invalid type: integer `3`, expected enum EventKind at line 1 column 10"},
      {R"({})", "missing field `kind` at line 1 column 2"},
      {R"(true)", "invalid type: boolean `true`, expected struct Event at line 1 column 4"},
  };
  for (const Case& c : cases) {
    auto e = read_event_text(c.text);
    ASSERT_FALSE(e) << c.text;
    EXPECT_EQ(e.error().to_string(), c.error) << c.text;
  }
}

} // namespace
