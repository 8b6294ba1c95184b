// The thirteen built-in themes: seven main ones that `Theme::all` cycles through, and six
// modelled on outside desktop styles that only `Theme::by_name` reaches.

#include "themes.h"

namespace tavok_theme::detail {
namespace {

// Splits 0xRRGGBB by shifts, and each cast keeps only the low 8 bits: 0x337eff gives 0x33, 0x7e
// and 0xff, with alpha 255 unless another is given.
constexpr Color hex(std::uint32_t rgb, std::uint8_t alpha = 255) {
  return Color::rgba8(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb), alpha);
}

// Slot order: bg_app, bg_panel, bg_panel_alt, bg_input, bg_input_focus, bg_button,
// bg_button_hover, bg_selected, bg_row_hover, fg_text, fg_muted, fg_placeholder,
// fg_destructive, border, border_focus, accent.
constexpr Theme kZozuda{"Zozuda",      hex(0x0d0e0f), hex(0x17181b), hex(0x141116), hex(0x0a0b0c),
                        hex(0x121417), hex(0x152f23), hex(0x1c4431), hex(0x1d5dcc), hex(0x372e08),
                        hex(0xf5f2e9), hex(0x9ca2ad), hex(0x676c75), hex(0xff5257), hex(0x423647),
                        hex(0x337eff), hex(0x337eff)};
// Values are positional in slot order. Moving one argument gives its colour another role, and the
// compiler cannot catch it, because every argument is a Color.
constexpr Theme kZozudaLight{
    "Zozuda Light", hex(0xfffdf7), hex(0xf0f4fb), hex(0xf0e4f5), hex(0xffffff), hex(0xf7faff),
    hex(0xb7edd4),  hex(0x93dbba), hex(0x99beff), hex(0xfceca9), hex(0x17191c), hex(0x575c66),
    hex(0x858c99),  hex(0xc70a10), hex(0xc8b2d1), hex(0x0a53d1), hex(0x0a53d1)};
// As in most entries, border_focus and accent share one colour, here 0x2bd9a6.
constexpr Theme kOrvel{"Orvel",       hex(0x141311), hex(0x1e1c1a), hex(0x191816), hex(0x181715),
                       hex(0x201e1c), hex(0x2a2825), hex(0x383531), hex(0x1a4a40), hex(0x282623),
                       hex(0xe8e6e0), hex(0xa09a90), hex(0x706b63), hex(0xe87461), hex(0x36332f),
                       hex(0x2bd9a6), hex(0x2bd9a6)};
// default_theme reaches this entry through by_name, so its name text must stay "Dark".
constexpr Theme kDark{"Dark",        hex(0x0e1016), hex(0x161a24), hex(0x12161e), hex(0x10141c),
                      hex(0x141a26), hex(0x242a38), hex(0x364056), hex(0x3a4e80), hex(0x242c3c),
                      hex(0xd6dee8), hex(0x8c98aa), hex(0x5f697a), hex(0xdc6e6e), hex(0x2e3646),
                      hex(0x6e8cdc), hex(0x6e8cdc)};
// Its bg_app 0xf4f6fa has a luma above 0.5, so sunken darkens it by 7 % rather than halving it.
constexpr Theme kLight{"Light",       hex(0xf4f6fa), hex(0xe8ecf2), hex(0xe0e6f0), hex(0xffffff),
                       hex(0xfafcff), hex(0xdce2ec), hex(0xc8d2e2), hex(0xa0b4dc), hex(0xd6deec),
                       hex(0x18202d), hex(0x566274), hex(0x8c96a8), hex(0xa83030), hex(0xbec7d6),
                       hex(0x305cc4), hex(0x305cc4)};
// Its destructive colour 0xdc6e6e matches Dark's; girado leaves that slot unturned in every theme.
constexpr Theme kAurora{"Aurora",      hex(0x081216), hex(0x0e1c22), hex(0x0c181e), hex(0x0a161c),
                        hex(0x0e1e26), hex(0x142c34), hex(0x1e424e), hex(0x1e5a64), hex(0x142e38),
                        hex(0xd6e8e8), hex(0x82a8a8), hex(0x5a7878), hex(0xdc6e6e), hex(0x26464e),
                        hex(0x50c8c8), hex(0x50c8c8)};
// Its destructive colour 0xdc6464 differs slightly from the 0xdc6e6e of Dark and Aurora.
constexpr Theme kSunset{"Sunset",      hex(0x160e0e), hex(0x221616), hex(0x1c1212), hex(0x1c1212),
                        hex(0x241816), hex(0x36221c), hex(0x4e3226), hex(0x784026), hex(0x38241c),
                        hex(0xeedcc8), hex(0xae8e78), hex(0x786050), hex(0xdc6464), hex(0x462e24),
                        hex(0xe88c46), hex(0xe88c46)};

// Text, destructive text, borders and accent are all black, and every background is white or a
// light grey.
constexpr Theme kPrint{"Print",       hex(0xffffff), hex(0xffffff), hex(0xf6f6f6), hex(0xffffff),
                       hex(0xf8f8f8), hex(0xeeeeee), hex(0xe0e0e0), hex(0xdcdcdc), hex(0xf0f0f0),
                       hex(0x000000), hex(0x5a5a5a), hex(0x8c8c8c), hex(0x000000), hex(0x000000),
                       hex(0x000000), hex(0x000000)};
// The one theme whose accent differs from its focus border.
constexpr Theme kWinXp{"WinXP",       hex(0xecf0f9), hex(0xd6dff7), hex(0x3c64be), hex(0xffffff),
                       hex(0xf8faff), hex(0xdee6f6), hex(0xc6d6f4), hex(0x316ac5), hex(0xd6e2f8),
                       hex(0x141e32), hex(0x4e5c78), hex(0x828ea8), hex(0xb02020), hex(0x7a98ce),
                       hex(0x316ac5), hex(0x245edc)};
// The one translucent slot: the alternate panel, alpha 235/255.
constexpr Theme kMacOs{
    "macOS",       hex(0xf6f6f8), hex(0xececf0), hex(0xf2f2f5, 235), hex(0xffffff), hex(0xfcfcff),
    hex(0xe4e4e9), hex(0xd6d6dd), hex(0x0a84ff), hex(0xe8eaf0),      hex(0x1c1c20), hex(0x6e6e78),
    hex(0xa0a0aa), hex(0xd73a32), hex(0xd0d0d7), hex(0x0a84ff),      hex(0x0a84ff)};
// bg_panel_alt 0x31363b is dark while the other backgrounds are near white; WinXP's alternate
// panel is likewise a dark blue.
constexpr Theme kBreeze{"Breeze",      hex(0xeff0f1), hex(0xfcfcfc), hex(0x31363b), hex(0xffffff),
                        hex(0xf8fcfe), hex(0xe0e2e4), hex(0xd0d3d6), hex(0x3daee9), hex(0xe3e5e7),
                        hex(0x232629), hex(0x63686d), hex(0x969ba0), hex(0xda4453), hex(0xbcc0c4),
                        hex(0x3daee9), hex(0x3daee9)};
// bg_app 0x008080 has a luma of about 0.4, below 0.5, so sunken halves it.
constexpr Theme kWin31{"Win3.1",      hex(0x008080), hex(0xc0c0c0), hex(0x000080), hex(0xffffff),
                       hex(0xffffff), hex(0xc0c0c0), hex(0xd0d0d0), hex(0x000080), hex(0xc8c8c8),
                       hex(0x000000), hex(0x404040), hex(0x707070), hex(0x800000), hex(0x808080),
                       hex(0x000080), hex(0x000080)};
// Another dark bg_app (0x2d465a) set under light panels and inputs.
constexpr Theme kCde{"CDE",         hex(0x2d465a), hex(0xaeb2c3), hex(0x788296), hex(0xdcdee6),
                     hex(0xebedf4), hex(0xa0a6b9), hex(0xb0b6c8), hex(0x5a8282), hex(0xa8aec0),
                     hex(0x141820), hex(0x404854), hex(0x646c78), hex(0x8c2828), hex(0x6c7486),
                     hex(0x408484), hex(0x408484)};

// The main themes come first, so main_themes can take a prefix. by_name scans in this order and
// returns the first match; all thirteen names are distinct.
constexpr std::array<Theme, 13> kBuiltIn{kZozuda, kZozudaLight, kOrvel, kDark,  kLight,
                                         kAurora, kSunset,      kPrint, kWinXp, kMacOs,
                                         kBreeze, kWin31,       kCde};

} // namespace

// A view of the static array, valid for the whole life of the program.
std::span<const Theme> built_in_themes() {
  return kBuiltIn;
}
// The prefix length kMainThemeCount must not exceed the thirteen entries.
std::span<const Theme> main_themes() {
  return std::span(kBuiltIn).first(kMainThemeCount);
}

} // namespace tavok_theme::detail
