/*
 * Seeds a world of kSide cells per side and kAgents agents, with the user's scenario concepts when
 * one loads, else the default concepts.
 */
#include "velmorin_app_tavok/worldgen.h"

#include "velmorin_app_tavok/packs.h"
#include "velmorin_core/worldgen.h"

namespace velmorin_app_tavok::worldgen {

velmorin_core::World seed(std::uint64_t seed) {
  auto scenario = packs::load_user_escenario();
  auto concepts = scenario ? std::move(scenario->conceptos) : packs::default_conceptos();
  return velmorin_core::worldgen::seed(seed, kSide, kAgents, std::move(concepts));
}

} // namespace velmorin_app_tavok::worldgen
