#include "velmorin_app_tavok/model.h"

#include "tavok_theme/motion.h"
#include "velmorin_canvas_tavok/picture.h"

namespace velmorin_app_tavok {

float panel_scroll_limit(PanelTab tab) {
  switch (tab) {
  case PanelTab::Mundo:
    return 1700.0f;
  case PanelTab::Conceptos:
    return 1000.0f;
  case PanelTab::Psi:
    return 900.0f;
  case PanelTab::Lab:
    return 2280.0f;
  case PanelTab::Vista:
    return 500.0f;
  }
  return 0.0f;
}

velmorin_core::Concepto* Model::selected_concept() {
  auto& items = sim.world.conceptos.items;
  if (!selected || *selected >= items.size())
    return nullptr;
  return &items[*selected];
}

velmorin_core::SimParams start_params() {
  velmorin_core::SimParams p;
  p.move_speed = 1.0f;
  p.move_cost = 0.06f;
  p.extract_rate = 2.5f;
  p.degr_per_extract = 0.02f;
  p.sync_rate = 0.1f;
  p.trade_amount = 1.5f;
  p.replicate_threshold = 28.0f;
  p.child_energy_frac = 0.45f;
  p.fight_damage = 4.0f;
  p.absorb_frac = 0.55f;
  p.desperation_threshold = 4.0f;
  p.abundance_threshold = 50.0f;
  p.trade_target = velmorin_core::TradeTarget::Poorest;
  p.max_edad = 6000;
  p.metabolic_cost = 0.05f;
  p.diffusion_rate = 0.02f;
  p.entropy_rate = 0.004f;
  p.relieve = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  p.climb_cost = 0.05f;
  p.season_period = 0;
  p.season_amplitude = 0.0f;
  p.regrowth_rate = 0.004f;
  p.carrying_capacity = 40.0f;
  p.psi_effect_modulation = 0.0f;
  p.action_policy = velmorin_core::ActionPolicy::Fixed;
  p.action_weights = velmorin_core::kDefaultActionWeights;
  p.policy_reeval_period = 0;
  p.social_radius = 0.0f;
  p.contagion_rate = 0.0f;
  p.homophily_threshold = 0.0f;
  p.big_five = false;
  p.action_weights_ext = velmorin_core::kDefaultActionWeightsExt;
  p.max_population = 6000;
  p.density_block = 0;
  p.density_cap = 0;
  p.field_saturation = 150.0f;
  p.max_energy = 150.0f;
  return p;
}

velmorin_iso::ZWeights start_zweights() { return {0.02f, -0.075f, 0.4f, 0.0f, 1.3f}; }

tavok_motion::Tween<float> finished_tween() {
  tavok_motion::Tween<float> t;
  t.start = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  t.duration = std::chrono::milliseconds(1);
  t.easing = [](float x) { return tavok_theme::motion::linear(x); };
  t.from = 1.0f;
  t.to = 1.0f;
  return t;
}

Model make_model(velmorin_sim::Sim sim, velmorin_iso::ZWeights weights,
                 tavok_theme::Theme theme) {
  Model m{.sim = std::move(sim)};
  m.menu_anim = finished_tween();
  m.edit_menu_anim = finished_tween();
  m.theme = std::move(theme);
  m.plan = std::make_shared<const velmorin_render_plan::RenderPlan>();
  m.view3d = std::make_shared<view3d::View3dCell>();
  m.projector = velmorin_iso::IsoProjector::make(3.0f, 0.55f);
  m.zweights = weights;
  return m;
}

} // namespace velmorin_app_tavok
