// The program's entry and the first model.
#include <cstdio>

#include "handlers.h"
#include "nurel_config_tavok/nurel_config_tavok.h"
#include "solvu_localize/localize.h"
#include "tavok_ui/run.h"
#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_app_tavok/worldgen.h"
#include "velmorin_core/worldgen.h"

namespace velmorin_app_tavok {

Model Velmorin::init(const Handle& handle) {
  // 1. The simulation clock; from here on it follows the world (`follow_clock`).
  StopOnDrop clock = start_clock(handle);
  // 2-4. Configuration, theme and locale.
  const auto config = nurel_config::NurelConfig::load();
  auto theme = nurel_config_tavok::theme_from_nurel(config, tavok_theme::Theme::default_theme());
  solvu_localize::set_configured_locale(config.lang);
  // 5. Live reload of the configuration.
  std::optional<nurel_config::ConfigWatcher> watcher;
  auto spawned = nurel_config::ConfigWatcher::spawn([handle](nurel_config::NurelConfig changed) {
    handle.dispatch(Msg::ConfigChanged{std::move(changed)});
  });
  if (spawned)
    watcher = std::move(*spawned);
  else
    std::fprintf(stderr, "velmorin \xc2\xb7 nurel-config watcher: %s\n",
                 spawned.error().to_string().c_str());
  // 6-7. Parameters, weights and concepts, from one reading of the scenario file.
  auto params = start_params();
  auto weights = start_zweights();
  auto reading = packs::read_user_scenario_file();
  auto& scenario = reading.scenario;
  if (scenario && scenario->params)
    params = *scenario->params;
  if (scenario && scenario->weights)
    weights = *scenario->weights;
  auto concepts = scenario ? std::move(scenario->conceptos) : packs::default_conceptos();
  // 8-9. The world and its driver.
  auto world = velmorin_core::worldgen::seed(worldgen::kStartSeed, worldgen::kSide,
                                             worldgen::kAgents, std::move(concepts));
  velmorin_sim::Sim sim(std::move(world), params, worldgen::kStartSeed, 200, 24, 30, true,
                        worldgen::seed);
  // 10. The fifth trait, when the parameters use it.
  if (sim.params.big_five)
    sim.world.lemmings.ensure_psi5_len();
  // 11. Everything else at its start value.
  auto model = make_model(std::move(sim), weights, std::move(theme));
  model.config_watcher = std::move(watcher);
  model.clock_follows = true;
  model.clock = std::move(clock);
  // A scenario file that is there and unusable is said on screen, not only on stderr.
  model.pack_seen = reading.seen;
  if (!scenario)
    handlers::tell_pack_not_loaded(model, handle, scenario.error());
  // The first plan and its picture are built on a worker while the first frames are drawn;
  // without this the first one waited for the first tick.
  pedir_plan_si_cambio(model, handle);
  return model;
}

int main() {
  tavok_ui::run<Velmorin>();
  return 0;
}

} // namespace velmorin_app_tavok
