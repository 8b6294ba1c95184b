/*
 * Answers theme lookups from the fixed tables in themes.h and derives colours from one theme: a
 * sunken background and a hue-turned copy. `slot_names` lists every colour member by key through
 * member pointers, and `girado` walks that list, so it needs no code per field.
 */
#include "tavok_theme/theme.h"

#include "channel_byte.h"
#include "tavok_theme/hue.h"
#include "themes.h"

namespace tavok_theme {
namespace {

// The channel's 8-bit value, back to [0, 1].
float quantise8(float x) {
  // Example: 0.5 becomes byte 128, which comes back as 128/255 ≈ 0.502.
  return static_cast<float>(detail::channel_byte(x)) / 255.0f;
}

} // namespace

std::vector<Theme> Theme::all() {
  const auto main = detail::main_themes();
  return {main.begin(), main.end()};
}

std::optional<Theme> Theme::by_name(std::string_view name) {
  for (const Theme& t : detail::built_in_themes()) {
    if (t.name == name)
      return t;
  }
  return std::nullopt;
}

Theme Theme::next_after(std::string_view name) {
  const auto main = detail::main_themes();
  // The last main theme wraps to index 0.
  for (std::size_t i = 0; i < main.size(); ++i) {
    if (main[i].name == name)
      return main[(i + 1) % main.size()];
  }
  return main.front();
}

Theme Theme::default_theme() {
  // Dereferenced without a check: "Dark" is in the built-in table, so the lookup always finds it.
  return *by_name("Dark");
}

Color Theme::sunken() const {
  const Color c = bg_app;
  // Luma of the stored (non-linear) components, summed in this order in single precision.
  const float luma = 0.0722f * c.b + (0.7152f * c.g + 0.2126f * c.r);
  // Example: Dark's bg_app 0x0e1016 has a luma near 0.06, so it is halved; red 14/255 becomes byte
  // 7.
  const float factor = luma < 0.5f ? 0.5f : 0.93f;
  return {quantise8(c.r * factor), quantise8(c.g * factor), quantise8(c.b * factor),
          quantise8(c.a)};
}

Theme Theme::girado(float degrees) const {
  Theme out = *this;
  for (const SlotName& slot : slot_names()) {
    // Compared by member pointer, so the skip follows the field, not its key text.
    if (slot.member != &Theme::fg_destructive)
      out.*slot.member = girar_matiz(this->*slot.member, degrees);
  }
  return out;
}

// Keys match the member names and follow declaration order. A new Theme colour needs an entry here
// (and a larger array), or girado leaves that colour unturned.
const std::array<SlotName, 16>& slot_names() {
  static constexpr std::array<SlotName, 16> kSlots{{
      {"bg_app", &Theme::bg_app},
      {"bg_panel", &Theme::bg_panel},
      {"bg_panel_alt", &Theme::bg_panel_alt},
      {"bg_input", &Theme::bg_input},
      {"bg_input_focus", &Theme::bg_input_focus},
      {"bg_button", &Theme::bg_button},
      {"bg_button_hover", &Theme::bg_button_hover},
      {"bg_selected", &Theme::bg_selected},
      {"bg_row_hover", &Theme::bg_row_hover},
      {"fg_text", &Theme::fg_text},
      {"fg_muted", &Theme::fg_muted},
      {"fg_placeholder", &Theme::fg_placeholder},
      {"fg_destructive", &Theme::fg_destructive},
      {"border", &Theme::border},
      {"border_focus", &Theme::border_focus},
      {"accent", &Theme::accent},
  }};
  return kSlots;
}

} // namespace tavok_theme
