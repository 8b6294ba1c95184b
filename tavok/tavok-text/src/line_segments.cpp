#include "tavok_text/line_segments.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>

namespace tavok_text {
namespace {

// One pseudo-random word per byte value: the bytes before a white space, shifted through a
// 64-bit hash, decide whether a cut falls after it.
constexpr std::array<std::uint64_t, 256> kGear = [] {
  std::array<std::uint64_t, 256> out{};
  std::uint64_t x = 0x9e3779b97f4a7c15ULL;
  for (auto& g : out) {
    x += 0x9e3779b97f4a7c15ULL;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    g = z ^ (z >> 31);
  }
  return out;
}();

// About one white space in sixteen ends a segment.
constexpr int kCutBits = 4;

// Whether a cluster may end before `c`, the character after `prev`.
bool starts_cluster(UChar32 prev, UChar32 c) {
  if (c < 0 || prev < 0)
    return true;
  if (prev == 0x200D) // a zero-width joiner binds what follows
    return false;
  const auto gcb = [](UChar32 ch) {
    return u_getIntPropertyValue(ch, UCHAR_GRAPHEME_CLUSTER_BREAK);
  };
  if (gcb(prev) == U_GCB_PREPEND)
    return false;
  const int kind = gcb(c);
  return kind == U_GCB_OTHER || kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
}

} // namespace

LineSegments line_segments(std::string_view text) {
  LineSegments out;
  out.starts.push_back({0, 0});
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto size = static_cast<std::int32_t>(text.size());
  std::uint64_t hash = 0;
  std::size_t in_segment = 0; // characters since the last cut
  UChar32 prev = -1;
  const auto continues = [&](std::int32_t b) { return (bytes[b] & 0xC0) == 0x80; };
  std::int32_t i = 0;
  while (i < size && continues(i))
    ++i;
  while (i < size) {
    const std::int32_t at = i;
    do
      ++i;
    while (i < size && continues(i));
    std::int32_t probe = at;
    UChar32 c;
    U8_NEXT(bytes, probe, i, c);
    if (probe != i)
      c = -1;
    // A cut before c: after white space the hash picks, after any white space once the
    // segment is long, anywhere once it is twice as long. The white space is looked up last:
    // most characters are in segments too short for a cut.
    const bool after_space = in_segment >= kMinSegmentChars &&
                             ((hash >> (64 - kCutBits)) == 0 || in_segment >= kMaxSegmentChars) &&
                             prev >= 0 && u_isUWhiteSpace(prev);
    if ((after_space || in_segment >= 2 * kMaxSegmentChars) && starts_cluster(prev, c)) {
      out.starts.push_back({static_cast<std::size_t>(at), out.chars});
      in_segment = 0;
    }
    for (std::int32_t b = at; b < i; ++b)
      hash = (hash << 1) + kGear[bytes[b]];
    ++out.chars;
    ++in_segment;
    prev = c;
  }
  return out;
}

} // namespace tavok_text
