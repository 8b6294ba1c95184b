// The lab tab. Sections: stability loop, phase diagram (append_phase_section), ensemble,
// then the time series once the history holds samples.
#include "velmorin_app_tavok/lab_tab.h"

#include <algorithm>
#include <array>

#include "solvu_localize/localize.h"
#include "velmorin_app_tavok/lab_painters.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {

namespace {

using tavok_compositor::AlignItems;
using tavok_compositor::pct;
using tavok_compositor::pt;
using tavok_theme::Theme;
using tavok_widget_button::ButtonPalette;
using View = tavok_compositor::View<Msg>;
using phasediag::PhaseView;
using solvu_localize::t;

// Small muted text at 10 pt, used for the notes under buttons and for the axis captions.
View note(std::string text, const Theme& theme) {
  return label_view(std::move(text), 10, theme.fg_muted);
}

// The four traits in index order: kTraits[k] labels and colours the rows built from polar[k] and
// moran[k].
struct TraitRow {
  const char* label;
  Color color;
};
const std::array<TraitRow, 4> kTraits{{{"ORDEN", Color::rgba8(120, 210, 130)},
                                       {"MIEDO", Color::rgba8(230, 120, 110)},
                                       {"CURIO", Color::rgba8(120, 200, 230)},
                                       {"CORR", Color::rgba8(230, 200, 110)}}};
// One colour per tribe, indexed like LabSample::tribes.
const std::array<Color, 3> kTribes{Color::rgba8(245, 77, 184), Color::rgba8(77, 230, 230),
                                   Color::rgba8(245, 235, 77)};

// Starts from 0, so an empty series, or one with no positive value, gives 0; each caller floors
// the result again before using it as a scale top.
float largest(const std::vector<float>& values) {
  float m = 0;
  for (float v : values)
    m = std::max(m, v);
  return m;
}

const char* view_caption_key(PhaseView view) {
  switch (view) {
  case PhaseView::Mean:
    return "velmorin-layer-mean";
  case PhaseView::Sigma:
    return "velmorin-layer-sigma";
  case PhaseView::Diff:
    return "velmorin-layer-diff";
  }
  // Reached only for a value outside the three cases, and falls back to the mean caption.
  return "velmorin-layer-mean";
}

// Items 15.1 to 15.6: the result of a sweep of at least 2 × 2.
void append_result(std::vector<View>& out, const phasediag::PhaseLab& phase,
                   const velmorin_sim::phase::PhaseMatrix& result, const Theme& theme,
                   const ButtonPalette& buttons) {
  const auto views = phase.available_views();
  // A stored view that is not among available_views is shown as Mean, and phase.view itself is
  // left unchanged.
  const PhaseView shown = std::find(views.begin(), views.end(), phase.view) != views.end()
                              ? phase.view
                              : PhaseView::Mean;
  // The cycling button appears only when there is more than one view, and its caption names the
  // view being shown.
  if (views.size() > 1)
    out.push_back(panel_button(t(view_caption_key(shown)), Msg::PhaseView{}, buttons));
  if (!phase.baseline) {
    out.push_back(panel_button("congelar baseline (A/B)", Msg::PhaseFreeze{}, buttons));
  } else {
    out.push_back(panel_button("limpiar baseline", Msg::PhaseClearBaseline{}, buttons));
    // A frozen baseline that has_compatible_baseline rejects gets a note under the clear button.
    if (!phase.has_compatible_baseline())
      out.push_back(note(t("velmorin-baseline-note"), theme));
  }
  out.push_back(note(
      "\xe2\x86\x91 " + result.y_param + "  (m\xc3\xa1x " + fixed(result.y_max, 3) + ")", theme));
  std::optional<velmorin_sim::phase::PhaseDiff> diff;
  // diff stays empty when result.diff gives nothing, so the Diff view then paints the mean heatmap
  // and shows the mean range legend.
  if (shown == PhaseView::Diff && phase.baseline)
    if (auto d = result.diff(*phase.baseline))
      diff = std::move(*d);
  // The Sigma view switches the heatmap to normalised deviations and the legend to the sigma
  // range.
  const bool deviation = shown == PhaseView::Sigma;
  // The painter captures result, diff and deviation by value, so it refers to nothing in the
  // model.
  out.push_back(View{}
                    .size(pct(100), pt(190))
                    .fill(theme.bg_input)
                    .corner_radius(4)
                    .paint_with([result, diff, deviation](platform::vector::Scene& scene,
                                                          tavok_text::Typesetter&, PaintRect r) {
                      // A diff, when there is one, takes the place of the heatmap entirely.
                      if (diff)
                        paint_phase_diff(scene, r, *diff);
                      else
                        paint_phase_heatmap(scene, r, result, deviation);
                    }));
  out.push_back(note(
      "\xe2\x86\x92 " + result.x_param + "  (m\xc3\xa1x " + fixed(result.x_max, 3) + ")", theme));
  // The legend row follows what was painted: the sigma range, the diff's largest absolute value,
  // or the ordering's minimum and maximum.
  if (deviation)
    out.push_back(
        stat_row(t("velmorin-sigma"), "0.000 \xe2\x80\xa6 " + fixed(result.max_std, 3), theme));
  else if (diff)
    out.push_back(stat_row("\xce\x94 (azul \xe2\x88\x92 \xc2\xb7 rojo +)",
                       "\xc2\xb1" + fixed(diff->max_abs, 3), theme));
  else
    out.push_back(stat_row(result.order_label,
                       fixed(result.min, 3) + " \xe2\x80\xa6 " + fixed(result.max, 3), theme));
}

} // namespace

// A row of three: a 52 pt label, a plot that takes the remaining width, and a 48 pt value column.
View sparkline_row(std::string label, std::vector<float> values, float low, float high,
                   bool zero_line, Color color, std::string value, const Theme& theme,
                   std::optional<Band> band) {
  std::vector<View> kids;
  kids.push_back(
      View{}.size(pt(52), pct(100)).text_aligned(std::move(label), 11, theme.fg_muted, 0));
  kids.push_back(View{}.height(pt(20)).flex_basis(pt(0)).flex_grow(1).paint_with(
      [values = std::move(values), band = std::move(band), low, high, zero_line,
       color](platform::vector::Scene& scene, tavok_text::Typesetter&, PaintRect r) {
        // The band is painted before the line, so the series stays visible over its translucent
        // fill.
        if (band)
          paint_band(scene, r, band->first, band->second, low, high, color);
        // zero_line puts the reference at 0, which paint_sparkline draws only when 0 lies within
        // [low, high].
        paint_sparkline(scene, r, values, low, high, color,
                        zero_line ? std::optional<float>(0.0f) : std::nullopt);
      }));
  kids.push_back(
      View{}.size(pt(48), pct(100)).text_aligned(std::move(value), 11, theme.fg_text, 2));
  return View{}
      .row()
      .size(pct(100), pt(22))
      .gap(6, 0)
      .align_items(AlignItems::Center)
      .children(std::move(kids));
}

// A 46 pt panel that plots the population over the sampled history, scaled from 0.
View n_sparkline_view(const Model& model, const Theme& theme) {
  auto values = model.lab.series([](const lab::LabSample& s) { return static_cast<float>(s.n); });
  // The scale top is at least 1, so a history of all zeros still gets a span.
  float top = std::max(1.0f, largest(values));
  std::optional<float> reference;
  // With the stability loop on, the top also covers target_n and a reference line marks it: a
  // largest N of 80 with target 100 gives high = 110.
  if (model.stability) {
    top = std::max(top, model.target_n);
    reference = model.target_n;
  }
  // The 10% headroom puts the largest value at about 91% of the plot height.
  const float high = 1.1f * top;
  return View{}
      .size(pct(100), pt(46))
      .fill(theme.bg_input)
      .corner_radius(4)
      .paint_with([values = std::move(values), high, reference, color = theme.accent](
                      platform::vector::Scene& scene, tavok_text::Typesetter&, PaintRect r) {
        paint_sparkline(scene, r, values, 0.0f, high, color, reference);
      });
}

void append_phase_section(std::vector<View>& out, const Model& model, const Theme& theme,
                          const ButtonPalette& buttons) {
  const auto& phase = model.phase;
  // Axis indices are reduced modulo the parameter count, so any stored index names a parameter.
  const std::string x_name(phasediag::PHASE_PARAMS[phase.x_axis % phasediag::PHASE_PARAMS.size()]);
  const std::string y_name(phasediag::PHASE_PARAMS[phase.y_axis % phasediag::PHASE_PARAMS.size()]);
  // 5-13. Settings.
  out.push_back(section_title("[ DIAGRAMA DE FASES ]", theme));
  out.push_back(note(t("velmorin-sweep-note"), theme));
  out.push_back(panel_button("eje X:  " + x_name, Msg::PhaseAxisX{}, buttons));
  out.push_back(panel_button("eje Y:  " + y_name, Msg::PhaseAxisY{}, buttons));
  out.push_back(panel_button("orden:  " + std::string(phase.order.label()), Msg::PhaseOrder{}, buttons));
  const std::string steps = std::to_string(phase.steps);
  // The steppers change the resolution by 2, the ticks by 40 and the reps by 1 on each press.
  out.push_back(stepper_row("resoluci\xc3\xb3n  " + steps + "\xc3\x97" + steps, Msg::PhaseSteps{-2},
                        Msg::PhaseSteps{2}, buttons, theme));
  out.push_back(stepper_row("ticks/corrida  " + std::to_string(phase.ticks), Msg::PhaseTicks{-40},
                        Msg::PhaseTicks{40}, buttons, theme));
  out.push_back(stepper_row("reps/celda  " + std::to_string(phase.reps), Msg::PhaseReps{-1},
                        Msg::PhaseReps{1}, buttons, theme));
  // When ON, the live-concepts switch shows how many concepts the world holds now.
  out.push_back(panel_button(
      switch_label(phase.with_concepts,
                   "conceptos vivos: ON  (" +
                       std::to_string(model.sim.world.conceptos.items.size()) + " fichas)",
                   "conceptos vivos: OFF  (motor puro)"),
      Msg::PhaseLiveConcepts{}, buttons));
  // 14. Progress, or the run button.
  if (phase.progress) {
    // progress holds (done, total) while a sweep runs; total is floored at 1, so 0 of 0 gives
    // fraction 0, and 30 of 120 gives 0.25.
    const auto [done, total] = *phase.progress;
    out.push_back(View{}
                      .size(pct(100), pt(18))
                      .text_aligned("computando\xe2\x80\xa6  " + std::to_string(done) + "/" +
                                        std::to_string(total),
                                    11, theme.fg_text, 0));
    const float fraction =
        static_cast<float>(done) / static_cast<float>(std::max<std::size_t>(total, 1));
    // The bar panel is 8 pt high, and paint_progress fills that fraction of its width.
    out.push_back(View{}
                      .size(pct(100), pt(8))
                      .fill(theme.bg_input)
                      .corner_radius(4)
                      .paint_with([fraction, color = theme.accent](
                                      platform::vector::Scene& scene, tavok_text::Typesetter&,
                                      PaintRect r) { paint_progress(scene, r, fraction, color); }));
  } else {
    // Runs are counted in 64 bits as steps × steps × reps: 10 steps with 3 reps give 300.
    const std::string runs =
        std::to_string(static_cast<std::uint64_t>(phase.steps) * phase.steps * phase.reps);
    // Once phase.current holds a result, the caption switches to the recompute one; both captions
    // send PhaseRun.
    out.push_back(panel_button(phase.current ? "\xe2\x86\xbb  Recomputar  (" + runs + " corridas)"
                                       : "\xe2\x96\xb6  Correr barrido  (" + runs + " corridas)",
                         Msg::PhaseRun{}, buttons));
  }
  // A failed sweep says why, where its result would have been.
  if (phase.error)
    out.push_back(View{}.width(pct(100)).text_aligned("\xe2\x9a\xa0 " + *phase.error, 10,
                                                      theme.fg_destructive, 0));
  // 15. The result.
  if (phase.current && phase.current->x_steps >= 2 && phase.current->y_steps >= 2)
    append_result(out, phase, *phase.current, theme, buttons);
}

namespace {

// 17-19.
void append_ensemble_section(std::vector<View>& out, const Model& model, const Theme& theme,
                             const ButtonPalette& buttons) {
  out.push_back(section_title("[ ENSEMBLE EN VIVO ]", theme));
  // The switch reads ON whenever an ensemble exists, and names the replica count.
  out.push_back(panel_button(switch_label(model.ensemble.has_value(),
                                          "Banda \xcf\x83: ON  (ensemble \xc3\x97" +
                                              std::to_string(ensemble::kReplicas) + ")",
                                          "Banda \xcf\x83: OFF"),
                             Msg::ToggleEnsemble{}, buttons));
  out.push_back(note(t("velmorin-sigma-note"), theme));
}

// 20-22.
void append_population_section(std::vector<View>& out, const Model& model,
                               std::uint64_t population, const Theme& theme) {
  out.push_back(section_title("[ POBLACI\xc3\x93N N(t) ]", theme));
  // Population plot, then the population the caller passed in rather than the newest sample's n.
  out.push_back(n_sparkline_view(model, theme));
  out.push_back(stat_row(t("velmorin-n-now"), std::to_string(population), theme));
}

// 23. On one scale for the four traits.
void append_polarisation_section(std::vector<View>& out, const Model& model,
                                 const lab::LabSample& last, const Theme& theme) {
  const auto& history = model.lab;
  out.push_back(section_title("[ POLARIZACI\xc3\x93N Esteban-Ray ]", theme));
  std::array<std::vector<float>, 4> polar;
  // The top is the largest value across all four series, floored at 0.02 so that a flat near-zero
  // history still gets a span; high adds 10% on top.
  float polar_top = 0.02f;
  for (std::size_t k = 0; k < 4; ++k) {
    polar[k] = history.series([k](const lab::LabSample& s) { return s.polar[k]; });
    polar_top = std::max(polar_top, largest(polar[k]));
  }
  for (std::size_t k = 0; k < 4; ++k) {
    std::optional<Band> band;
    // A deviation band is attached only when the band history holds samples, and each trait gets
    // its own mean and sd series.
    if (model.band.size() > 0)
      band = model.band.series_meansd([k](const BandSample& b) { return b.polar_mean[k]; },
                                      [k](const BandSample& b) { return b.polar_sd[k]; });
    // polar[k] is moved only here, after the first loop has already read it for the top.
    out.push_back(sparkline_row(kTraits[k].label, std::move(polar[k]), 0.0f, 1.1f * polar_top,
                                false, kTraits[k].color, fixed(last.polar[k], 3), theme,
                                std::move(band)));
  }
}

// 24.
void append_segregation_section(std::vector<View>& out, const Model& model,
                                const lab::LabSample& last, const Theme& theme) {
  const auto& history = model.lab;
  out.push_back(section_title("[ SEGREGACI\xc3\x93N Moran's I ]", theme));
  for (std::size_t k = 0; k < 4; ++k) {
    std::optional<Band> band;
    // Same band rule as in the polarisation rows, using the Moran mean and sd.
    if (model.band.size() > 0)
      band = model.band.series_meansd([k](const BandSample& b) { return b.moran_mean[k]; },
                                      [k](const BandSample& b) { return b.moran_sd[k]; });
    out.push_back(sparkline_row(kTraits[k].label,
                                history.series([k](const lab::LabSample& s) { return s.moran[k]; }),
                                -1.0f, 1.0f, true, kTraits[k].color, fixed(last.moran[k], 2, true),
                                theme, std::move(band)));
  }
}

// 25. On one scale for the three tribes.
void append_tribes_section(std::vector<View>& out, const lab::LabHistory& history,
                           const lab::LabSample& last, const Theme& theme) {
  out.push_back(section_title("[ TRIBUS \xcf\x88 (k-means) ]", theme));
  std::array<std::vector<float>, 3> tribes;
  // The tribe top is floored at 1; a largest count of 40 gives high = 44.
  float tribe_top = 1.0f;
  for (std::size_t k = 0; k < 3; ++k) {
    tribes[k] =
        history.series([k](const lab::LabSample& s) { return static_cast<float>(s.tribes[k]); });
    tribe_top = std::max(tribe_top, largest(tribes[k]));
  }
  // The tribe rows have no band, and the value column shows the newest sample's count.
  for (std::size_t k = 0; k < 3; ++k)
    out.push_back(sparkline_row("tribu " + std::to_string(k), std::move(tribes[k]), 0.0f,
                                1.1f * tribe_top, false, kTribes[k], std::to_string(last.tribes[k]),
                                theme, std::nullopt));
}

// 26.
void append_topology_section(std::vector<View>& out, const lab::LabHistory& history,
                             const lab::LabSample& last, const Theme& theme) {
  out.push_back(section_title("[ TOPOLOG\xc3\x8d"
                              "A \xcf\x88 (Betti) ]",
                              theme));
  auto b0 = history.series([](const lab::LabSample& s) { return static_cast<float>(s.b0); });
  auto b1 = history.series([](const lab::LabSample& s) { return static_cast<float>(s.b1); });
  // Each Betti series gets its own scale with 15% headroom and a floor of 1: a largest b0 of 6
  // gives 6.9.
  const float b0_high = 1.15f * std::max(1.0f, largest(b0));
  const float b1_high = 1.15f * std::max(1.0f, largest(b1));
  out.push_back(sparkline_row("\xce\xb2\xe2\x82\x80 islas", std::move(b0), 0.0f, b0_high, false,
                              Color::rgba8(150, 200, 255), std::to_string(last.b0), theme,
                              std::nullopt));
  out.push_back(sparkline_row("\xce\xb2\xe2\x82\x81 anillos", std::move(b1), 0.0f, b1_high, false,
                              Color::rgba8(230, 160, 220), std::to_string(last.b1), theme,
                              std::nullopt));
}

} // namespace

// Sections are appended in a fixed order with a separator between them; the time-series sections
// need at least one sample.
void append_lab_tab(std::vector<View>& out, const Model& model, std::uint64_t population,
                    const Theme& theme, const ButtonPalette& buttons,
                    const tavok_widget_slider::SliderPalette& sliders) {
  // 1-4. Stability loop.
  out.push_back(section_title("[ HOMEOSTASIS ]", theme));
  append_stability_switch(out, model, buttons, sliders);
  out.push_back(separator(theme));
  // 5-16. Phase diagram.
  append_phase_section(out, model, theme, buttons);
  out.push_back(separator(theme));
  // 17-19. Ensemble.
  append_ensemble_section(out, model, theme, buttons);
  out.push_back(separator(theme));
  // 20. Nothing sampled yet: how to get samples.
  const auto& history = model.lab;
  // With an empty history, two hint labels end the tab after the ensemble section.
  if (history.size() == 0) {
    out.push_back(label_view(t("velmorin-run-hint-1"), 11, theme.fg_muted));
    out.push_back(label_view(t("velmorin-run-hint-2"), 11, theme.fg_muted));
    return;
  }
  // The newest sample fills the value column of the polarisation, segregation, tribe and topology
  // rows; the history is not empty here.
  const auto& last = history[history.size() - 1];
  // 20-26. The time series.
  append_population_section(out, model, population, theme);
  out.push_back(separator(theme));
  append_polarisation_section(out, model, last, theme);
  out.push_back(separator(theme));
  append_segregation_section(out, model, last, theme);
  out.push_back(separator(theme));
  append_tribes_section(out, history, last, theme);
  out.push_back(separator(theme));
  append_topology_section(out, history, last, theme);
}

} // namespace velmorin_app_tavok
