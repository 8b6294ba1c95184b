/*
 * Tests the effects of concepts on a world. Stamps add a concept's field modifiers in a cone
 * around its centre, persuasion pulls agents' psi toward a target, and hacks force an action for a
 * number of ticks. Each test builds a small world with World::make, adds concepts and agents,
 * calls one apply function and checks exact values. The last test checks apply_hacks against a
 * plain loop over agents and concepts, across three rounds and concept counts on both sides of 32.
 */
#include <cmath>
#include <type_traits>
#include <variant>

#include <gtest/gtest.h>

#include "velmorin_physics/conceptos.h"

namespace {

using namespace velmorin_core;
using namespace velmorin_physics::conceptos;

// A stamp with a different modifier per layer and none for degradacion, so each layer shows the
// same falloff at its own scale.
Concepto stamp(float x, float y, float radius) {
  return Concepto{.id = "c",
                  .pos_x = x,
                  .pos_y = y,
                  .radius = radius,
                  .mods = {.materia = 1.0f, .psique = 2.0f, .poder = -1.0f, .oro = 0.5f}};
}

TEST(Stamp, LinearConeAroundTheCentre) {
  World w = World::make(32, 32);
  w.conceptos.add(stamp(16, 16, 10));
  apply_conceptos(w);
  const auto at = [&](std::size_t x, std::size_t y) { return x + y * 32; };
  EXPECT_EQ(w.grid.materia[at(16, 16)], 1.0f);
  EXPECT_EQ(w.grid.psique[at(16, 16)], 2.0f);
  EXPECT_EQ(w.grid.poder[at(16, 16)], -1.0f);
  EXPECT_EQ(w.grid.oro[at(16, 16)], 0.5f);
  EXPECT_EQ(w.grid.materia[at(26, 16)], 0.0f);
  EXPECT_EQ(w.grid.materia[at(6, 16)], 0.0f);
  // Five cells from the centre, at half the radius of 10, the weight is 0.5: materia gets 1 * 0.5
  // and psique 2 * 0.5. This bears out a weight of 1 - distance / radius, reaching 0 at distance
  // 10.
  EXPECT_EQ(w.grid.materia[at(21, 16)], 0.5f);
  EXPECT_EQ(w.grid.psique[at(21, 16)], 1.0f);
  EXPECT_EQ(w.grid.degradacion[at(16, 16)], 0.0f);
  // Stamps accumulate: a second call adds the modifiers again.
  apply_conceptos(w); // a constant source
  EXPECT_EQ(w.grid.materia[at(16, 16)], 2.0f);
}

TEST(Stamp, CornerPointsOfCells) {
  World w = World::make(4, 4);
  w.conceptos.add(stamp(0.5f, 0.5f, 1.0f));
  apply_conceptos(w);
  // Cells 0, 1, 4 and 5, at (0,0), (1,0), (0,1) and (1,1), are each sqrt(0.5) from (0.5, 0.5), so
  // all get 1 - sqrt(0.5). Cell 2 at (2,0) is sqrt(2.5) away, beyond radius 1.
  const float f = 1.0f - std::sqrt(0.5f);
  for (std::size_t k : {0u, 1u, 4u, 5u})
    EXPECT_EQ(w.grid.materia[k], f) << k;
  EXPECT_EQ(w.grid.materia[2], 0.0f);
}

TEST(Stamp, ReachOutsideTheGridOrNoRadius) {
  // The concepts at x = -30 and x = 500 reach no cell, and radii 0 and -3 stamp nothing, so the
  // grid must equal a fresh one.
  for (const Concepto& c :
       {stamp(-30, 5, 10), stamp(5, 5, 0), stamp(5, 5, -3), stamp(500, 5, 10)}) {
    World w = World::make(10, 10);
    w.conceptos.add(c);
    apply_conceptos(w);
    EXPECT_EQ(w.grid, World::make(10, 10).grid) << c.pos_x << " " << c.radius;
  }
}

TEST(Persuasion, PullFallsOffWithDistance) {
  World w = World::make(20, 20);
  w.lemmings.spawn_big5(10, 10, 1, {0, 0, 0, 0}, 0.3f);
  w.lemmings.spawn_big5(12, 10, 1, {0, 0, 0, 0}, 0.3f);
  w.lemmings.spawn_big5(15, 10, 1, {0, 0, 0, 0}, 0.3f);
  w.conceptos.add(Concepto{.id = "p",
                           .pos_x = 10,
                           .pos_y = 10,
                           .radius = 4,
                           .persuasion = Persuasion{.target_psi = {1, 2, 3, 4}, .rate = 0.1f}});
  apply_persuasion(w);
  // Agent 0 sits at the centre and moves by the full rate: 0 + 0.1 * (1 - 0) = 0.1, and 0.4 toward
  // target 4. Agent 2 is 5 away, outside radius 4, and does not move.
  EXPECT_FLOAT_EQ(w.lemmings.psi[0][0], 0.1f);
  EXPECT_FLOAT_EQ(w.lemmings.psi[0][3], 0.4f);
  EXPECT_FLOAT_EQ(w.lemmings.psi[1][0], 0.05f); // half the radius: 5 %
  EXPECT_EQ(w.lemmings.psi[2], (Psi{0, 0, 0, 0}));
  // Persuasion leaves psi5 unchanged.
  EXPECT_EQ(w.lemmings.psi5[0], 0.3f);
  // With rate 0, the whole world must stay equal.
  w.conceptos.items[0].persuasion->rate = 0.0f;
  const World before = w;
  apply_persuasion(w);
  EXPECT_EQ(w, before);
}

// A hacking concept centred at (5, 5).
Concepto hacker(float radius, Trigger trigger, std::uint8_t action, std::uint32_t duration) {
  return Concepto{
      .id = "h",
      .pos_x = 5,
      .pos_y = 5,
      .radius = radius,
      .hack = BehaviorHack{.trigger = trigger, .forced_action = action, .duration = duration}};
}

TEST(Hacks, TriggersAreStrict) {
  struct Case {
    Trigger trigger;
    float energy;
    std::uint32_t age;
    bool fires;
  };
  // Triggers are strict: energy must be below the value and age above it, and equality does not
  // fire. A trigger that does not fire leaves action 0 and timer 0.
  const Case cases[] = {
      {trigger::EnergiaBajo{18.0f}, 17.9f, 0, true},
      {trigger::EnergiaBajo{18.0f}, 18.0f, 0, false},
      {trigger::EdadSobre{500}, 1, 501, true},
      {trigger::EdadSobre{500}, 1, 500, false},
      {trigger::Always{}, 1, 0, true},
  };
  for (const Case& c : cases) {
    World w = World::make(10, 10);
    w.lemmings.spawn_big5(5, 5, c.energy, {}, 0.5f);
    w.lemmings.age[0] = c.age;
    w.conceptos.add(hacker(3, c.trigger, 4, 7));
    apply_hacks(w);
    EXPECT_EQ(w.lemmings.action[0], c.fires ? 4 : 0);
    EXPECT_EQ(w.lemmings.hack_timer[0], c.fires ? 7u : 0u);
  }
}

TEST(Hacks, FirstConceptWinsAndTimersCountDown) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(5, 5, 1, {}, 0.5f);
  w.lemmings.spawn_big5(9, 9, 1, {}, 0.5f);
  w.conceptos.add(hacker(2, trigger::Always{}, 9, 3));
  w.conceptos.add(hacker(8, trigger::Always{}, 2, 5));
  apply_hacks(w);
  EXPECT_EQ(w.lemmings.action[0], 9); // idle code accepted
  EXPECT_EQ(w.lemmings.hack_timer[0], 3u);
  // Agent 1 at (9, 9) is sqrt(32), about 5.66, from the centre: beyond radius 2 but within 8, so
  // only the second concept hacks it.
  EXPECT_EQ(w.lemmings.action[1], 2); // out of reach of the first
  w.conceptos.clear();
  // Each call lowers the timer by one until it reaches 0, and the forced action stays after
  // expiry.
  for (std::uint32_t left : {2u, 1u, 0u}) {
    apply_hacks(w);
    EXPECT_EQ(w.lemmings.hack_timer[0], left);
  }
  EXPECT_EQ(w.lemmings.action[0], 9); // keeps the forced action
}

TEST(Hacks, RehackWhenTheTimerRunsOutAndZeroRadius) {
  World w = World::make(10, 10);
  w.lemmings.spawn_big5(5, 5, 1, {}, 0.5f);
  w.lemmings.spawn_big5(6, 5, 1, {}, 0.5f);
  // Agent 1 at (6, 5) is 1 away, so radius 0 misses it.
  w.conceptos.add(hacker(0, trigger::Always{}, 3, 1)); // reaches only its centre
  apply_hacks(w);
  EXPECT_EQ(w.lemmings.hack_timer[0], 1u);
  EXPECT_EQ(w.lemmings.hack_timer[1], 0u);
  // The timer drops from 1 to 0 before the reach test, so the agent is hacked again within the
  // same call.
  apply_hacks(w); // counts to 0 and fires again in the same call
  EXPECT_EQ(w.lemmings.hack_timer[0], 1u);
  World negative = World::make(10, 10);
  negative.lemmings.spawn_big5(7, 5, 1, {}, 0.5f);
  negative.conceptos.add(hacker(-3, trigger::Always{}, 3, 0));
  // Reach compares squared distance with radius squared, so radius -3 reaches as far as 3, and the
  // agent at (7, 5) is 2 away. Duration 0 applies the action but leaves the timer at 0.
  apply_hacks(negative); // radius squared reaches 3 cells; duration 0 leaves it free
  EXPECT_EQ(negative.lemmings.action[0], 3);
  EXPECT_EQ(negative.lemmings.hack_timer[0], 0u);
}

// The hack rule written plainly, one agent and one concept at a time.
void reference_hacks(World& w) {
  // Every timer counts down first, stopping at 0.
  for (auto& t : w.lemmings.hack_timer)
    t = t != 0 ? t - 1 : 0;
  for (std::size_t j = 0; j < w.lemmings.size(); ++j) {
    // Agents whose timer is still running after the decrement are not re-hacked.
    if (w.lemmings.hack_timer[j] != 0)
      continue;
    for (const Concepto& c : w.conceptos.items) {
      if (!c.hack)
        continue;
      const float dx = w.lemmings.x[j] - c.pos_x;
      const float dy = w.lemmings.y[j] - c.pos_y;
      if (!(dx * dx + dy * dy <= c.radius * c.radius))
        continue;
      const bool fires = std::visit(
          [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, trigger::Always>)
              return true;
            else if constexpr (std::is_same_v<T, trigger::EnergiaBajo>)
              return w.lemmings.energy[j] < t.value;
            else
              return w.lemmings.age[j] > t.value;
          },
          c.hack->trigger);
      if (fires) {
        w.lemmings.action[j] = c.hack->forced_action;
        w.lemmings.hack_timer[j] = c.hack->duration;
        // The first concept that reaches and fires wins; later concepts are not tried.
        break;
      }
    }
  }
}

TEST(Hacks, ManyConceptsMatchThePlainRule) {
  // Up to 32 hacking concepts go through a reach mask, more through the one-by-one test.
  for (std::size_t concepts : {5u, 32u, 40u}) {
    World w = World::make(30, 30);
    // A fixed-seed linear congruential generator with the low 8 bits dropped, so every run builds
    // the same world.
    std::uint32_t s = 99;
    const auto next = [&] {
      s = s * 1664525u + 1013904223u;
      return s >> 8;
    };
    // 403 agents sit on a 0.1 lattice within [0, 29.9], with energies 0 to 49, ages 0 to 99 and
    // timers 0 to 2. Reach, triggers and running timers therefore all vary.
    for (int i = 0; i < 403; ++i) {
      w.lemmings.spawn_big5(static_cast<float>(next() % 300) * 0.1f,
                            static_cast<float>(next() % 300) * 0.1f,
                            static_cast<float>(next() % 50), {}, 0.5f);
      w.lemmings.age.back() = next() % 100;
      w.lemmings.hack_timer.back() = next() % 3;
    }
    // Triggers cycle with the concept index. Radii run from 0 to 7 and durations from 0 to 3.
    for (std::size_t c = 0; c < concepts; ++c) {
      const Trigger triggers[] = {trigger::Always{}, trigger::EnergiaBajo{25.0f},
                                  trigger::EdadSobre{50}};
      w.conceptos.add(hacker(static_cast<float>(next() % 8), triggers[c % 3],
                             static_cast<std::uint8_t>(c % 6), static_cast<std::uint32_t>(c % 4)));
      w.conceptos.items.back().pos_x = static_cast<float>(next() % 30);
      w.conceptos.items.back().pos_y = static_cast<float>(next() % 30);
      // Concepts 3, 10, 17 and so on lose their hack, mixing concepts without a hack into the
      // list.
      if (c % 7 == 3)
        w.conceptos.items.back().hack.reset();
    }
    World expected = w;
    // Three rounds let the timers set in one round count down and expire in later ones.
    for (int round = 0; round < 3; ++round) {
      apply_hacks(w);
      reference_hacks(expected);
      ASSERT_EQ(w.lemmings, expected.lemmings) << concepts << " concepts, round " << round;
    }
  }
}

} // namespace
