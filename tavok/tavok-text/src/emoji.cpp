/*
 * Finds the byte ranges of a UTF-8 text that should be drawn with an emoji font. rangos_emoji
 * splits the text into grapheme clusters with ICU's character break iterator, classifies each with
 * class_of and merges touching emoji clusters into one range. A cluster counts when it holds an
 * emoji character and its first selector chooses emoji, or, with no selector, when one of its
 * characters lies in the table that presentacion_emoji searches.
 */
#include "tavok_text/emoji.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace tavok_text {
namespace emoji {
namespace {

// The pairs must stay sorted by start and must not overlap, since presentacion_emoji searches them
// in binary order. The declared count must equal the number of pairs: any missing pairs would be
// zero-filled at the end and break the order.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 81> kTable{{
    {0x231A, 0x231B},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},
    {0x26C4, 0x26C5},   {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},   {0x26FD, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
    {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},
    {0x2B55, 0x2B55},   {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E},
    {0x1F191, 0x1F19A}, {0x1F1E6, 0x1F1FF}, {0x1F201, 0x1F201}, {0x1F21A, 0x1F21A},
    {0x1F22F, 0x1F22F}, {0x1F232, 0x1F236}, {0x1F238, 0x1F23A}, {0x1F250, 0x1F251},
    {0x1F300, 0x1F320}, {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393},
    {0x1F3A0, 0x1F3CA}, {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4},
    {0x1F3F8, 0x1F43E}, {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D},
    {0x1F54B, 0x1F54E}, {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596},
    {0x1F5A4, 0x1F5A4}, {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC},
    {0x1F6D0, 0x1F6D2}, {0x1F6D5, 0x1F6D7}, {0x1F6DC, 0x1F6DF}, {0x1F6EB, 0x1F6EC},
    {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7EB}, {0x1F7F0, 0x1F7F0}, {0x1F90C, 0x1F93A},
    {0x1F93C, 0x1F945}, {0x1F947, 0x1F9AF}, {0x1F9B4, 0x1F9FF}, {0x1FA70, 0x1FA7C},
    {0x1FA80, 0x1FA89}, {0x1FA8F, 0x1FAC6}, {0x1FACE, 0x1FADC}, {0x1FADF, 0x1FAE9},
    {0x1FAF0, 0x1FAF8},
}};

// Classifies one cluster [start, end) of the text by its characters. An emoji character is
// one with the Unicode Emoji property (digits, '#' and '*' included, so keycaps stay emoji),
// or one of the table, which holds emoji newer than the Unicode data of an older ICU. A
// presentation selector only counts on a cluster that holds one, so "a" U+FE0F stays text.
EmojiClass class_of(std::string_view text, std::size_t start, std::size_t end) {
  // Selector characters never set any_emoji themselves; only the first selector is kept.
  bool any_emoji = false;
  std::optional<EmojiClass> selected; // by the cluster's first presentation selector
  std::int32_t i = std::int32_t(start);
  while (i < std::int32_t(end)) {
    UChar32 c;
    // U8_NEXT advances i even over a malformed sequence and then gives a negative c, which is
    // skipped, so the loop always ends.
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, std::int32_t(end), c);
    if (c < 0)
      continue;
    if (c == 0xFE0E && !selected)
      selected = EmojiClass::Text;
    else if (c == 0xFE0F && !selected)
      selected = EmojiClass::Emoji;
    else if (u_hasBinaryProperty(c, UCHAR_EMOJI) || presentacion_emoji(char32_t(c)))
      any_emoji = true;
  }
  // Example: "a" U+FE0F sets `selected` but not any_emoji, so the result is NoEmoji.
  if (!any_emoji)
    return EmojiClass::NoEmoji;
  return selected.value_or(EmojiClass::Default);
}

// A byte index is a character boundary at either end of the text or where its byte is not a UTF-8
// continuation byte (top bits 10). A byte of 0x9F masks to 0x80 and is not a boundary.
bool is_boundary(std::string_view text, std::size_t i) {
  return i == 0 || i == text.size() ||
         (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80);
}

// Malformed characters are skipped here as in class_of.
bool cluster_in_table(std::string_view text, std::size_t start, std::size_t end) {
  std::int32_t i = std::int32_t(start);
  while (i < std::int32_t(end)) {
    UChar32 c;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, std::int32_t(end), c);
    if (c >= 0 && presentacion_emoji(char32_t(c)))
      return true;
  }
  return false;
}

} // namespace

std::span<const std::pair<std::uint32_t, std::uint32_t>> presentation_table() {
  return kTable;
}

// upper_bound finds the first range starting above c; only the range before it can hold c.
// Example: c = 0x264A lands on {0x267F, 0x267F}, steps back to {0x2648, 0x2653} and is within its
// end, so it is true. A c below the first start lands on begin and is false.
bool presentacion_emoji(char32_t c) {
  auto it = std::upper_bound(kTable.begin(), kTable.end(), std::uint32_t(c),
                             [](std::uint32_t v, const auto& r) { return v < r.first; });
  if (it == kTable.begin())
    return false;
  --it;
  return std::uint32_t(c) <= it->second;
}

} // namespace emoji

std::vector<EmojiRange> rangos_emoji(std::string_view text) {
  std::vector<EmojiRange> out;
  if (text.empty())
    return out;
  // ASCII text has no emoji clusters worth segmenting (digits, # and * only become emoji
  // with a selector or keycap, which are not ASCII).
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return out;
  UErrorCode status = U_ZERO_ERROR;
  // ut reads the caller's bytes in place, so it is closed here before the text can go.
  UText* ut = utext_openUTF8(nullptr, text.data(), std::int64_t(text.size()), &status);
  if (U_FAILURE(status))
    return out;
  // The empty locale name selects the root locale's character rules.
  UBreakIterator* bi = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  if (U_FAILURE(status)) {
    utext_close(ut);
    return out;
  }
  ubrk_setUText(bi, ut, &status);
  // A cluster starting where the last range ended extends it: clusters [0,4) and [4,8) become
  // [0,8), while a non-emoji cluster between them starts a new range.
  auto add = [&](std::size_t s, std::size_t e) {
    if (!out.empty() && out.back().end == s)
      out.back().end = e;
    else
      out.push_back({s, e});
  };
  // Each pair of consecutive break positions is one cluster; since ut is over UTF-8, the positions
  // are byte offsets.
  std::int32_t start = ubrk_first(bi);
  for (std::int32_t end = ubrk_next(bi); end != UBRK_DONE; start = end, end = ubrk_next(bi)) {
    auto s = std::size_t(start), e = std::size_t(end);
    switch (emoji::class_of(text, s, e)) {
    case emoji::EmojiClass::NoEmoji:
    case emoji::EmojiClass::Text:
      break;
    case emoji::EmojiClass::Emoji:
      add(s, e);
      break;
    case emoji::EmojiClass::Default:
      // A cluster whose bounds do not fall on character starts is left out.
      if (s > e || !emoji::is_boundary(text, s) || !emoji::is_boundary(text, e))
        break;
      if (emoji::cluster_in_table(text, s, e))
        add(s, e);
      break;
    }
  }
  // Both ICU objects are released on the normal path, the iterator before the text it reads.
  ubrk_close(bi);
  utext_close(ut);
  return out;
}

} // namespace tavok_text
