// The side panel: header, tab row, play and reseed, and the active tab; the world tab.
#include <chrono>
#include <cmath>
#include <limits>

#include "solvu_localize/localize.h"
#include "tavok_widget_slider/slider.h"
#include "velmorin_app_tavok/lab_tab.h"
#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {

using solvu_localize::t;
using tavok_compositor::pct;
using tavok_compositor::pt;

namespace {

// Every tab is as wide as its label reads when selected, "▸ " included, so no box moves with
// the selection; a tab narrower than a pointer's target (ψ, Lab) is widened to one. Five such
// boxes fit the panel's 212 px content box only with small labels: with 3 px beside each label
// and 2 px between the tabs they take 209 px at 9 px, already 217 at 9.5 px. The labels'
// widths, not equal shares, set the boxes; what is left is shared out.
constexpr float kTabLabelSize = 9;
// Set as both the left and right padding of the visible button and of its unseen twin, so both
// boxes measure the label the same way.
constexpr float kTabPadding = 3;
// The horizontal gap between neighbouring tabs in the tab row that `side_panel` builds.
constexpr float kTabGap = 2;
// The floor on each tab column's width; a column whose label measures narrower is widened to this.
constexpr float kTabMinWidth = 32;
// Applied on every side of the scrolled content column in `side_panel`.
constexpr float kPanelPadding = 14;

// Put in front of the active tab's label only, but always carried by the unseen twin, so a tab's
// width never depends on whether it is selected.
constexpr std::string_view kTabMarker = "\xe2\x96\xb8 ";
// Index i is cast to `PanelTab` in `tab_bar_view`, and `side_panel` indexes this array with
// `panel_tab` to key its animation. The order here must therefore follow the enum's order, or a
// label would select and animate a different tab.
constexpr std::array<std::string_view, 5> kTabLabels = {"Mundo", "Conceptos", "\xcf\x88", "Lab",
                                                        "Vista"};

// Records a height of the side panel as painted: its own, or its scrolled content's. An empty
// paint keeps the last height.
struct PanelProbe {
  // Filled in by the caller with the model's slot. The call operator is const, so a height is
  // recorded through `escribir`, not by changing this member.
  tavok_widget_scroll::AltoVisible height;
  void operator()(platform::vector::Scene&, tavok_text::Typesetter&,
                  tavok_compositor::PaintRect r) const {
    if (r.h > 0)
      height.escribir(r.h);
  }
};

// The target as a u32: fraction dropped, negative and NaN give 0, saturating above.
std::uint32_t target_u32(float v) {
  // Written as a negated comparison because any comparison with NaN is false: NaN, 0 and -3.5 all
  // return 0 here.
  if (!(v > 0.0f))
    return 0;
  // As a float this literal rounds to 2^32, so the test catches exactly the values a cast would
  // overflow. The largest float below it, 4294967040, still converts normally.
  if (v >= 4294967295.0f)
    return std::numeric_limits<std::uint32_t>::max();
  // The conversion drops the fraction toward zero: 12.9 gives 12.
  return static_cast<std::uint32_t>(v);
}

// One slider row: its text, the parameter it edits, and the slider's upper bound. The lower bound
// is always 0 (see `param_slider`).
struct ParamRow {
  std::string_view label;
  ParamSlot slot;
  float max;
};

} // namespace

// Returns one column per entry of `kTabLabels`, in that order. Each column holds the clickable
// button and, under it, a hidden zero-height copy of the selected label. The column's auto width
// is therefore the wider of the two, and flex growth then shares out the row's leftover width.
std::vector<View> tab_bar_view(const Model& model, const ButtonPalette& palette) {
  std::vector<View> out;
  for (std::size_t i = 0; i < kTabLabels.size(); ++i) {
    const auto tab = static_cast<PanelTab>(i);
    const bool active = model.panel_tab == tab;
    ButtonPalette p = palette;
    // The active tab is marked by the palette's hover background, besides the marker in its label.
    if (active)
      p.bg = palette.bg_hover;
    const std::string selected_label = std::string(kTabMarker) + std::string(kTabLabels[i]);
    auto style = tavok_widget_button::standard_style();
    // Auto width lets the label set the box; the 26 pt height matches the row and the column that
    // hold it.
    style.size = {tavok_compositor::Dimension::auto_(), pt(26)};
    style.padding.left = style.padding.right = pt(kTabPadding);
    std::vector<View> kids;
    kids.push_back(tavok_widget_button::button_styled<Msg>(
        active ? selected_label : std::string(kTabLabels[i]), style, 1, p, Msg::SelectTab{tab},
        kTabLabelSize));
    // An unseen copy of the selected label, no height, out of the accessibility tree: it
    // holds the tab at that label's width whichever tab is selected.
    tavok_compositor::SemanticsSpec unseen;
    unseen.hidden = true;
    // Zero height and an all-zero colour leave nothing visible; it only widens the column.
    kids.push_back(View{}
                       .height(pt(0))
                       .padding(0, kTabPadding, 0, kTabPadding)
                       .text_aligned(selected_label, kTabLabelSize, {0, 0, 0, 0}, 1)
                       .text_max_lines(1, false)
                       .semantics(std::move(unseen)));
    // Auto basis starts each tab at its measured width. Growth 1 gives it a share of what is left,
    // and shrink 0 keeps it from ever dropping below its label's width.
    out.push_back(View{}
                      .column()
                      .width(tavok_compositor::Dimension::auto_())
                      .height(pt(26))
                      .flex_basis(tavok_compositor::Dimension::auto_())
                      .flex_grow(1)
                      .flex_shrink(0)
                      .min_width(pt(kTabMinWidth))
                      .children(std::move(kids)));
  }
  return out;
}

// Always ranges from 0 to `max`. The lambda captures `slot` by value, so every move message from
// this slider names its own parameter.
View param_slider(std::string label, ParamSlot slot, float value, float max,
                  const SliderPalette& palette) {
  return tavok_widget_slider::slider_view<Msg>(
      std::move(label), value, 0.0f, max, palette, [slot](SliderMove m) {
        return Msg{Msg::ParamDelta{slot, m.total, m.starts}};
      });
}

// Adds exactly two views: the loop switch, labelled from whether `model.stability` holds a value,
// and a 0–4000 slider whose moves arrive as `TargetDelta`.
void append_stability_switch(std::vector<View>& out, const Model& model,
                             const ButtonPalette& buttons, const SliderPalette& sliders) {
  out.push_back(panel_button(
      switch_label(model.stability.has_value(), "Lazo: ON (sostiene N)", "Lazo: OFF (manual)"),
      Msg::ToggleStability{}, buttons));
  out.push_back(tavok_widget_slider::slider_view<Msg>(
      "objetivo N", model.target_n, 0.0f, 4000.0f, sliders, [](SliderMove m) {
        return Msg{Msg::TargetDelta{m.total, m.starts}};
      }));
}

// Tests run in order and the first match wins. With population 100, total energy 2000, layer 0 at
// 9000 and gini 0.4, e is 20 and m is 90: not famine, not empire, no golden age (e ≤ 25), so
// "auge".
std::string epoch_label(const velmorin_core::WorldStats& stats) {
  const auto n = stats.population;
  // Also keeps a population of 0 from reaching the divisions below.
  if (n <= 4)
    return "colapso";
  const float nf = static_cast<float>(n);
  const float e = stats.total_energy / nf;
  const float m = stats.layer_totals[0] / nf;
  const float g = stats.gini;
  // Checked before inequality, so a starving population with gini above 0.55 still reads as
  // famine.
  if (e < 8.0f && m < 30.0f)
    return "hambruna";
  if (g > 0.55f)
    return "imperio";
  if (e > 25.0f && m > 60.0f && g < 0.35f)
    return "edad-de-oro";
  if (m > 80.0f)
    return "auge";
  return "equilibrio";
}

namespace {

void append_metrics_section(std::vector<View>& out, const Model& model,
                            const velmorin_core::WorldStats& stats,
                            const tavok_theme::Theme& theme) {
  out.push_back(section_title(t("velmorin-header-metricas"), theme));
  out.push_back(stat_row(t("velmorin-stat-population"), std::to_string(stats.population), theme));
  out.push_back(stat_row(t("velmorin-stat-epoca"), epoch_label(stats), theme));
  out.push_back(stat_row(t("velmorin-stat-materia"), fixed(stats.layer_totals[0], 0), theme));
  out.push_back(stat_row(t("velmorin-stat-oro"), fixed(stats.layer_totals[3], 0), theme));
  out.push_back(stat_row(t("velmorin-stat-energia"), fixed(stats.total_energy, 0), theme));
  out.push_back(stat_row(t("velmorin-stat-gini-energia"), fixed(stats.gini, 3), theme));
  out.push_back(stat_row(t("velmorin-stat-edad-media"), fixed(stats.mean_age, 1), theme));
  // The season factor for the simulation's current tick, shown to two decimals.
  const float season = model.sim.params.season_factor(model.sim.ticks);
  out.push_back(stat_row("season\xc3\x97", fixed(season, 2), theme));
}

void append_actions_section(std::vector<View>& out, const velmorin_core::WorldStats& stats,
                            const tavok_theme::Theme& theme) {
  out.push_back(section_title("[ ACCIONES ACTUALES ]", theme));
  static constexpr std::array<std::string_view, 6> kActions = {
      "velmorin-action-mover",        "velmorin-action-extraer",  "velmorin-action-sincronizar",
      "velmorin-action-intercambiar", "velmorin-action-replicar", "velmorin-action-degradar"};
  // Key i is paired with `action_counts[i]`, so this list must stay in the counts' order.
  for (std::size_t i = 0; i < kActions.size(); ++i)
    out.push_back(stat_row(t(kActions[i]), std::to_string(stats.action_counts[i]), theme));
}

void append_stability_section(std::vector<View>& out, const Model& model,
                              const velmorin_core::WorldStats& stats,
                              const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                              const SliderPalette& sliders) {
  out.push_back(section_title("[ ESTABILIDAD ]", theme));
  append_stability_switch(out, model, buttons, sliders);
  // Passed through `target_u32`, so a negative or NaN target shows 0 and a fraction is dropped.
  const std::string target = std::to_string(target_u32(model.target_n));
  if (!model.stability) {
    out.push_back(stat_row("objetivo", target, theme));
  } else {
    const auto& c = *model.stability;
    out.push_back(stat_row("N \xe2\x86\x92 objetivo",
                           std::to_string(stats.population) + " \xe2\x86\x92 " + target, theme));
    // Interpolates between the controller's bounds by `u`: with min 0.01, max 0.05 and u 0.5 it
    // shows 0.0300.
    out.push_back(stat_row("regrowth (auto)", fixed(c.min + (c.max - c.min) * c.u, 4), theme));
  }
}

// Each row's third value is that slider's upper bound; each group is drawn under its title by
// `append_param_group`.
constexpr std::array<ParamRow, 6> kMotor = {{
    {"climb", ParamSlot::ClimbCost, 0.5f},
    {"move", ParamSlot::MoveCost, 0.5f},
    {"diffuse", ParamSlot::DiffusionRate, 0.5f},
    {"entropy", ParamSlot::EntropyRate, 0.05f},
    {"season T", ParamSlot::SeasonPeriod, 500.0f},
    {"season A", ParamSlot::SeasonAmplitude, 1.0f},
}};
constexpr std::array<ParamRow, 7> kEconomy = {{
    {"extraer", ParamSlot::ExtractRate, 6.0f},
    {"trueque", ParamSlot::TradeAmount, 5.0f},
    {"regrowth", ParamSlot::RegrowthRate, 0.1f},
    {"carga", ParamSlot::CarryingCapacity, 100.0f},
    {"metabol", ParamSlot::MetabolicCost, 0.5f},
    {"replica", ParamSlot::ReplicateThreshold, 100.0f},
    {"abundan", ParamSlot::AbundanceThreshold, 150.0f},
}};
constexpr std::array<ParamRow, 8> kKinetics = {{
    {"velocid", ParamSlot::MoveSpeed, 4.0f},
    {"sync", ParamSlot::SyncRate, 1.0f},
    {"cicatriz", ParamSlot::DegrPerExtract, 0.2f},
    {"herencia", ParamSlot::ChildEnergyFrac, 1.0f},
    {"", ParamSlot::FightDamage, 20.0f}, // the catalog's label
    {"absorbe", ParamSlot::AbsorbFrac, 1.0f},
    {"desespe", ParamSlot::DesperationThreshold, 30.0f},
    {"edad max", ParamSlot::MaxEdad, 20000.0f},
}};

// A titled group of parameter sliders.
void append_param_group(std::vector<View>& out, std::string title, std::span<const ParamRow> rows,
                        const velmorin_core::SimParams& params, const tavok_theme::Theme& theme,
                        const SliderPalette& sliders) {
  out.push_back(section_title(std::move(title), theme));
  for (const auto& r : rows) {
    // The damage row takes its text from the localized catalog rather than from its empty table
    // label.
    std::string label =
        r.slot == ParamSlot::FightDamage ? t("velmorin-damage") : std::string(r.label);
    out.push_back(
        param_slider(std::move(label), r.slot, param_value(params, r.slot), r.max, sliders));
  }
}

void append_scenario_section(std::vector<View>& out, const Model& model,
                             const tavok_theme::Theme& theme, const ButtonPalette& buttons) {
  out.push_back(section_title("[ SCENARIO ]", theme));
  // An index past the end of the built-in list shows the first scenario instead of reading out of
  // bounds.
  const std::size_t index =
      model.scenario_index < packs::BUILTIN_SCENARIOS.size() ? model.scenario_index : 0;
  const std::string name(packs::BUILTIN_SCENARIOS[index].name);
  out.push_back(
      panel_button("pack: " + name + " (\xe2\x96\xb8 ciclar)", Msg::NextScenario{}, buttons));
  out.push_back(panel_button(solvu_localize::t_args("velmorin-btn-load-named", {{"name", name}}),
                             Msg::LoadScenario{}, buttons));
}

} // namespace

// Lays out metrics, actions, stability, three parameter groups, the scenario pack and the grid
// label, with a separator between consecutive sections.
void append_mundo_tab(std::vector<View>& out, const Model& model,
                      const velmorin_core::WorldStats& stats, const tavok_theme::Theme& theme,
                      const ButtonPalette& buttons, const SliderPalette& sliders) {
  const auto& params = model.sim.params;
  append_metrics_section(out, model, stats, theme);
  out.push_back(separator(theme));
  append_actions_section(out, stats, theme);
  out.push_back(separator(theme));
  append_stability_section(out, model, stats, theme, buttons, sliders);
  out.push_back(separator(theme));
  append_param_group(out, "[ MOTOR ]", kMotor, params, theme, sliders);
  out.push_back(separator(theme));
  append_param_group(out,
                     "[ ECONOM\xc3\x8d"
                     "A ]",
                     kEconomy, params, theme, sliders);
  out.push_back(separator(theme));
  append_param_group(out, "[ CIN\xc3\x89TICA ]", kKinetics, params, theme, sliders);
  out.push_back(separator(theme));
  append_scenario_section(out, model, theme, buttons);
  out.push_back(separator(theme));
  out.push_back(label_view("grilla " + grid_label(), 11, theme.fg_muted));
}

View side_panel(const Model& model, const velmorin_core::WorldStats& stats,
                const velmorin_core::PsiMetrics& psi, const tavok_theme::Theme& theme) {
  const auto buttons = panel_button_palette(theme);
  const auto sliders = panel_slider_palette(theme);

  std::vector<View> body;
  // Only the active tab's content is built; each branch appends to `body`.
  switch (model.panel_tab) {
  case PanelTab::Mundo:
    append_mundo_tab(body, model, stats, theme, buttons, sliders);
    break;
  case PanelTab::Conceptos:
    append_conceptos_tab(body, model, theme, buttons, sliders);
    break;
  case PanelTab::Psi:
    append_psi_tab(body, model, stats, psi, theme, buttons, sliders);
    break;
  case PanelTab::Lab:
    append_lab_tab(body, model, stats.population, theme, buttons, sliders);
    break;
  case PanelTab::Vista:
    append_vista_tab(body, model, theme, buttons, sliders);
    break;
  }
  // Clamped to the last index, so a `panel_tab` beyond the five labels still keys the 320 ms
  // slide-in from 24 pt below with a valid label.
  const auto tab_index = std::min<std::size_t>(static_cast<std::size_t>(model.panel_tab), 4);
  auto tab_body =
      View{}
          .column()
          .width(pct(100))
          .height(tavok_compositor::Dimension::auto_())
          .gap(0, 10)
          .flex_shrink(0)
          .animated_enter_from(key_of(kTabLabels[tab_index]), std::chrono::milliseconds(320),
                               platform::geom::Affine::translate(0, 24))
          .children(std::move(body));

  std::vector<View> column;
  column.push_back(label_view(t("velmorin-header-sim"), 11, theme.fg_muted));
  column.push_back(View{}
                       .row()
                       .width(pct(100))
                       .height(pt(26))
                       .gap(kTabGap, 0)
                       .children(tab_bar_view(model, buttons)));
  // The label follows `running`; the same message toggles in both states.
  column.push_back(panel_button(t(model.sim.running ? "velmorin-btn-pause" : "velmorin-btn-resume"),
                                Msg::TogglePlay{}, buttons));
  column.push_back(panel_button(t("velmorin-btn-reseed"), Msg::Reseed{}, buttons));
  column.push_back(separator(theme));
  column.push_back(std::move(tab_body));

  std::vector<View> inner;
  // Takes what the scrolled column leaves empty at the panel's bottom, so the panel never
  // shows less than its full height of content: the content can shrink (a concept deleted)
  // below an offset the next scroll has not yet brought back.
  inner.push_back(View{}.width(pct(100)).flex_basis(pt(0)).flex_grow(1).min_height(pt(0)));
  // The negative top margin shifts the column up by the scroll offset. A minimum height of 100%
  // makes it fill the panel, and shrink 0 lets taller content overflow, to be cut off by the outer
  // view's clipping. Its probe records the content's height.
  inner.push_back(View{}
                      .column()
                      .width(pct(100))
                      .height(tavok_compositor::Dimension::auto_())
                      .min_height(pct(100))
                      .margin(-model.panel_scroll, 0, 0, 0)
                      .padding(kPanelPadding)
                      .gap(0, 10)
                      .flex_shrink(0)
                      .paint_with(PanelProbe{model.panel_content_height})
                      .children(std::move(column)));
  // Fixed width and full height; its own probe records the panel's height. Only the vertical
  // scroll delta is passed on, as `ScrollPanel`; the horizontal delta is ignored.
  return View{}
      .column()
      .size(pt(kSidePanelWidth), pct(100))
      .flex_grow(0)
      .flex_shrink(0)
      .fill(theme.bg_panel)
      .paint_with(PanelProbe{model.panel_height})
      .clip_children()
      .on_scroll([](float, float dy) -> std::optional<Msg> { return Msg{Msg::ScrollPanel{dy}}; })
      .children(std::move(inner));
}

} // namespace velmorin_app_tavok
