#pragma once
// Text that reads: the contrast ratio of two colours and the ink that reaches a wanted ratio
// on every fill it is drawn over, kept as close to the wanted ink as the fills allow.

#include <platform/geom/color.h>

#include <initializer_list>
#include <span>

namespace tavok_theme {

using platform::geom::Color;

// The ratio below which text is hard to read (normal-size text).
inline constexpr float kReadableContrast = 4.5f;

// (lighter + 0.05) / (darker + 0.05) over relative luminances, from 1 to 21. Alpha is ignored:
// both colours are taken as opaque.
[[nodiscard]] float contrast_ratio(const Color& a, const Color& b);

// The smallest contrast of `ink` against any of `fills`; 21 for no fills.
[[nodiscard]] float worst_contrast(const Color& ink, std::span<const Color> fills);
[[nodiscard]] inline float worst_contrast(const Color& ink, std::initializer_list<Color> fills) {
  return worst_contrast(ink, std::span<const Color>(fills.begin(), fills.size()));
}

// `ink` itself when it reads at `wanted` on every fill. Otherwise `ink` darkened (towards
// black) or lightened (towards white), keeping its hue, to the readable luminance nearest its
// own; when no luminance reads on all fills at once, black or white, whichever reads better
// on the worst of them. Alpha is kept. A caller asks for more than kReadableContrast where
// its text loses contrast as drawn (small text with soft edges).
[[nodiscard]] Color readable_on(const Color& ink, std::span<const Color> fills,
                                float wanted = kReadableContrast);
[[nodiscard]] inline Color readable_on(const Color& ink, std::initializer_list<Color> fills,
                                       float wanted = kReadableContrast) {
  return readable_on(ink, std::span<const Color>(fills.begin(), fills.size()), wanted);
}

} // namespace tavok_theme
