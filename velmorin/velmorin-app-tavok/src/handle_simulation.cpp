// The clock tick, the messages that steer the simulation and the psi-metrics job.
#include <algorithm>
#include <cmath>

#include "handlers.h"
#include "velmorin_core/metrics.h"

namespace velmorin_app_tavok {

// Only one psi job runs at a time; while it is in flight, later ticks skip. The sequence number
// lets PsiReady tell the latest job's result from an older one.
void despachar_psi(Model& model, const Handle& handle) {
  if (model.psi_in_flight)
    return;
  model.psi_seq += 1;
  model.psi_in_flight = true;
  // The job owns a copy of the agents, so the world goes on changing meanwhile.
  handle.spawn([agents = model.sim.world.lemmings, seq = model.psi_seq]() {
    return Msg{Msg::PsiReady{seq, velmorin_core::PsiMetrics::from_lemmings(agents, 6.0f)}};
  });
}

namespace handlers {

namespace {

using velmorin_render_plan::render_mode::Tribes;

bool tribes_mode(const Model& model) {
  return std::holds_alternative<Tribes>(model.plan_config.mode);
}

void clear_lab(Model& model) {
  model.lab.clear();
  model.band.clear();
}

// Does nothing when the ensemble is off. When it is on, it restarts it from the current seed and
// concepts.
void reseed_ensemble(Model& model) {
  if (model.ensemble)
    model.ensemble->reseed(model.sim.seed, model.sim.world.conceptos);
}

// Zero, negatives and NaN all give 0, since NaN > 0 is false; positive values are truncated, so
// 3.9 gives 3.
std::uint64_t to_offset(float v) {
  return v > 0.0f ? static_cast<std::uint64_t>(v) : 0u;
}

} // namespace

void apply(Model& model, Msg::Tick&, const Handle& handle) {
  auto& sim = model.sim;
  // 1. Paused or rewound: nothing at all.
  if (!model.world_runs())
    return;
  // 2. The tick itself, with the tribes' k-means when they are shown.
  const std::uint64_t epoch = sim.epoch;
  sim.advance(tribes_mode(model));
  // 3. An extinction opened a new epoch.
  if (sim.epoch != epoch) {
    // The lab and the band are emptied, so samples from the epoch before are not mixed with the
    // new one.
    clear_lab(model);
    reseed_ensemble(model);
  }
  // 4. The stability controller may move its parameter.
  if (model.stability)
    model.stability->observe(sim.world, sim.params, sim.ticks);
  // 5. The lab's sample, every third tick.
  if (sim.ticks % 3 == 0) {
    // Whole-world stats are computed only on the sampling ticks, not on every tick.
    const auto stats = velmorin_core::WorldStats::from_world(sim.world);
    model.lab.sample(sim.world, model.psi_metrics, stats);
  }
  // 6. The psi metrics off the event-loop thread.
  despachar_psi(model, handle);
  // 7. The ensemble follows the parameters.
  if (model.ensemble)
    model.ensemble->step(sim.params);
  // 8. The 3D view, every third tick.
  if (model.mode_3d && sim.ticks % 3 == 0)
    revoxelize_in_job(model, handle);
}

void apply(Model& model, Msg::TogglePlay&, const Handle&) { model.sim.running = !model.sim.running; }

// A new seed also sends the scrub back to offset 0, clears the lab's samples and restarts a
// running ensemble from the new seed.
void apply(Model& model, Msg::Reseed&, const Handle&) {
  model.sim.reseed();
  model.sim.scrub = 0;
  clear_lab(model);
  reseed_ensemble(model);
}

void apply(Model& model, Msg::ToggleStability&, const Handle&) {
  if (model.stability) {
    model.stability.reset();
    return;
  }
  // The controller steers RegrowthRate within 0 to 0.6, every 20 ticks, starting from zero state.
  // Its target is the slider's value, floored at 0.
  model.stability = velmorin_control::StabilityController{
      .min = 0.0f,
      .max = 0.6f,
      .last_tick = 0,
      .target = std::max(model.target_n, 0.0f),
      .kp = 0.22f,
      .ki = 0.13f,
      .kd = 0.05f,
      .period = 20,
      .u = 0.0f,
      .e1 = 0.0f,
      .e2 = 0.0f,
      .steps = 0,
      .param = velmorin_control::ControlledParam::RegrowthRate,
      .started = false,
  };
}

void apply(Model& model, Msg::TargetDelta& msg, const Handle&) {
  const float v = drag_value(model, {SliderField::Target, 0}, model.target_n, msg.d, msg.starts);
  // The clamp keeps the target between 0 and 8000. A running controller takes the new target at
  // once, with no restart.
  model.target_n = clamp_or(v, 0.0f, 8000.0f, 0.0f);
  if (model.stability)
    model.stability->target = model.target_n;
}

void apply(Model& model, Msg::ScrubDelta& msg, const Handle&) {
  auto& sim = model.sim;
  // The scrub range is 0 to size minus 1: a history of 50 gives 0 to 49. An empty history gives 0
  // to 0.
  const float last = sim.history.empty() ? 0.0f : static_cast<float>(sim.history.size() - 1);
  const float v =
      drag_value(model, {SliderField::Scrub, 0}, static_cast<float>(sim.scrub), msg.d, msg.starts);
  sim.scrub = static_cast<std::uint32_t>(to_offset(clamp_or(v, 0.0f, last, 0.0f)));
}

void apply(Model& model, Msg::RewindHome&, const Handle&) { model.sim.scrub = 0; }

void apply(Model& model, Msg::ToggleBigFive&, const Handle&) {
  auto& params = model.sim.params;
  params.big_five = !params.big_five;
  // Switching on makes sure the five-trait values exist for the agents; switching off leaves them
  // as they are.
  if (params.big_five)
    model.sim.world.lemmings.ensure_psi5_len();
}

void apply(Model& model, Msg::TogglePsiPolicy&, const Handle&) {
  auto& params = model.sim.params;
  using velmorin_core::ActionPolicy;
  // The first switch away from Fixed sets a re-evaluation period of 20 when none was set; an
  // existing nonzero period is kept.
  if (params.action_policy == ActionPolicy::Fixed && params.policy_reeval_period == 0)
    params.policy_reeval_period = 20;
  params.action_policy =
      params.action_policy == ActionPolicy::Fixed ? ActionPolicy::PsiArgmax : ActionPolicy::Fixed;
}

void apply(Model& model, Msg::ParamDelta& msg, const Handle&) {
  // Slots beyond kParamSlotCount are ignored. Otherwise the dragged value is passed straight to
  // set_param_value, with no clamp in this handler.
  if (static_cast<std::size_t>(msg.slot) >= kParamSlotCount)
    return;
  const float current = param_value(model.sim.params, msg.slot);
  const float v = drag_value(model, {SliderField::Param, static_cast<std::uint8_t>(msg.slot)},
                             current, msg.d, msg.starts);
  set_param_value(model.sim.params, msg.slot, v);
}

void apply(Model& model, Msg::PsiReady& msg, const Handle&) {
  // A result from an older sequence number is discarded. The in-flight flag is cleared in either
  // case, so the next tick can dispatch a new job.
  if (msg.seq == model.psi_seq)
    model.psi_metrics = msg.metrics;
  model.psi_in_flight = false;
}

} // namespace handlers
} // namespace velmorin_app_tavok
