// The concepts tab: the live concepts, their buttons and the selected concept's editor.
#include <chrono>

#include "solvu_localize/localize.h"
#include "tavok_compositor/codes.h"
#include "tavok_widget_slider/slider.h"
#include "tavok_widget_text_input/view.h"
#include "velmorin_app_tavok/views.h"

namespace velmorin_app_tavok {

using solvu_localize::t;
using tavok_compositor::AlignItems;
using tavok_compositor::pct;
using tavok_compositor::pt;

namespace {

// Ids 0 to 8 index the table, so id 3 gives "casa". Any id of 9 or more gives "?".
std::string sprite_name(std::uint32_t id) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "\xe2\x80\x94", "iglesia", "banco", "casa", "laboratorio", "sol", "luna", "estrella", "vintrel"};
  return id < kNames.size() ? std::string(kNames[id]) : "?";
}

// Action numbers 0 to 5 map to names, so 4 gives "Replicar". Anything higher gives "?".
std::string action_name(std::uint8_t action) {
  static constexpr std::array<std::string_view, 6> kNames = {
      "Mover", "Extraer", "Sincronizar", "Intercambiar", "Replicar", "Degradar"};
  return action < kNames.size() ? std::string(kNames[action]) : "?";
}

// The selected row fills with bg_selected and computes its ink against the accent colour. Every
// other row uses bg_panel with the plain text colour. A click sends the row's index, and the enter
// animation is keyed by the concept's id rather than by its position.
View concept_row(const velmorin_core::Concepto& c, std::size_t index, bool selected,
                 const tavok_theme::Theme& theme) {
  // Only the selected row's ink needs working out.
  const SelectionInk ink = selected ? selection_ink(theme, theme.accent)
                                    : SelectionInk{theme.fg_text, theme.bg_row_hover};
  return View{}
      .row()
      .size(pct(100), pt(20))
      .padding(0, 6, 0, 8)
      .align_items(AlignItems::Center)
      .corner_radius(3.0)
      .fill(selected ? theme.bg_selected : theme.bg_panel)
      .hover_fill(ink.hover_fill)
      .text_aligned("\xc2\xb7  " + c.id, 12, ink.ink, 0)
      .text_max_lines(1, true)
      .text_break_anywhere()
      .on_click(Msg::SelectConcept{index})
      .animated_enter(key_of(c.id), std::chrono::milliseconds(160));
}

// Forwards to the slider widget with Msg as its message type, moving the label and the callback
// in.
template <class F>
View slider(std::string label, float value, float min, float max, const SliderPalette& p, F f) {
  return tavok_widget_slider::slider_view<Msg>(std::move(label), value, min, max, p, std::move(f));
}

// The concept-name field while renaming: focused, in the theme's input colours.
View name_field(const Model& model, const tavok_theme::Theme& theme) {
  // Every input colour comes from the theme. Only the shadow, corner radius, height and caret
  // settings are fixed here.
  tavok_widget_text_input::TextInputPalette palette;
  palette.bg = theme.bg_input;
  palette.bg_focus = theme.bg_input_focus;
  palette.border = theme.border;
  palette.border_focus = theme.border_focus;
  palette.text = theme.fg_text;
  palette.placeholder = theme.fg_placeholder;
  palette.caret = theme.fg_text;
  palette.selection = theme.bg_selected;
  palette.shadow_blur = 4.0;
  palette.shadow_alpha = 44;
  palette.shadow_dy = 1.5;
  palette.radius = 8.0f;
  palette.height = 34.0f;
  palette.show_caret = true;
  palette.elevated = true;
  // Each text-input event is wrapped in an IdField message. The same localized string serves as
  // the placeholder and as the aria label.
  return tavok_widget_text_input::text_input_view_full<Msg>(
             model.id_input, t("velmorin-slider-nombre"), true, palette,
             [](TextInputEvent event) { return Msg{Msg::IdField{std::move(event)}}; })
      .aria_label(t("velmorin-slider-nombre"));
}

// The energy trigger's value is printed with no decimals and the age trigger's as an integer. Any
// other alternative is labelled "Always".
std::string trigger_text(const velmorin_core::Trigger& trigger) {
  using namespace velmorin_core::trigger;
  if (const auto* e = std::get_if<EnergiaBajo>(&trigger))
    return "Energ\xc3\xad" "aBajo(" + fixed(e->value, 0) + ")";
  if (const auto* a = std::get_if<EdadSobre>(&trigger))
    return "EdadSobre(" + std::to_string(a->value) + ")";
  return "Always";
}

// The editor keeps a fixed order: title, then either the name field or the rename button, radius
// (0.5 to 20), sprite, the four modifiers, the hack section, and finally delete and deselect.
void append_editor(std::vector<View>& out, const Model& model, const velmorin_core::Concepto& c,
                   const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                   const SliderPalette& sliders) {
  out.push_back(separator(theme));
  out.push_back(section_title(t("velmorin-header-editar"), theme));
  if (model.renaming)
    out.push_back(name_field(model, theme));
  else
    out.push_back(panel_button("\xe2\x80\xa2 " + c.id + "  (\xe2\x9c\x8e renombrar)",
                               Msg::StartRename{}, buttons));
  out.push_back(
      slider(t("velmorin-slider-radius"), c.radius, 0.5f, 20.0f, sliders, [](SliderMove m) {
        return Msg{Msg::RadiusDelta{m.total, m.starts}};
      }));
  out.push_back(panel_button("sprite: " + std::to_string(c.sprite_id) + " (" +
                                 sprite_name(c.sprite_id) + ")",
                             Msg::CycleSprite{}, buttons));
  // kMods and mods share indices. Index i travels in ModDelta, so the handler knows which of the
  // four modifiers moved.
  static constexpr std::array<std::string_view, 4> kMods = {
      "velmorin-slider-materia", "velmorin-slider-psique", "velmorin-slider-poder",
      "velmorin-slider-oro"};
  const std::array<float, 4> mods = {c.mods.materia, c.mods.psique, c.mods.poder, c.mods.oro};
  for (std::uint8_t i = 0; i < 4; ++i)
    out.push_back(slider(t(kMods[i]), mods[i], -1.0f, 1.0f, sliders, [i](SliderMove m) {
      return Msg{Msg::ModDelta{i, m.total, m.starts}};
    }));
  out.push_back(label_view(t("velmorin-label-hack"), 11, theme.fg_muted));
  // ToggleHack is sent both to add a hack and to remove one. The trigger, value, action and
  // duration controls appear only while a hack exists.
  if (!c.hack) {
    out.push_back(panel_button(t("velmorin-add-hack"), Msg::ToggleHack{}, buttons));
  } else {
    const auto& hack = *c.hack;
    out.push_back(panel_button("trigger: " + trigger_text(hack.trigger), Msg::CycleTrigger{}, buttons));
    // One callback serves either trigger. Only the range differs: 0 to 100 for the energy
    // threshold and 0 to 1000 for age. Any other trigger gets no value slider.
    const auto value = [](SliderMove m) { return Msg{Msg::HackValueDelta{m.total, m.starts}}; };
    if (const auto* e = std::get_if<velmorin_core::trigger::EnergiaBajo>(&hack.trigger))
      out.push_back(slider("umbral", e->value, 0.0f, 100.0f, sliders, value));
    else if (const auto* a = std::get_if<velmorin_core::trigger::EdadSobre>(&hack.trigger))
      out.push_back(slider("edad", static_cast<float>(a->value), 0.0f, 1000.0f, sliders, value));
    out.push_back(panel_button("acci\xc3\xb3n: " + std::to_string(hack.forced_action) + " (" +
                                   action_name(hack.forced_action) + ")",
                               Msg::CycleAction{}, buttons));
    out.push_back(slider(t("velmorin-duration"), static_cast<float>(hack.duration), 1.0f, 500.0f,
                         sliders, [](SliderMove m) {
                           return Msg{Msg::HackDurationDelta{m.total, m.starts}};
                         }));
    out.push_back(panel_button(t("velmorin-remove-hack"), Msg::ToggleHack{}, buttons));
  }
  out.push_back(panel_button("\xf0\x9f\x97\x91  Borrar", Msg::DeleteConcept{}, buttons));
  out.push_back(panel_button("\xe2\x97\x8c  Deseleccionar", Msg::DeselectConcept{}, buttons));
}

} // namespace

void append_conceptos_tab(std::vector<View>& out, const Model& model,
                          const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                          const SliderPalette& sliders) {
  const auto& items = model.sim.world.conceptos.items;
  out.push_back(section_title(t("velmorin-header-conceptos"), theme));
  out.push_back(label_view(solvu_localize::t_args("velmorin-active-count",
                                                  {{"count", std::to_string(items.size())}}),
                           12, theme.fg_text));
  // A selection past the end of the list, such as index 4 with 3 concepts, highlights no row and
  // opens no editor.
  const bool in_range = model.selected && *model.selected < items.size();
  if (items.empty())
    out.push_back(label_view(t("velmorin-click-to-create"), 11, theme.fg_muted));
  for (std::size_t i = 0; i < items.size(); ++i)
    out.push_back(concept_row(items[i], i, in_range && *model.selected == i, theme));
  out.push_back(panel_button(t("velmorin-btn-create-concept"), Msg::CreateConcept{}, buttons));
  out.push_back(panel_button(t("velmorin-btn-seed-pack"), Msg::SeedPack{}, buttons));
  out.push_back(panel_button(t("velmorin-btn-clear"), Msg::ClearConcepts{}, buttons));
  out.push_back(panel_button(t("velmorin-btn-save"), Msg::SavePack{}, buttons));
  out.push_back(panel_button(t("velmorin-btn-load-saved"), Msg::LoadPack{}, buttons));
  if (in_range)
    append_editor(out, model, items[*model.selected], theme, buttons, sliders);
}

} // namespace velmorin_app_tavok
