#include "tavok_text/line_segments.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/random/splitmix64.h"

namespace tavok_text {
namespace {

// One pseudo-random word per byte value: the bytes before a character, shifted through a
// 64-bit hash, decide whether a cut may fall before it.
constexpr std::array<std::uint64_t, 256> kGear = [] {
  std::array<std::uint64_t, 256> out{};
  platform::random::SplitMix64 stream{0x9e3779b97f4a7c15ULL};
  for (auto& g : out)
    g = stream.next();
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

bool continues(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Where a scan of the line stands before a character: all that decides whether a cut falls
// there.
struct ScanState {
  std::uint64_t hash = 0;     // of the bytes before; only the last 64 count
  std::size_t in_segment = 0; // characters since the last cut
  UChar32 prev = -1;          // the character before; -1 at the start or for invalid UTF-8
};

// The character at byte `at`, as the scan reads one: a byte and the continuation bytes after
// it, -1 unless they are one valid UTF-8 sequence. `end` becomes the byte after it.
UChar32 read_char(std::string_view text, std::size_t at, std::size_t& end) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  end = at;
  do
    ++end;
  while (end < text.size() && continues(bytes[end]));
  auto probe = static_cast<std::int32_t>(at);
  UChar32 c;
  U8_NEXT(bytes, probe, static_cast<std::int32_t>(end), c);
  return probe == static_cast<std::int32_t>(end) ? c : -1;
}

// A cut before c: after white space the hash picks, after any white space once the segment
// is long; within a stretch without white space, before a character the hash picks once the
// segment is longer than white space would have let it grow, and anywhere once it is twice as
// long. The white space is looked up last: most characters are in segments too short for a
// cut.
bool cuts_before(const ScanState& s, UChar32 c) {
  const bool picked = (s.hash >> (64 - kCutBits)) == 0;
  const bool after_space = s.in_segment >= kMinSegmentChars &&
                           (picked || s.in_segment >= kMaxSegmentChars) && s.prev >= 0 &&
                           u_isUWhiteSpace(s.prev);
  const bool in_word = (picked && s.in_segment >= kMaxSegmentChars + kMinSegmentChars) ||
                       s.in_segment >= 2 * kMaxSegmentChars;
  return (after_space || in_word) && starts_cluster(s.prev, c);
}

// Cuts the text from byte `at`, where character `col` starts and the scan stands as `s`,
// appending each cut to `out`. After each cut `done(out)` may end the scan (it then completes
// `out` itself); otherwise the scan reaches the end and sets the character count.
template <class Done>
void cut_from(std::string_view text, std::size_t at, std::size_t col, ScanState s,
              LineSegments& out, Done&& done) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  while (at < text.size()) {
    std::size_t end = at;
    const UChar32 c = read_char(text, at, end);
    if (cuts_before(s, c)) {
      out.starts.push_back({at, col});
      s.in_segment = 0;
      if (done(out))
        return;
    }
    for (std::size_t b = at; b < end; ++b)
      s.hash = (s.hash << 1) + kGear[bytes[b]];
    ++col;
    ++s.in_segment;
    s.prev = c;
    at = end;
  }
  out.chars = col;
}

// The first byte that starts a character: leading continuation bytes belong to none.
std::size_t first_char(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && continues(static_cast<std::uint8_t>(text[at])))
    ++at;
  return at;
}

// The scan as it stands before byte `at`, a character's start, `in_segment` characters after
// the last cut: the hash needs only the 64 bytes before, the previous character only its own.
ScanState state_at(std::string_view text, std::size_t at, std::size_t in_segment) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t first = first_char(text);
  ScanState s;
  s.in_segment = in_segment;
  for (std::size_t b = std::max(first, at >= 64 ? at - 64 : 0); b < at; ++b)
    s.hash = (s.hash << 1) + kGear[bytes[b]];
  std::size_t lead = at;
  while (lead > first && continues(bytes[--lead])) {
  }
  if (lead < at) {
    std::size_t end = lead;
    s.prev = read_char(text, lead, end);
  }
  return s;
}

// Bytes the two texts share at their start, and at their end (not overlapping the start).
std::size_t common_prefix(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a.data() + i, b.data() + i, kBlock) == 0)
    i += kBlock;
  while (i < n && a[i] == b[i])
    ++i;
  return i;
}

std::size_t common_suffix(std::string_view a, std::string_view b, std::size_t prefix) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t n = std::min(a.size(), b.size()) - prefix;
  const char* ea = a.data() + a.size();
  const char* eb = b.data() + b.size();
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(ea - i - kBlock, eb - i - kBlock, kBlock) == 0)
    i += kBlock;
  while (i < n &&
         ea[-1 - static_cast<std::ptrdiff_t>(i)] == eb[-1 - static_cast<std::ptrdiff_t>(i)])
    ++i;
  return i;
}

} // namespace

LineSegments line_segments(std::string_view text) {
  LineSegments out;
  out.starts.push_back({0, 0});
  cut_from(text, first_char(text), 0, ScanState{}, out, [](const LineSegments&) { return false; });
  return out;
}

EditedSegments line_segments_after_edit(std::string_view text, std::string_view old_text,
                                        const LineSegments& old) {
  const std::size_t prefix = common_prefix(text, old_text);
  if (prefix == text.size() && prefix == old_text.size())
    return {old, old.starts.size(), old.starts.size(), old.starts.size()};
  const std::size_t suffix = common_suffix(text, old_text, prefix);
  EditedSegments out;
  // 1. The old cuts before the edit stay: the scan restarts at the last of them whose
  //    character, and the byte after it, the edit left alone (at the start, for none).
  std::size_t restart = 0;
  for (std::size_t k = 1; k < old.starts.size(); ++k) {
    std::size_t end = 0;
    (void)read_char(old_text, old.starts[k].byte, end);
    if (end >= prefix)
      break;
    restart = k;
  }
  // 2. From there the text is cut anew. The first cut that needs nothing of the edit (the 64
  //    bytes and the character before it lie after the edit) and falls where an old one did
  //    ends the scan: every later cut is that old one's, moved by the edit.
  const std::size_t unchanged_from = text.size() - suffix + 64;
  const auto moved_by =
      static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(old_text.size());
  const auto old_byte = [&](std::size_t byte) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) - moved_by);
  };
  const auto new_byte = [&](std::size_t byte) {
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) + moved_by);
  };
  bool resynced = false;
  const auto resync = [&](LineSegments& segments) {
    const LineSegment cut = segments.starts.back();
    if (cut.byte < unchanged_from)
      return false;
    const auto it =
        std::lower_bound(old.starts.begin(), old.starts.end(), old_byte(cut.byte),
                         [](const LineSegment& p, std::size_t byte) { return p.byte < byte; });
    if (it == old.starts.end() || it->byte != old_byte(cut.byte))
      return false;
    resynced = true;
    out.moved = segments.starts.size() - 1;
    out.old_moved = static_cast<std::size_t>(it - old.starts.begin());
    const std::size_t shift = cut.col - it->col; // added to the old columns, modulo 2^64
    for (auto next = it + 1; next != old.starts.end(); ++next)
      segments.starts.push_back({new_byte(next->byte), next->col + shift});
    segments.chars = old.chars + shift;
    return true;
  };
  LineSegments& segments = out.segments;
  out.kept = restart;
  if (restart == 0) {
    segments.starts.push_back({0, 0});
    cut_from(text, first_char(text), 0, ScanState{}, segments, resync);
  } else {
    segments.starts.assign(old.starts.begin(),
                           old.starts.begin() + static_cast<std::ptrdiff_t>(restart));
    const LineSegment at = old.starts[restart];
    const ScanState state = state_at(text, at.byte, at.col - old.starts[restart - 1].col);
    cut_from(text, at.byte, at.col, state, segments, resync);
  }
  if (!resynced) {
    out.moved = segments.starts.size();
    out.old_moved = old.starts.size();
  }
  return out;
}

} // namespace tavok_text
