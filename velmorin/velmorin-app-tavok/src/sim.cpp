// The clock tick and the messages that steer the simulation, the lab and the configuration.
#include <algorithm>
#include <cmath>

#include "handlers.h"
#include "nurel_config_tavok/nurel_config_tavok.h"
#include "solvu_localize/localize.h"
#include "velmorin_core/metrics.h"

namespace velmorin_app_tavok::handlers {

namespace {

using velmorin_render_plan::render_mode::Tribes;

// Reports whether the plan's render mode holds the Tribes alternative. The tick handler passes
// this to advance, so the k-means labelling runs only while the tribes view is selected.
bool tribes_mode(const Model& model) {
  return std::holds_alternative<Tribes>(model.plan_config.mode);
}

// Empties both the lab's samples and the ensemble's band. Both callers use it when a different
// world takes over, either through a new epoch or a reseed, so the old world's curves do not run
// on into the new one.
void clear_lab(Model& model) {
  model.lab.clear();
  model.band.clear();
}

// Does nothing while the ensemble is off. Otherwise it restarts the ensemble from the simulation's
// current seed and concepts, so its runs follow the same world as the main view.
void reseed_ensemble(Model& model) {
  if (model.ensemble)
    model.ensemble->reseed(model.sim.seed, model.sim.world.conceptos);
}

// Turns negative, zero and NaN inputs into 0 before the cast, because converting a negative float
// to an unsigned type is undefined. Positive values truncate: 7.9 gives 7 and -3.2 gives 0.
std::uint64_t to_offset(float v) {
  return v > 0.0f ? static_cast<std::uint64_t>(v) : 0u;
}

} // namespace

// The steps run in a fixed order. The epoch is read before advance so that a change can be seen.
// The lab is cleared before this tick's sample, so the first sample of a new epoch lands in an
// empty lab.
void apply(Model& model, Msg::Tick&, const Handle& handle) {
  auto& sim = model.sim;
  // 1. Paused or rewound: nothing at all.
  if (!model.world_runs())
    return;
  // 2. The tick itself, with the tribes' k-means when they are shown.
  const std::uint64_t epoch = sim.epoch;
  // Advancing may end in an extinction, which moves the simulation to a new epoch.
  sim.advance(tribes_mode(model));
  // 3. An extinction opened a new epoch.
  if (sim.epoch != epoch) {
    clear_lab(model);
    reseed_ensemble(model);
  }
  // 4. The stability controller may move its parameter.
  if (model.stability)
    model.stability->observe(sim.world, sim.params, sim.ticks);
  // 5. The lab's sample, every third tick.
  if (sim.ticks % 3 == 0) {
    // Stats are built only on sampling ticks. With ticks counted after advance, ticks 1 and 2 skip
    // and tick 3 samples, together with the psi metrics already held in the model.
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

// Flips the running flag and nothing else; the history and the scrub offset stay as they are.
void apply(Model& model, Msg::TogglePlay&, const Handle&) { model.sim.running = !model.sim.running; }

// After a reseed, scrub is set back to 0, the live end, and the lab and ensemble restart. Without
// this, curves and band samples from the previous world would remain on show.
void apply(Model& model, Msg::Reseed&, const Handle&) {
  model.sim.reseed();
  model.sim.scrub = 0;
  clear_lab(model);
  reseed_ensemble(model);
}

// Toggles the controller. If one exists it is destroyed. Otherwise a new one is built with its
// state zeroed and started false, so the next observe begins fresh rather than carrying old error
// terms.
void apply(Model& model, Msg::ToggleStability&, const Handle&) {
  if (model.stability) {
    model.stability.reset();
    return;
  }
  // The controller steers RegrowthRate within 0 to 0.6 with gains kp 0.22, ki 0.13 and kd 0.05 and
  // a period of 20. A negative target becomes 0, so a target_n of -5 starts it at 0.
  velmorin_control::StabilityController c;
  c.min = 0.0f;
  c.max = 0.6f;
  c.last_tick = 0;
  c.target = std::max(model.target_n, 0.0f);
  c.kp = 0.22f;
  c.ki = 0.13f;
  c.kd = 0.05f;
  c.period = 20;
  c.u = 0.0f;
  c.e1 = 0.0f;
  c.e2 = 0.0f;
  c.steps = 0;
  c.param = velmorin_control::ControlledParam::RegrowthRate;
  c.started = false;
  model.stability = c;
}

// drag_value returns the drag's starting value plus the gesture's total. The result is kept within
// 0 to 8000, with 0 as clamp_or's fallback, and is copied into a running controller so the
// controller and the slider agree.
void apply(Model& model, Msg::TargetDelta& msg, const Handle&) {
  const float v = drag_value(model, {SliderField::Target, 0}, model.target_n, msg.d, msg.starts);
  model.target_n = clamp_or(v, 0.0f, 8000.0f, 0.0f);
  if (model.stability)
    model.stability->target = model.target_n;
}

// Scrub counts steps back from live. It is limited to history.size()-1, so 25 entries allow
// offsets 0 to 24. An empty history uses 0 as the limit, which avoids the unsigned underflow of
// size()-1.
void apply(Model& model, Msg::ScrubDelta& msg, const Handle&) {
  auto& sim = model.sim;
  const float last = sim.history.empty() ? 0.0f : static_cast<float>(sim.history.size() - 1);
  const float v =
      drag_value(model, {SliderField::Scrub, 0}, static_cast<float>(sim.scrub), msg.d, msg.starts);
  sim.scrub = static_cast<std::uint32_t>(to_offset(clamp_or(v, 0.0f, last, 0.0f)));
}

void apply(Model& model, Msg::RewindHome&, const Handle&) { model.sim.scrub = 0; }

// Switching the fifth trait on first makes sure the per-agent fifth psi array has its length.
// Switching it off leaves the array untouched.
void apply(Model& model, Msg::ToggleBigFive&, const Handle&) {
  auto& params = model.sim.params;
  params.big_five = !params.big_five;
  if (params.big_five)
    model.sim.world.lemmings.ensure_psi5_len();
}

// The check runs before the flip, so it acts only on the step from Fixed to PsiArgmax. A
// reevaluation period of 0 is replaced by 20, and a period that is already set is kept.
void apply(Model& model, Msg::TogglePsiPolicy&, const Handle&) {
  auto& params = model.sim.params;
  using velmorin_core::ActionPolicy;
  if (params.action_policy == ActionPolicy::Fixed && params.policy_reeval_period == 0)
    params.policy_reeval_period = 20;
  params.action_policy =
      params.action_policy == ActionPolicy::Fixed ? ActionPolicy::PsiArgmax : ActionPolicy::Fixed;
}

// The theme is rebuilt from the new configuration with the current theme as the base, and the
// locale is set again.
void apply(Model& model, Msg::ConfigChanged& msg, const Handle&) {
  model.theme = nurel_config_tavok::theme_from_nurel(msg.config, model.theme);
  solvu_localize::set_configured_locale(msg.config.lang);
}

// Only the result whose sequence number matches the latest request is stored, and older results
// are dropped. The in-flight flag is cleared in every case, so a new computation can start.
void apply(Model& model, Msg::PsiReady& msg, const Handle&) {
  if (msg.seq == model.psi_seq)
    model.psi_metrics = msg.metrics;
  model.psi_in_flight = false;
}

// A reply to the latest request clears plan_in_flight; any other reply means the superseded job
// has finished. Display then depends only on age: if request 5 is shown, a late 4 is ignored,
// while 7 is shown even when 8 is still pending.
void apply(Model& model, Msg::PlanReady& msg, const Handle&) {
  if (msg.request == model.plan_request)
    model.plan_in_flight = false;
  else
    model.plan_superseded_running = false;
  // Results land out of order once a zoom's job has not waited for the one before: none
  // older than the plan on show replaces it.
  if (!msg.plan || msg.request <= model.plan_shown_request)
    return;
  // The plan, its picture and its scale are replaced together, and the request id is recorded as
  // the one now on show.
  model.plan = std::move(msg.plan);
  model.plan_picture = std::move(msg.picture);
  model.plan_scale = msg.scale;
  model.plan_shown_request = msg.request;
}

// The lab.

void apply(Model& model, Msg::ToggleEnsemble&, const Handle& handle) {
  // The band is emptied both when switching on and when switching off, so samples from an earlier
  // actor never sit beside a new actor's.
  model.band.clear();
  if (model.ensemble) {
    model.ensemble.reset();
    return;
  }
  // The actor starts from the current seed and concepts. Its callback holds a copy of the handle
  // and sends each sample back as a BandReady message.
  model.ensemble = ensemble::EnsembleActor::spawn(
      model.sim.seed, model.sim.world.conceptos,
      [handle](BandSample sample) { handle.dispatch(Msg::BandReady{sample}); });
}

// Samples that arrive after the ensemble has been switched off are discarded.
void apply(Model& model, Msg::BandReady& msg, const Handle&) {
  if (model.ensemble)
    model.band.push(msg.sample);
}

// next_axis receives the other axis alongside the one being cycled; the Y handler below does the
// same with the roles swapped.
void apply(Model& model, Msg::PhaseAxisX&, const Handle&) {
  model.phase.x_axis = phasediag::PhaseLab::next_axis(model.phase.x_axis, model.phase.y_axis);
}

void apply(Model& model, Msg::PhaseAxisY&, const Handle&) {
  model.phase.y_axis = phasediag::PhaseLab::next_axis(model.phase.y_axis, model.phase.x_axis);
}

void apply(Model& model, Msg::PhaseOrder&, const Handle&) { model.phase.cycle_order(); }
void apply(Model& model, Msg::PhaseSteps& msg, const Handle&) { model.phase.bump_steps(msg.d); }
void apply(Model& model, Msg::PhaseTicks& msg, const Handle&) { model.phase.bump_ticks(msg.d); }
void apply(Model& model, Msg::PhaseReps& msg, const Handle&) { model.phase.bump_reps(msg.d); }
void apply(Model& model, Msg::PhaseView&, const Handle&) { model.phase.toggle_view(); }

void apply(Model& model, Msg::PhaseLiveConcepts&, const Handle&) {
  model.phase.with_concepts = !model.phase.with_concepts;
}

void apply(Model& model, Msg::PhaseFreeze&, const Handle&) { model.phase.freeze_baseline(); }
void apply(Model& model, Msg::PhaseClearBaseline&, const Handle&) { model.phase.clear_baseline(); }

// Only one sweep runs at a time: a set progress means a run is already in progress, and the
// message is ignored.
void apply(Model& model, Msg::PhaseRun&, const Handle& handle) {
  auto& phase = model.phase;
  if (phase.progress)
    return;
  phase.error.reset();
  // The total is steps squared, computed in size_t, so steps 8 gives 64 grid points.
  phase.progress = std::pair<std::size_t, std::size_t>{
      0, static_cast<std::size_t>(phase.steps) * phase.steps};
  // The spec, the params and optionally the scaled concepts are copied into the job, so edits made
  // during the sweep do not change it.
  auto spec = phase.spec(model.sim.seed);
  auto params = model.sim.params;
  std::optional<velmorin_core::Conceptos> concepts;
  if (phase.with_concepts)
    concepts = phasediag::scaled_conceptos(model.sim.world.conceptos);
  // The job runs on a worker and returns a single Msg. The progress callback reports through the
  // job's own copy of the handle, which lives as long as run_sweep.
  handle.spawn([handle, spec = std::move(spec), params, concepts = std::move(concepts)]() {
    auto matrix = phasediag::run_sweep(spec, params, concepts,
                                       [&handle](std::size_t done, std::size_t total) {
                                         handle.dispatch(Msg::PhaseProgress{done, total});
                                       });
    // On failure the result carries an empty matrix together with the error.
    if (!matrix)
      return Msg{Msg::PhaseResult{{}, std::move(matrix.error())}};
    return Msg{Msg::PhaseResult{std::move(*matrix), std::nullopt}};
  });
}

// Progress is only updated while a run is marked active. A report that arrives after the result
// has cleared progress therefore cannot bring the bar back.
void apply(Model& model, Msg::PhaseProgress& msg, const Handle&) {
  if (model.phase.progress)
    model.phase.progress = std::pair{msg.done, msg.total};
}

void apply(Model& model, Msg::PhaseResult& msg, const Handle&) {
  // A failure is told in the lab; the last good result stays on show.
  if (msg.error)
    model.phase.error = std::move(msg.error);
  else
    model.phase.current = std::move(msg.matrix);
  // Progress is cleared on success and on failure alike, which lets PhaseRun start again.
  model.phase.progress.reset();
}

} // namespace velmorin_app_tavok::handlers
