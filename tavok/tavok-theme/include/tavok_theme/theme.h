#pragma once
// The toolkit's palette record: a display name and sixteen colours, each with a fixed role,
// plus the thirteen built-in themes.
//
// Colours are `platform::geom::Color`: four floats in [0, 1], sRGB-encoded, straight alpha.

#include <platform/geom/color.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tavok_theme {

using platform::geom::Color;

struct Theme {
  std::string_view name; // display name, static text ("Dark")

  Color bg_app;          // window background
  Color bg_panel;        // panel background
  Color bg_panel_alt;    // alternate panel background
  Color bg_input;        // input field background
  Color bg_input_focus;  // focused input field background
  Color bg_button;       // button background
  Color bg_button_hover; // button background under the pointer
  Color bg_selected;     // selection background
  Color bg_row_hover;    // row background under the pointer
  Color fg_text;         // text
  Color fg_muted;        // secondary text
  Color fg_placeholder;  // placeholder text
  Color fg_destructive;  // text of destructive actions and errors
  Color border;          // borders
  Color border_focus;    // border of the focused element
  Color accent;          // accent colour

  // The seven main themes, in cycling order: "Zozuda", "Zozuda Light", "Orvel", "Dark",
  // "Light", "Aurora", "Sunset".
  [[nodiscard]] static std::vector<Theme> all();
  // Exact, case-sensitive match among the main themes, then "Print", "WinXP", "macOS",
  // "Breeze", "Win3.1" and "CDE".
  [[nodiscard]] static std::optional<Theme> by_name(std::string_view name);
  // The main theme after the named one, wrapping; any other name gives "Zozuda".
  [[nodiscard]] static Theme next_after(std::string_view name);
  // "Dark".
  [[nodiscard]] static Theme default_theme();

  // `bg_app` halved when dark (luma < 0.5), else 7 % darker, quantised to 8 bits.
  [[nodiscard]] Color sunken() const;
  // Every colour but `fg_destructive` turned in hue by `degrees` at constant luminance, so
  // error colours keep their meaning.
  [[nodiscard]] Theme girado(float degrees) const;

  friend bool operator==(const Theme&, const Theme&) = default;
};

// The sixteen slots by their configuration key, in slot order.
struct SlotName {
  std::string_view key;
  Color Theme::*member;
};
[[nodiscard]] const std::array<SlotName, 16>& slot_names();

} // namespace tavok_theme
