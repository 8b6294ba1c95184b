/*
 * Resolves accent and theme text against fixed tables. Accent names map to colour strings that
 * parse_hex_rgb turns into RGB, accent_hex formats that RGB as uppercase "#RRGGBB", and
 * validate_accent checks user text against the same vocabulary. Most entry points first trim
 * Unicode white space; canonical_theme_name only lower-cases ASCII letters.
 */
#include "nurel_config/accent.h"

#include "nurel_config/record.h"

#include <platform/json/text.h>
#include <platform/unicode/utf8.h>

#include <array>
#include <utility>

namespace nurel_config {

namespace {

struct NamedAccent {
  std::string_view name;
  std::string_view colour;
};
// This order is the order of default_accents. Each name must also appear in kWords of
// validate_accent, or validation rejects a name that accent_rgb still resolves.
constexpr std::array<NamedAccent, 5> kAccents{{{"quennar", "#6E8CDC"},
                                               {"drimel", "#B9C9E8"},
                                               {"kesvra", "#E8C97A"},
                                               {"tolvin", "#E89B6E"},
                                               {"maruvel", "#8FB58C"}}};

constexpr std::array<std::string_view, 16> kPaletteSlots{
    "bg_app",         "bg_panel",  "bg_panel_alt",    "bg_input",
    "bg_input_focus", "bg_button", "bg_button_hover", "bg_selected",
    "bg_row_hover",   "fg_text",   "fg_muted",        "fg_placeholder",
    "fg_destructive", "border",    "border_focus",    "accent"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kThemes{
    {{"dark", "Dark"},
     {"light", "Light"},
     {"aurora", "Aurora"},
     {"sunset", "Sunset"},
     {"orvel", "Orvel"},
     {"zozuda", "Zozuda"},
     {"zozuda-light", "Zozuda Light"}}};

} // namespace

std::optional<Rgb> parse_hex_rgb(std::string_view text) {
  std::string_view s = platform::unicode::trim_white_space(text);
  // Any number of leading '#' is dropped, so "##abc" reads as "abc".
  while (!s.empty() && s.front() == '#')
    s.remove_prefix(1);
  // Sized for the longest form; the size check below keeps the loop inside it.
  int d[6];
  if (s.size() != 6 && s.size() != 3)
    return std::nullopt;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto digit = platform::json::hex_digit(s[i]);
    if (!digit)
      return std::nullopt;
    d[i] = *digit;
  }
  if (s.size() == 6) {
    return Rgb{static_cast<std::uint8_t>(d[0] * 16 + d[1]),
               static_cast<std::uint8_t>(d[2] * 16 + d[3]),
               static_cast<std::uint8_t>(d[4] * 16 + d[5])};
  }
  // In the short form each digit is repeated, which is times 17, so "#a1b" gives 170, 17, 187.
  return Rgb{static_cast<std::uint8_t>(d[0] * 17), static_cast<std::uint8_t>(d[1] * 17),
             static_cast<std::uint8_t>(d[2] * 17)};
}

std::optional<Rgb> accent_rgb(std::string_view text) {
  const std::string_view s = platform::unicode::trim_white_space(text);
  // These two words select modes, not a colour, so they yield no RGB.
  if (s == "default" || s == "gradient")
    return std::nullopt;
  for (const auto& a : kAccents) {
    if (s == a.name)
      return parse_hex_rgb(a.colour);
  }
  return parse_hex_rgb(s);
}

std::optional<std::string> accent_hex(std::string_view text) {
  const auto rgb = accent_rgb(text);
  if (!rgb)
    return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (std::uint8_t c : {rgb->r, rgb->g, rgb->b}) {
    // High nibble, then low nibble: 170 becomes "AA", so "#a1b" is written as "#AA11BB".
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
  }
  return out;
}

std::expected<void, std::string> validate_accent(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kWords{"default", "quennar", "drimel",  "kesvra",
                                                          "tolvin",  "maruvel", "gradient"};
  const std::string_view s = platform::unicode::trim_white_space(text);
  for (auto w : kWords) {
    if (s == w)
      return {};
  }
  if (parse_hex_rgb(s))
    return {};
  std::string words;
  for (auto w : kWords) {
    if (!words.empty())
      words += '|';
    words += w;
  }
  // The message lists every accepted word joined by '|', in kWords order.
  return std::unexpected("accent inválido: " + std::string(s) + " (usar " + words +
                         " o un hex #RRGGBB)");
}

bool accent_is_gradient(std::string_view text) {
  return platform::unicode::trim_white_space(text) == "gradient";
}

bool sigue_al_gradiente(const NurelConfig& config) {
  // An explicit "accent" palette slot overrides the gradient, even when the accent text asks for
  // it.
  return accent_is_gradient(config.accent) && !config.palette.contains("accent");
}

bool is_palette_slot(std::string_view text) {
  const std::string_view s = platform::unicode::trim_white_space(text);
  for (auto slot : kPaletteSlots) {
    if (s == slot)
      return true;
  }
  return false;
}

std::optional<std::string_view> canonical_theme_name(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::string lower(text);
  // Only ASCII letters are lowered, so "Zozuda-LIGHT" matches "zozuda-light". Surrounding blanks
  // are not trimmed and make the lookup fail.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [variant, name] : kThemes) {
    if (lower == variant)
      return name;
  }
  return std::nullopt;
}

std::string known_theme_variants() {
  std::string out;
  for (const auto& [variant, name] : kThemes)
    out += (out.empty() ? "" : ", ") + std::string(variant);
  return out;
}

std::string default_accent() {
  return "gradient";
}

std::vector<std::string> default_accents() {
  std::vector<std::string> out;
  for (const auto& a : kAccents)
    out.emplace_back(a.colour);
  return out;
}

std::string default_theme_variant() {
  return "zozuda";
}

} // namespace nurel_config
