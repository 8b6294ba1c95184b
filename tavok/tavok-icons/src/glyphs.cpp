// Emoji and symbol characters that a menu may be written with, mapped to the line icon
// drawn in their place. Sorted by code point for a binary search.

#include "tavok_icons/icon.h"

#include <platform/unicode/utf8.h>

#include <algorithm>
#include <utility>

namespace tavok_icons {
namespace {

// Each entry pairs one code point with the icon drawn in its place, and several code points may
// share an icon: 0x21B6, 0x21BA and 0x21BB all give Icon::Refresh. Entries must stay in ascending
// code point order because from_glyph finds them with a binary search, so a new entry goes in its
// sorted place, not at the end.
constexpr std::pair<char32_t, Icon> kGlyphs[] = {
    {0x002B, Icon::Plus},
    {0x00D7, Icon::X},
    {0x2026, Icon::More},
    {0x2039, Icon::ChevronLeft},
    {0x203A, Icon::ChevronRight},
    {0x2139, Icon::Info},
    {0x2197, Icon::Expand},
    {0x21B6, Icon::Refresh},
    {0x21BA, Icon::Refresh},
    {0x21BB, Icon::Refresh},
    {0x21F1, Icon::Expand},
    {0x2261, Icon::Rows},
    {0x2263, Icon::Rows},
    {0x229E, Icon::Grid},
    {0x22EF, Icon::More},
    {0x2317, Icon::Code},
    {0x231A, Icon::Clock},
    {0x2326, Icon::Eraser},
    {0x2328, Icon::Keyboard},
    {0x232B, Icon::Eraser},
    {0x2389, Icon::Duplicate},
    {0x238C, Icon::Refresh},
    {0x2398, Icon::Copy},
    {0x2399, Icon::File},
    {0x23E9, Icon::SkipForward},
    {0x23EA, Icon::SkipBack},
    {0x23ED, Icon::SkipForward},
    {0x23EE, Icon::SkipBack},
    {0x23F0, Icon::Clock},
    {0x23F5, Icon::Play},
    {0x23F8, Icon::Pause},
    {0x23F9, Icon::Stop},
    {0x23FA, Icon::Record},
    {0x23FB, Icon::Power},
    {0x23FC, Icon::Power},
    {0x24D8, Icon::Info},
    {0x25A0, Icon::Stop},
    {0x25A4, Icon::Grid},
    {0x25A6, Icon::Grid},
    {0x25AB, Icon::Code},
    {0x25AD, Icon::Code},
    {0x25B2, Icon::ChevronUp},
    {0x25B3, Icon::ChevronUp},
    {0x25B6, Icon::Play},
    {0x25B7, Icon::ChevronRight},
    {0x25B8, Icon::ChevronRight},
    {0x25BA, Icon::Play},
    {0x25BC, Icon::ChevronDown},
    {0x25BD, Icon::ChevronDown},
    {0x25C0, Icon::ChevronLeft},
    {0x25C1, Icon::ChevronLeft},
    {0x25C6, Icon::Layers},
    {0x25C7, Icon::Layers},
    {0x25C8, Icon::Layers},
    {0x25C9, Icon::Record},
    {0x25CF, Icon::Record},
    {0x25D0, Icon::Moon},
    {0x25F4, Icon::Clock},
    {0x25F5, Icon::Clock},
    {0x25F6, Icon::Clock},
    {0x25F7, Icon::Clock},
    {0x2601, Icon::Cloud},
    {0x2605, Icon::Sparkle},
    {0x2606, Icon::Sparkle},
    {0x2630, Icon::Rows},
    {0x263E, Icon::Moon},
    {0x266A, Icon::Music},
    {0x266B, Icon::Music},
    {0x2699, Icon::Settings},
    {0x26A0, Icon::Warning},
    {0x26AB, Icon::Record},
    {0x26C1, Icon::Archive},
    {0x26D3, Icon::Link},
    {0x26F6, Icon::Expand},
    {0x2701, Icon::Scissors},
    {0x2702, Icon::Scissors},
    {0x2703, Icon::Scissors},
    {0x2704, Icon::Scissors},
    {0x2709, Icon::Mail},
    {0x270E, Icon::Edit},
    {0x270F, Icon::Edit},
    {0x2713, Icon::Check},
    {0x2714, Icon::Check},
    {0x2715, Icon::X},
    {0x2716, Icon::X},
    {0x2717, Icon::X},
    {0x2726, Icon::Sparkle},
    {0x2727, Icon::Sparkle},
    {0x2728, Icon::Sparkle},
    {0x2729, Icon::Sparkle},
    {0x2735, Icon::Sparkle},
    {0x2736, Icon::Sparkle},
    {0x2737, Icon::Sparkle},
    {0x2747, Icon::Sparkle},
    {0x2748, Icon::Sparkle},
    {0x274B, Icon::Sparkle},
    {0x276D, Icon::ChevronRight},
    {0x276F, Icon::ChevronRight},
    {0x2795, Icon::Plus},
    {0x27E9, Icon::ChevronRight},
    {0x27F3, Icon::Refresh},
    {0x2941, Icon::Refresh},
    {0x29C9, Icon::Copy},
    {0x2B58, Icon::Power},
    {0x10A55, Icon::Grid},
    {0x1D362, Icon::Rows},
    {0x1F30D, Icon::Globe},
    {0x1F30E, Icon::Globe},
    {0x1F30F, Icon::Globe},
    {0x1F310, Icon::Globe},
    {0x1F319, Icon::Moon},
    {0x1F31A, Icon::Moon},
    {0x1F399, Icon::Mic},
    {0x1F39A, Icon::Equalizer},
    {0x1F39B, Icon::Equalizer},
    {0x1F39E, Icon::Film},
    {0x1F3A4, Icon::Mic},
    {0x1F3A8, Icon::Palette},
    {0x1F3AC, Icon::Film},
    {0x1F3B5, Icon::Music},
    {0x1F3B6, Icon::Music},
    {0x1F464, Icon::User},
    {0x1F4BB, Icon::Monitor},
    {0x1F4BE, Icon::Save},
    {0x1F4C1, Icon::Folder},
    {0x1F4C2, Icon::Folder},
    {0x1F4C3, Icon::FileText},
    {0x1F4C4, Icon::FileText},
    {0x1F4CB, Icon::Copy},
    {0x1F4DD, Icon::FileText},
    {0x1F4E6, Icon::Archive},
    {0x1F4E7, Icon::Mail},
    {0x1F4E8, Icon::Mail},
    {0x1F4E9, Icon::Mail},
    {0x1F4F7, Icon::Camera},
    {0x1F4F8, Icon::Camera},
    {0x1F4FD, Icon::Film},
    {0x1F500, Icon::Shuffle},
    {0x1F501, Icon::Repeat},
    {0x1F502, Icon::Repeat},
    {0x1F503, Icon::Refresh},
    {0x1F504, Icon::Refresh},
    {0x1F507, Icon::VolumeMute},
    {0x1F508, Icon::Volume},
    {0x1F509, Icon::Volume},
    {0x1F50A, Icon::Volume},
    {0x1F50D, Icon::Search},
    {0x1F50E, Icon::Search},
    {0x1F50F, Icon::Lock},
    {0x1F510, Icon::Lock},
    {0x1F511, Icon::Key},
    {0x1F512, Icon::Lock},
    {0x1F514, Icon::Bell},
    {0x1F517, Icon::Link},
    {0x1F527, Icon::Settings},
    {0x1F550, Icon::Clock},
    {0x1F552, Icon::Clock},
    {0x1F589, Icon::Edit},
    {0x1F5A5, Icon::Monitor},
    {0x1F5A8, Icon::File},
    {0x1F5B1, Icon::Mouse},
    {0x1F5B3, Icon::Monitor},
    {0x1F5BC, Icon::Image},
    {0x1F5D1, Icon::Trash},
    {0x1F5DC, Icon::Archive},
    {0x1F5DD, Icon::Key},
    {0x1F64D, Icon::User},
    {0x1F6E0, Icon::Settings},
    {0x1F9D1, Icon::User},
    {0x1F9E9, Icon::Puzzle},
};

// The order is checked at compile time on the first member alone, so an entry out of place stops
// the build. It checks non-decreasing order only, so a code point listed twice would pass, and
// lower_bound would return the earlier of the two.
static_assert(std::ranges::is_sorted(kGlyphs, {}, &std::pair<char32_t, Icon>::first));

} // namespace

// Gives an icon only when the text, once trimmed and stripped of trailing selectors, is exactly
// one character listed in kGlyphs. Empty text, several characters, an unlisted character or a
// zero-length decode all give std::nullopt.
std::optional<Icon> from_glyph(std::string_view text) {
  // 1. White space at both ends.
  std::string_view s = platform::unicode::trim_white_space(text);
  // 2. Trailing emoji presentation selectors.
  constexpr std::string_view kVs16 = "\xEF\xB8\x8F";
  // The loop removes any number of trailing selectors. Trimming happened only before it, so white
  // space between a character and a selector stays behind and later makes the single-character
  // check fail.
  while (s.ends_with(kVs16))
    s.remove_suffix(kVs16.size());
  // 3. Exactly one character.
  if (s.empty())
    return std::nullopt;
  // Decodes the character at byte offset 0. Its length is in bytes, since it is compared with
  // s.size() below.
  const auto d = platform::unicode::decode(s, 0);
  // A zero length counts as no character, and a length short of the whole view means more than one
  // character remains. A three-byte character followed by one selector is six bytes, becomes three
  // after the loop, and decodes with length 3, so it passes. Two three-byte characters decode with
  // length 3 against a size of 6, so they fail.
  if (d.length == 0 || d.length != s.size())
    return std::nullopt;
  // 4. The table.
  const auto it =
      std::ranges::lower_bound(kGlyphs, d.code_point, {}, &std::pair<char32_t, Icon>::first);
  // lower_bound gives the first entry whose code point is not less than the one sought, so the
  // match must still be compared. 0x2700 lands on the 0x2701 entry, which differs, and anything
  // above 0x1F9E9 runs off the end.
  if (it == std::end(kGlyphs) || it->first != d.code_point)
    return std::nullopt;
  return it->second;
}

} // namespace tavok_icons
