#pragma once
// Accent vocabulary, colour texts and theme names. Pure functions; trimming removes Unicode
// white space at both ends, and comparisons are exact unless said otherwise.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nurel_config {

struct NurelConfig;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Trimmed text, any number of leading '#', then 6 or 3 hexadecimal digits (3: each doubled).
[[nodiscard]] std::optional<Rgb> parse_hex_rgb(std::string_view text);
// An accent word: "default" and "gradient" give none, the five accent names their colour,
// anything else is read as a colour text.
[[nodiscard]] std::optional<Rgb> accent_rgb(std::string_view text);
// "#RRGGBB" in upper case, or none.
[[nodiscard]] std::optional<std::string> accent_hex(std::string_view text);
// Success, or the message "accent inválido: <text> (usar default|quennar|... o un hex #RRGGBB)".
[[nodiscard]] std::expected<void, std::string> validate_accent(std::string_view text);
[[nodiscard]] bool accent_is_gradient(std::string_view text);
// Gradient mode: "accent" is "gradient" and "palette" has no "accent" entry.
[[nodiscard]] bool sigue_al_gradiente(const NurelConfig& config);
[[nodiscard]] bool is_palette_slot(std::string_view text);
// The display name of a built-in theme ("Zozuda Light"), matching ASCII letters in any case.
[[nodiscard]] std::optional<std::string_view> canonical_theme_name(std::string_view text);
// The variants canonical_theme_name knows, in lower case, joined by ", ".
[[nodiscard]] std::string known_theme_variants();

[[nodiscard]] std::string default_accent();
[[nodiscard]] std::vector<std::string> default_accents();
[[nodiscard]] std::string default_theme_variant();

} // namespace nurel_config
