/*
 * Builds the fixture's start-up parameters, its eight-concept pack and the seeded world, and
 * hashes a world into one number for comparison. `startup_world` passes `default_conceptos` to
 * `worldgen::seed` with the header's seed, size and agent count. `world_checksum` feeds the
 * dimensions, the tick, the five grid layers and eight agent columns to FNV-1a in a fixed order,
 * so reordering or adding an input changes every checksum.
 */
#include "velmorin_fixture/startup_world.h"

#include <string>
#include <utility>
#include <vector>

#include "velmorin_core/fnv1a.h"
#include "velmorin_core/worldgen.h"

namespace velmorin_fixture {

// Designated initialisers must follow SimParams' declaration order, and any member not named here
// keeps its default initialiser.
velmorin_core::SimParams startup_params() {
  using velmorin_core::ActionPolicy;
  using velmorin_core::TradeTarget;
  return velmorin_core::SimParams{
      .move_speed = 1.0f,
      .move_cost = 0.06f,
      .extract_rate = 2.5f,
      .degr_per_extract = 0.02f,
      .sync_rate = 0.1f,
      .trade_amount = 1.5f,
      .replicate_threshold = 28.0f,
      .child_energy_frac = 0.45f,
      .fight_damage = 4.0f,
      .absorb_frac = 0.55f,
      .desperation_threshold = 4.0f,
      .abundance_threshold = 50.0f,
      .trade_target = TradeTarget::Poorest,
      .max_edad = 6000,
      .metabolic_cost = 0.05f,
      .diffusion_rate = 0.02f,
      .entropy_rate = 0.004f,
      .relieve = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      .climb_cost = 0.05f,
      .season_period = 0,
      .season_amplitude = 0.0f,
      .regrowth_rate = 0.004f,
      .carrying_capacity = 40.0f,
      .psi_effect_modulation = 0.0f,
      .action_policy = ActionPolicy::Fixed,
      .action_weights = velmorin_core::kDefaultActionWeights,
      .policy_reeval_period = 0,
      .social_radius = 0.0f,
      .contagion_rate = 0.0f,
      .homophily_threshold = 0.0f,
      .big_five = false,
      .action_weights_ext = velmorin_core::kDefaultActionWeightsExt,
      .max_population = 6000,
      .density_block = 0,
      .density_cap = 0,
      .field_saturation = 150.0f,
      .max_energy = 150.0f,
  };
}

velmorin_core::Conceptos default_conceptos() {
  using namespace velmorin_core;
  // Every concept built here carries a behaviour hack and no persuasion, so `apply_persuasion`
  // passes over all of this pack.
  const auto concept_of = [](std::string id, std::uint32_t sprite, float x, float y, float radius,
                             LayerMods mods, Trigger trigger, std::uint8_t action,
                             std::uint32_t duration) {
    return Concepto{
        .id = std::move(id),
        .sprite_id = sprite,
        .pos_x = x,
        .pos_y = y,
        .radius = radius,
        .mods = mods,
        .hack = BehaviorHack{.trigger = trigger, .forced_action = action, .duration = duration},
        .persuasion = std::nullopt,
    };
  };
  // The order of the `add` calls is the list order, and that order decides which hack wins for an
  // agent inside the reach of more than one concept.
  Conceptos pack;
  // For example, a radius of 10 around (16, 16) stamps columns and rows 6 to 26, and the hack
  // fires only while energy is strictly below 18.
  pack.add(concept_of("iglesia", 1, 16, 16, 10, {-0.05f, 0.40f, 0.10f, 0.00f},
                      trigger::EnergiaBajo{18.0f}, 2, 40));
  pack.add(concept_of("banco-central", 2, 64, 18, 9, {0.00f, -0.05f, 0.25f, -0.15f},
                      trigger::Always{}, 1, 25));
  pack.add(concept_of("comuna", 3, 18, 60, 12, {0.18f, 0.05f, -0.10f, 0.00f},
                      trigger::EnergiaBajo{10.0f}, 3, 30));
  pack.add(concept_of("laboratorio-rebelde", 4, 64, 62, 9, {-0.02f, 0.25f, -0.05f, 0.00f},
                      trigger::EdadSobre{80}, 4, 15));
  pack.add(concept_of("imperio", 5, 40, 8, 14, {-0.08f, -0.05f, 0.45f, 0.10f},
                      trigger::EdadSobre{60}, 5, 35));
  pack.add(
      concept_of("casino", 6, 10, 40, 8, {-0.04f, 0.10f, -0.02f, 0.20f}, trigger::Always{}, 1, 12));
  pack.add(
      concept_of("mercado", 7, 40, 40, 11, {0.05f, 0.02f, 0.00f, 0.06f}, trigger::Always{}, 3, 18));
  pack.add(concept_of("templo-andino", 8, 70, 72, 10, {0.06f, 0.22f, -0.02f, 0.02f},
                      trigger::EnergiaBajo{25.0f}, 2, 50));
  return pack;
}

// Builds the world from a freshly made pack, so each call starts from the same concepts.
velmorin_core::World startup_world() {
  return velmorin_core::worldgen::seed(kStartupSeed, kStartupSize, kStartupAgents,
                                       default_conceptos());
}

std::uint64_t world_checksum(const velmorin_core::World& world) {
  velmorin_core::Fnv1a h;
  // Width, height and tick are widened to 64 bits and hashed as the raw bytes of this 24-byte
  // array, in the machine's byte order.
  const std::uint64_t dims[3] = {world.grid.width, world.grid.height, world.tick};
  h.bytes(dims, sizeof dims);
  // Layers 0 to 4 of `grid.layer`; each list call hashes one layer's values by their bits.
  for (std::size_t l = 0; l < 5; ++l)
    h.list(world.grid.layer(l));
  const auto& a = world.lemmings;
  // The agent columns are hashed one after another; a column of Lemmings that is not listed here
  // does not affect the checksum.
  h.list(a.x);
  h.list(a.y);
  h.list(a.age);
  h.list(a.energy);
  h.list(a.psi);
  h.list(a.action);
  h.list(a.hack_timer);
  h.list(a.psi5);
  return h.value();
}

} // namespace velmorin_fixture
