#pragma once
// The side panel's lab tab: the stability loop, the phase diagram, the ensemble switch and
// the live time series. Rebuilt from the model at every frame; it keeps no state.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/geom/color.h"
#include "tavok_compositor/view.h"
#include "tavok_theme/theme.h"
#include "tavok_widget_button/button.h"
#include "tavok_widget_slider/slider.h"
#include "velmorin_app_tavok/model.h"

namespace velmorin_app_tavok {

// A mean series and its deviation series, drawn as a ±σ band.
using Band = std::pair<std::vector<float>, std::vector<float>>;

// Appends the tab's rows. `population` is the displayed world's agent count.
void append_lab_tab(std::vector<tavok_compositor::View<Msg>>& out, const Model& model,
                    std::uint64_t population, const tavok_theme::Theme& theme,
                    const tavok_widget_button::ButtonPalette& buttons,
                    const tavok_widget_slider::SliderPalette& sliders);
// The phase diagram's rows.
void append_phase_section(std::vector<tavok_compositor::View<Msg>>& out, const Model& model,
                          const tavok_theme::Theme& theme,
                          const tavok_widget_button::ButtonPalette& buttons);
// The population box over the lab history.
[[nodiscard]] tavok_compositor::View<Msg> n_sparkline_view(const Model& model,
                                                           const tavok_theme::Theme& theme);
// Label, sparkline (over its band, if any) and value text in one 22 px row.
[[nodiscard]] tavok_compositor::View<Msg>
sparkline_row(std::string label, std::vector<float> values, float low, float high, bool zero_line,
              platform::geom::Color color, std::string value, const tavok_theme::Theme& theme,
              std::optional<Band> band);

} // namespace velmorin_app_tavok
