#pragma once
// The window's view builders: bars, canvas, side panel and its tabs. Each is a pure function
// of the model (or of the values it is given) that returns a fresh node; user actions come
// back as messages only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/color.h"
#include "platform/geom/path.h"
#include "tavok_compositor/view.h"
#include "tavok_theme/theme.h"
#include "tavok_widget_button/button.h"
#include "tavok_widget_menubar/menubar.h"
#include "tavok_widget_slider/slider.h"
#include "velmorin_app_tavok/model.h"
#include "velmorin_core/metrics.h"

namespace velmorin_app_tavok {

using View = tavok_compositor::View<Msg>;
using tavok_widget_button::ButtonPalette;
using tavok_widget_slider::SliderMove;
using tavok_widget_slider::SliderPalette;

// The 2D canvas's background, #0b0d12.
inline constexpr platform::geom::Color kCanvasBackground{0.043137256f, 0.050980397f, 0.07058824f,
                                                         1.0f};
// The size the window starts with.
inline constexpr float kStartWidth = 1120.0f;
inline constexpr float kStartHeight = 720.0f;
// The window's fixed measures around the map: the bars above it, the side panel to its right.
inline constexpr float kMenuBarHeight = 30.0f;
inline constexpr float kStatusBarHeight = 34.0f;
inline constexpr float kHintBarHeight = 28.0f;
inline constexpr float kSidePanelWidth = 240.0f;

// Small builders shared by the bars and the panel's tabs.
[[nodiscard]] View label_view(std::string text, float size, platform::geom::Color color);
// A text cell in a row, taking the width the row's other cells leave (none at the least);
// `align` 0 left, 1 centred, 2 right. A caller that must keep it to one line chains
// `text_max_lines`.
[[nodiscard]] View growing_label(std::string text, float size, platform::geom::Color color,
                                 std::uint8_t align = 0);
[[nodiscard]] View stat_row(std::string label, std::string value, const tavok_theme::Theme& theme);
[[nodiscard]] View stepper_row(std::string label, Msg minus, Msg plus, const ButtonPalette& palette,
                               const tavok_theme::Theme& theme);
// SipHash-1-3 with zero keys over the text's bytes and a trailing 0xFF.
[[nodiscard]] std::uint64_t key_of(std::string_view text);
// The outline of a rounded rectangle with the corners (x, y) and (x + w, y + h), summed in
// single precision. The corners are ordered per axis (a NaN keeps the first corner's value);
// the one radius of all four corners is min(|r|, min(width, height) × 0.5), where a minimum
// with a NaN on one side gives the other side.
[[nodiscard]] platform::geom::BezPath rounded_rect_path(float x, float y, float w, float h,
                                                        float r);
// A 100 % × 1 px line in the theme's border colour.
[[nodiscard]] View separator(const tavok_theme::Theme& theme);
// A section title: size 11, muted.
[[nodiscard]] View section_title(std::string text, const tavok_theme::Theme& theme);
// A button of the panel: 100 % wide, 30 px high.
[[nodiscard]] View panel_button(std::string label, Msg msg, const ButtonPalette& palette);

// The label of an on/off button: "✓  " and `on_text`, or "○  " and `off_text`.
inline constexpr std::string_view kSwitchOn = "\xe2\x9c\x93  ";
inline constexpr std::string_view kSwitchOff = "\xe2\x97\x8b  ";
[[nodiscard]] std::string switch_label(bool on, std::string_view on_text,
                                       std::string_view off_text);

// The contrast the panel's inks are chosen for. Text of 10 to 12 px is drawn with soft edges:
// its strongest pixels reach only about nine tenths of the way from the fill to the ink, so an
// ink chosen at the bare 4.5:1 reads at 4.2 to 4.45:1 as drawn.
inline constexpr float kDrawnContrast = 5.0f;

// The panel's palettes for a theme.
// The theme with its text colours made readable (tavok_theme::readable_on, at kDrawnContrast)
// on the fills the window draws them over: the panels, rows under the pointer, inputs and plot
// boxes.
[[nodiscard]] tavok_theme::Theme readable_theme(tavok_theme::Theme theme);
// The accent as a text colour on the panel.
[[nodiscard]] platform::geom::Color accent_ink(const tavok_theme::Theme& theme);
// A selected row's text colour from `ink`, and its fill under the pointer: the row hover fill
// where one colour reads on both it and the selection, else the selection fill itself.
struct SelectionInk {
  platform::geom::Color ink;
  platform::geom::Color hover_fill;
};
[[nodiscard]] SelectionInk selection_ink(const tavok_theme::Theme& theme,
                                         platform::geom::Color ink);
[[nodiscard]] ButtonPalette panel_button_palette(const tavok_theme::Theme& theme);
[[nodiscard]] SliderPalette panel_slider_palette(const tavok_theme::Theme& theme);

// Decimal text with a fixed number of decimals; `sign` adds '+' to non-negative values.
[[nodiscard]] std::string fixed(float v, int decimals, bool sign = false);

// The live world's size, "240×240".
[[nodiscard]] std::string grid_label();

// The bars.
[[nodiscard]] View status_bar(const Model& model, const tavok_theme::Theme& theme);
[[nodiscard]] View onboarding_bar(const tavok_theme::Theme& theme);
// The clipping box around the plan's canvas; `view` adds its handlers.
[[nodiscard]] View canvas_pane(std::shared_ptr<const velmorin_render_plan::RenderPlan> plan,
                               float pan_x, float pan_y);
// The same with the plan's picture, stretched by `zoom` (the map's scale over the plan's).
[[nodiscard]] View canvas_pane(std::shared_ptr<const velmorin_render_plan::RenderPlan> plan,
                               std::shared_ptr<const velmorin_canvas_tavok::PlanPicture> picture,
                               float pan_x, float pan_y, float zoom = 1);
// Where `view` lays the map pane out in the model's window, for the plan job's picture: under
// the bars, left of the side panel.
[[nodiscard]] tavok_compositor::PaintRect map_pane_rect(const Model& model);
// The 2D canvas with its click, drag and scroll handlers.
[[nodiscard]] View canvas_with_handlers(const Model& model);
[[nodiscard]] std::vector<View> tab_bar_view(const Model& model, const ButtonPalette& palette);

// The side panel and its tabs.
[[nodiscard]] View side_panel(const Model& model, const velmorin_core::WorldStats& stats,
                              const velmorin_core::PsiMetrics& psi,
                              const tavok_theme::Theme& theme);
void append_mundo_tab(std::vector<View>& out, const Model& model,
                      const velmorin_core::WorldStats& stats, const tavok_theme::Theme& theme,
                      const ButtonPalette& buttons, const SliderPalette& sliders);
void append_conceptos_tab(std::vector<View>& out, const Model& model,
                          const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                          const SliderPalette& sliders);
void append_psi_tab(std::vector<View>& out, const Model& model,
                    const velmorin_core::WorldStats& stats, const velmorin_core::PsiMetrics& psi,
                    const tavok_theme::Theme& theme, const ButtonPalette& buttons,
                    const SliderPalette& sliders);
void append_vista_tab(std::vector<View>& out, const Model& model, const tavok_theme::Theme& theme,
                      const ButtonPalette& buttons, const SliderPalette& sliders);
[[nodiscard]] View param_slider(std::string label, ParamSlot slot, float value, float max,
                                const SliderPalette& palette);
// The stability loop's switch and its target slider; the world and lab tabs both show them.
void append_stability_switch(std::vector<View>& out, const Model& model,
                             const ButtonPalette& buttons, const SliderPalette& sliders);
[[nodiscard]] View z_slider(std::string label, std::uint8_t index, float value,
                            const SliderPalette& palette);

// The epoch of a world's statistics: "colapso", "hambruna", "imperio", "edad-de-oro", "auge"
// or "equilibrio".
[[nodiscard]] std::string epoch_label(const velmorin_core::WorldStats& stats);

// The menubar's inputs for a menu; `menu` and `theme` must outlive the returned record.
[[nodiscard]] tavok_widget_menubar::MenuBarSpec<Msg> menubar_spec(const app_bus::AppMenu& menu,
                                                                  std::optional<std::size_t> open,
                                                                  const tavok_theme::Theme& theme,
                                                                  float window_w, float window_h);

// The opening progress of a tween now.
[[nodiscard]] float tween_progress(const tavok_motion::Tween<float>& tween);

} // namespace velmorin_app_tavok
