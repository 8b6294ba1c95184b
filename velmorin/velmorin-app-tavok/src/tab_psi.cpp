// The ψ tab (psyche spread, contagion, policy, polarisation and Moran's I, tribes) and the
// view tab (2D or 3D, camera, render mode, relief weights, rewind).
#include "solvu_localize/localize.h"
#include "tavok_widget_slider/slider.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {

using solvu_localize::t;
namespace rm = velmorin_render_plan::render_mode;

namespace {

// Short labels for the four psi traits in index order, used by the polarisation and Moran rows.
constexpr std::array<std::string_view, 4> kTraits = {"ORDEN", "MIEDO", "CURIO", "CORR"};

} // namespace

// Relief-weight slider with a range of -2 to 2. The index names the weight in ZWeightDelta; the
// view tab passes 0 to 4 for materia, psique, poder, oro and degradación.
View z_slider(std::string label, std::uint8_t index, float value, const SliderPalette& palette) {
  return tavok_widget_slider::slider_view<Msg>(
      std::move(label), value, -2.0f, 2.0f, palette, [index](SliderMove m) {
        return Msg{Msg::ZWeightDelta{index, m.total, m.starts}};
      });
}

// The stats and psi metrics come from the caller, and this function only formats them.
void append_psi_tab(std::vector<View>& out, const Model& model,
                    const velmorin_core::WorldStats& stats, const velmorin_core::PsiMetrics& psi,
                    const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                    const SliderPalette& sliders) {
  const auto& p = model.sim.params;
  out.push_back(section_title("[ DIVERSIDAD \xcf\x88 ]", theme));
  static constexpr std::array<std::string_view, 4> kVar = {
      "velmorin-stat-var-psi-orden", "velmorin-stat-var-psi-miedo",
      "velmorin-stat-var-psi-curiosidad", "velmorin-stat-var-psi-corruptib"};
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(stat_row(t(kVar[i]), fixed(stats.psi_var[i], 3), theme));
  out.push_back(separator(theme));

  out.push_back(section_title("[ CONTAGIO SOCIAL ]", theme));
  // Each upper bound given here equals the slot table's maximum for that field, which is also
  // where set_param_value clamps.
  out.push_back(param_slider("psi mod", ParamSlot::PsiEffectModulation, p.psi_effect_modulation,
                             1.0f, sliders));
  out.push_back(param_slider("radio soc", ParamSlot::SocialRadius, p.social_radius, 30.0f, sliders));
  out.push_back(param_slider("contagio", ParamSlot::ContagionRate, p.contagion_rate, 0.5f, sliders));
  out.push_back(param_slider("homofilia", ParamSlot::HomophilyThreshold, p.homophily_threshold,
                             2.0f, sliders));
  out.push_back(panel_button(switch_label(p.big_five, "Big Five: ON (5D)", "Big Five: OFF (4D)"),
                             Msg::ToggleBigFive{}, buttons));
  // The reevaluation period appears only under PsiArgmax; the fixed policy shows a localized label
  // instead.
  out.push_back(panel_button(p.action_policy == velmorin_core::ActionPolicy::PsiArgmax
                                 ? std::string(kSwitchOn) + "Pol\xc3\xadtica: PsiArgmax (T=" +
                                       std::to_string(p.policy_reeval_period) + ")"
                                 : t("velmorin-policy-fixed"),
                             Msg::TogglePsiPolicy{}, buttons));
  out.push_back(separator(theme));

  out.push_back(section_title("[ POLARIZACI\xc3\x93N Esteban-Ray ]", theme));
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(stat_row("polar " + std::string(kTraits[i]), fixed(psi.polar[i], 4), theme));
  out.push_back(section_title("[ Moran's I (autocorr.) ]", theme));
  for (std::size_t i = 0; i < 4; ++i)
    out.push_back(stat_row("Moran " + std::string(kTraits[i]), fixed(psi.moran[i], 3, true), theme));
  // The rows for the fifth trait appear only while big_five is on.
  if (p.big_five) {
    out.push_back(stat_row("polar EXTRA", fixed(psi.polar5, 4), theme));
    out.push_back(stat_row("Moran EXTRA", fixed(psi.moran5, 3, true), theme));
  }
  if (std::holds_alternative<rm::Tribes>(model.plan_config.mode)) {
    static constexpr std::array<std::string_view, 3> kColours = {"magenta", "cian", "amarillo"};
    // Counts agents per cluster and skips labels of 3 or more, so labels {0, 2, 2, 5} give counts
    // of 1, 0 and 2.
    std::array<std::size_t, 3> counts{};
    for (const auto label : model.sim.labels)
      if (label < 3)
        ++counts[label];
    out.push_back(separator(theme));
    out.push_back(section_title("[ TRIBUS k-means ]", theme));
    for (std::size_t k = 0; k < 3; ++k)
      out.push_back(stat_row("cluster " + std::to_string(k) + "  (" + std::string(kColours[k]) + ")",
                             std::to_string(counts[k]), theme));
  }
}

void append_vista_tab(std::vector<View>& out, const Model& model, const tavok_theme::Theme& theme,
                      const ButtonPalette& buttons, const SliderPalette& sliders) {
  out.push_back(section_title("[ DIMENSI\xc3\x93N ]", theme));
  out.push_back(panel_button(model.mode_3d
                                 ? std::string(kSwitchOn) + "Vista: 3D voxel (drag orbita)"
                                 : t("velmorin-view-2d-iso"),
                             Msg::ToggleMode3d{}, buttons));
  out.push_back(separator(theme));

  out.push_back(section_title("[ C\xc3\x81MARA ]", theme));
  out.push_back(panel_button("Recentrar (R)  \xc2\xb7  zoom " + fixed(model.projector.scale, 1) +
                                 "\xc3\x97",
                             Msg::ResetCamera{}, buttons));
  out.push_back(label_view(t("velmorin-map-drag-hint"), 10, theme.fg_muted));
  out.push_back(separator(theme));

  out.push_back(section_title("[ MODO RENDER ]", theme));
  // Any mode that is neither heatmap nor tribes keeps this default label.
  std::string mode = "Render: compuesto";
  if (const auto* heat = std::get_if<rm::Heatmap>(&model.plan_config.mode)) {
    static constexpr std::array<std::string_view, 5> kLayers = {"materia", "psique", "poder", "oro",
                                                                "degrad."};
    // Heatmap layers 0 to 4 have names, and any other layer is shown as "?".
    const auto layer = static_cast<std::size_t>(heat->layer);
    mode = "Render: heatmap " + std::string(layer < kLayers.size() ? kLayers[layer] : "?");
  } else if (std::holds_alternative<rm::Tribes>(model.plan_config.mode)) {
    mode = "Render: tribus \xcf\x88 (k-means)";
  }
  out.push_back(panel_button(std::move(mode), Msg::CycleRenderMode{}, buttons));
  out.push_back(panel_button(switch_label(model.trails, "Trayectorias: ON", "Trayectorias: OFF"),
                             Msg::ToggleTrails{}, buttons));
  out.push_back(panel_button(
      switch_label(model.plan_config.texture, "Textura: ON", "Textura: OFF"), Msg::ToggleTexture{},
      buttons));
  // The Andean style counts as on whenever terrace_levels is not zero.
  out.push_back(panel_button(switch_label(model.plan_config.terrace_levels != 0,
                                          "Estampa andina: ON", "Estampa andina: OFF"),
                             Msg::ToggleAndina{}, buttons));
  out.push_back(separator(theme));

  out.push_back(section_title("[ RELIEVE VISUAL ]", theme));
  const auto& w = model.zweights;
  out.push_back(z_slider(t("velmorin-slider-materia"), 0, w.materia, sliders));
  out.push_back(z_slider(t("velmorin-slider-psique"), 1, w.psique, sliders));
  out.push_back(z_slider(t("velmorin-slider-poder"), 2, w.poder, sliders));
  out.push_back(z_slider(t("velmorin-slider-oro"), 3, w.oro, sliders));
  out.push_back(z_slider("degrad.", 4, w.degradacion, sliders));
  out.push_back(panel_button(t(model.sync_relief ? "velmorin-sync-on" : "velmorin-sync-off"),
                             Msg::SyncRelief{}, buttons));
  out.push_back(separator(theme));

  out.push_back(section_title("[ REWIND ]", theme));
  const std::size_t len = model.sim.history.size();
  // With fewer than two history entries the slider still spans 0 to 1, so its range is never
  // empty. The ScrubDelta handler clamps to history.size()-1, and with one entry that is 0.
  const float max = len >= 2 ? static_cast<float>(len - 1) : 1.0f;
  out.push_back(tavok_widget_slider::slider_view<Msg>(
      "rewind", static_cast<float>(model.sim.scrub), 0.0f, max, sliders, [](SliderMove m) {
        return Msg{Msg::ScrubDelta{m.total, m.starts}};
      }));
  // The return-to-live button appears only while scrubbed back, and it shows how many steps back
  // the view is.
  if (model.sim.scrub != 0)
    out.push_back(panel_button("\xe2\x96\xb6  Vivo (estabas " + std::to_string(model.sim.scrub) +
                                   " atr\xc3\xa1s)",
                               Msg::RewindHome{}, buttons));
}

} // namespace velmorin_app_tavok
