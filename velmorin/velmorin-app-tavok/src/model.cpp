/*
 * Fixes the order of Msg's variant at compile time, so that each numbered simulator message sits
 * at its number and exactly four more follow. It also supplies the model's starting pieces:
 * per-tab scroll limits, the selected-concept lookup, default simulation parameters and depth
 * weights, and make_model. make_model fills a Model from a sim, weights and a theme. It puts in an
 * empty plan and menu tweens already past their end, so the views see a non-null plan and finished
 * menu animations from the first frame.
 */
#include "velmorin_app_tavok/model.h"

#include <array>
#include <type_traits>
#include <variant>

#include "tavok_theme/motion.h"
#include "velmorin_canvas_tavok/picture.h"

namespace velmorin_app_tavok {

namespace {

// The place of message T in Msg::Variant (the variant's size when it is not there).
template <class T, class... Ts> consteval std::size_t place_in(const std::variant<Ts...>*) {
  // The pointer argument exists only to deduce the variant's alternatives; no variant is built. A
  // type listed twice yields its first index.
  constexpr bool same[] = {std::is_same_v<T, Ts>...};
  for (std::size_t i = 0; i < sizeof...(Ts); ++i)
    if (same[i])
      return i;
  // An absent type gives the variant's size, 82, which no entry below 78 can equal, so the check
  // further down fails for it too.
  return sizeof...(Ts);
}
// Evaluated at compile time from a null pointer of the variant's type, which only selects the
// overload.
template <class T>
constexpr std::size_t place = place_in<T>(static_cast<const Msg::Variant*>(nullptr));

// The simulator's messages by number: entry n is where message number n stands.
// clang-format off
constexpr std::array<std::size_t, 78> kNumbered = {
    /*  0 */ place<Msg::PsiReady>, place<Msg::PlanReady>, place<Msg::Tick>,
    /*  3 */ place<Msg::TogglePlay>, place<Msg::Reseed>, place<Msg::ToggleStability>,
    /*  6 */ place<Msg::TargetDelta>, place<Msg::ClearConcepts>, place<Msg::SeedPack>,
    /*  9 */ place<Msg::SelectConcept>, place<Msg::DeselectConcept>, place<Msg::ModDelta>,
    /* 12 */ place<Msg::RadiusDelta>, place<Msg::DeleteConcept>, place<Msg::ParamDelta>,
    /* 15 */ place<Msg::ZWeightDelta>, place<Msg::SavePack>, place<Msg::LoadPack>,
    /* 18 */ place<Msg::CreateConcept>, place<Msg::MapClick>, place<Msg::SyncRelief>,
    /* 21 */ place<Msg::ToggleAndina>, place<Msg::ToggleHack>, place<Msg::CycleTrigger>,
    /* 24 */ place<Msg::CycleAction>, place<Msg::HackValueDelta>, place<Msg::HackDurationDelta>,
    /* 27 */ place<Msg::CycleSprite>, place<Msg::MoveConcept>, place<Msg::Pan>,
    /* 30 */ place<Msg::Zoom>, place<Msg::ResetCamera>, place<Msg::StartRename>,
    /* 33 */ place<Msg::EndRename>, place<Msg::RenameKey>, place<Msg::IdField>,
    /* 36 */ place<Msg::NextScenario>, place<Msg::LoadScenario>, place<Msg::CycleRenderMode>,
    /* 39 */ place<Msg::ToggleTrails>, place<Msg::ToggleTexture>, place<Msg::ScrubDelta>,
    /* 42 */ place<Msg::RewindHome>, place<Msg::ConfigChanged>, place<Msg::ToggleBigFive>,
    /* 45 */ place<Msg::TogglePsiPolicy>, place<Msg::SelectTab>, place<Msg::ScrollPanel>,
    /* 48 */ place<Msg::ToggleMode3d>, place<Msg::Orbit>, place<Msg::Zoom3d>,
    /* 51 */ place<Msg::DismissHint>, place<Msg::MenuOpen>, place<Msg::MenuCommand>,
    /* 54 */ place<Msg::MenuNav>, place<Msg::MenuActivate>, place<Msg::Noop>,
    /* 57 */ place<Msg::EditMenuStep>, place<Msg::EditMenuActivate>, place<Msg::OpenEditMenu>,
    /* 60 */ place<Msg::EditMenuAction>, place<Msg::CloseMenus>, place<Msg::ToastExpire>,
    /* 63 */ place<Msg::PhaseAxisX>, place<Msg::PhaseAxisY>, place<Msg::PhaseOrder>,
    /* 66 */ place<Msg::PhaseSteps>, place<Msg::PhaseTicks>, place<Msg::PhaseReps>,
    /* 69 */ place<Msg::PhaseView>, place<Msg::PhaseLiveConcepts>, place<Msg::PhaseFreeze>,
    /* 72 */ place<Msg::PhaseClearBaseline>, place<Msg::ToggleEnsemble>, place<Msg::BandReady>,
    /* 75 */ place<Msg::PhaseRun>, place<Msg::PhaseProgress>, place<Msg::PhaseResult>,
};
// clang-format on

// The first number whose message stands elsewhere; 78 when every one is in its place.
consteval std::size_t first_misplaced() {
  // Scans in number order, so the lowest misplaced number is reported. If SelectConcept were moved
  // to stand right after PlanReady, Tick's place would become 3. Entry 2 would then read 3, and
  // this would return 2, failing the assert below.
  for (std::size_t n = 0; n < kNumbered.size(); ++n)
    if (kNumbered[n] != n)
      return n;
  return kNumbered.size();
}
static_assert(first_misplaced() == 78, "a message is not at its number");
// After them, the application's own four.
static_assert(std::variant_size_v<Msg::Variant> == 78 + 4);

} // namespace

// The furthest each panel tab may scroll. A value outside the listed tabs falls through the switch
// to 0.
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

// Looks the index up in the live world, sim.world, not the displayed one. No selection, or an
// index past the end (as after concepts are removed), gives nullptr. The pointer goes into the
// vector, so it is invalidated when items reallocates or is cleared.
velmorin_core::Concepto* Model::selected_concept() {
  auto& items = sim.world.conceptos.items;
  if (!selected || *selected >= items.size())
    return nullptr;
  return &items[*selected];
}

// Starting simulation parameters; any SimParams field not assigned here keeps its default.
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

velmorin_iso::ZWeights start_zweights() {
  return {0.02f, -0.075f, 0.4f, 0.0f, 1.3f};
}

// A tween that is already over: it started one second ago with a 1 ms duration, and from and to
// are both 1. The menu animations built from it therefore start finished instead of playing at
// launch.
tavok_motion::Tween<float> finished_tween() {
  tavok_motion::Tween<float> t;
  t.start = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  t.duration = std::chrono::milliseconds(1);
  t.easing = [](float x) { return tavok_theme::motion::linear(x); };
  t.from = 1.0f;
  t.to = 1.0f;
  return t;
}

// The plan starts as an empty RenderPlan rather than null, and the view3d cell exists from the
// start.
Model make_model(velmorin_sim::Sim sim, velmorin_iso::ZWeights weights, tavok_theme::Theme theme) {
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
