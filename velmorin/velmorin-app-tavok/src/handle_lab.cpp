// The lab: the ensemble's band and the phase diagram's sweep.
#include "handlers.h"

namespace velmorin_app_tavok::handlers {

// The band is emptied whichever way the toggle goes, so a new ensemble never starts with samples
// from an earlier one. Switching off just drops the actor. Switching on spawns it from the current
// seed and concepts, and its callback holds a copy of the handle so it can post BandReady after
// this handler has returned.
void apply(Model& model, Msg::ToggleEnsemble&, const Handle& handle) {
  model.band.clear();
  if (model.ensemble) {
    model.ensemble.reset();
    return;
  }
  model.ensemble = ensemble::EnsembleActor::spawn(
      model.sim.seed, model.sim.world.conceptos,
      [handle](BandSample sample) { handle.dispatch(Msg::BandReady{sample}); });
}

// Samples still on their way after the ensemble was switched off are dropped here, so the band the
// toggle emptied stays empty.
void apply(Model& model, Msg::BandReady& msg, const Handle&) {
  if (model.ensemble)
    model.band.push(msg.sample);
}

// The Y axis is passed too, so the choice of the next X axis can depend on it; the Y handler below
// mirrors this with the two roles swapped.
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

// While progress is set a sweep is running, and a second run is refused. The job is handed copies
// of the spec, the parameters and the optional scaled concepts, so it never reads the model while
// it works.
void apply(Model& model, Msg::PhaseRun&, const Handle& handle) {
  auto& phase = model.phase;
  if (phase.progress)
    return;
  phase.error.reset();
  // The total is one cell per grid point, steps times steps: 20 steps give (0, 400). The first
  // factor is widened before the product is taken.
  phase.progress = std::pair<std::size_t, std::size_t>{
      0, static_cast<std::size_t>(phase.steps) * phase.steps};
  auto spec = phase.spec(model.sim.seed);
  auto params = model.sim.params;
  std::optional<velmorin_core::Conceptos> concepts;
  if (phase.with_concepts)
    concepts = phasediag::scaled_conceptos(model.sim.world.conceptos);
  handle.spawn([handle, spec = std::move(spec), params, concepts = std::move(concepts)]() {
    // The progress callback captures the job's own copy of the handle by reference. It is only
    // called inside run_sweep, while that copy is alive.
    auto matrix = phasediag::run_sweep(spec, params, concepts,
                                       [&handle](std::size_t done, std::size_t total) {
                                         handle.dispatch(Msg::PhaseProgress{done, total});
                                       });
    // A failed sweep still produces a PhaseResult, carrying an empty matrix and the error, so the
    // lab always leaves its running state.
    if (!matrix)
      return Msg{Msg::PhaseResult{{}, std::move(matrix.error())}};
    return Msg{Msg::PhaseResult{std::move(*matrix), std::nullopt}};
  });
}

// A progress report that arrives after PhaseResult has cleared progress is ignored, so a late
// report cannot bring back a finished run.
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
  // Cleared on success and on failure alike; this is what lets PhaseRun start again.
  model.phase.progress.reset();
}

} // namespace velmorin_app_tavok::handlers
