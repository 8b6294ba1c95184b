/*
 * Finds every occurrence of a query's pattern in a buffer as character-offset matches, and builds
 * find-next, find-previous, replace-next and replace-all on that list. Case-sensitive search
 * compares raw UTF-8 bytes. Case-insensitive search lowercases both text and pattern with ICU and
 * uses the recorded case-map edits to widen each hit back to whole source characters. Byte hits
 * are turned into character offsets in one forward pass. Each find or replace call recomputes all
 * matches from the whole buffer text, and find_next/find_prev wrap around when nothing lies past
 * the caret.
 */
#include "tavok_widget_text_editor_core/find.h"

#include "tavok_widget_text_editor_core/chars.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>

#include <algorithm>

namespace tavok_widget_text_editor_core {

namespace {

// Lowered text paired with the ICU edit record of how the lowering changed the source bytes, which
// source_range walks to map hits back.
struct Lowered {
  std::string text;
  icu::Edits edits; // maps lowered bytes back to the source's bytes
};

// On an ICU failure the source is used unlowered and the edits are emptied, so hasChanges() is
// false and all_matches uses lowered offsets directly; the sink reserves room for the source's
// size up front.
Lowered lower(std::string_view s) {
  Lowered out;
  icu::StringByteSink<std::string> sink(&out.text, static_cast<int32_t>(s.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), sink,
                            &out.edits, status);
  if (U_FAILURE(status)) { // keep searching the text as it is
    out.text = std::string(s);
    out.edits.reset();
  }
  return out;
}

// Source bytes [start, end) covering the whole characters behind lowered bytes [ls, le).
std::pair<std::size_t, std::size_t> source_range(const icu::Edits& edits, std::size_t ls,
                                                 std::size_t le) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Edits::Iterator it = edits.getFineIterator();
  std::size_t start = ls;
  // The fine iterator lands on the edit span that holds lowered byte ls. In a changed span the
  // whole span's source start is taken, so a hit beginning partway into a lowered expansion still
  // starts at its source character. In an unchanged span the offset carries over: source index 10,
  // destination index 8 and ls 12 give start 14. If the lookup fails, the lowered offset is kept.
  if (it.findDestinationIndex(static_cast<int32_t>(ls), status) && U_SUCCESS(status)) {
    start = it.hasChange()
                ? it.sourceIndex()
                : it.sourceIndex() + (ls - static_cast<std::size_t>(it.destinationIndex()));
  }
  std::size_t end = le;
  icu::Edits::Iterator last = edits.getFineIterator();
  // The end is found from the span holding the last lowered byte, le - 1, so le must exceed ls. A
  // changed span contributes its whole old length, and an unchanged span maps le by its distance
  // from the span's destination start.
  if (last.findDestinationIndex(static_cast<int32_t>(le - 1), status) && U_SUCCESS(status)) {
    end = last.hasChange()
              ? last.sourceIndex() + last.oldLength()
              : last.sourceIndex() + (le - static_cast<std::size_t>(last.destinationIndex()));
  }
  return {start, end};
}

// Byte offsets in ascending order become character offsets with one running count.
class CharCounter {
public:
  explicit CharCounter(std::string_view text) : m_text(text) {}
  // Only bytes that are not UTF-8 continuation bytes (10xxxxxx) are counted. The position persists
  // between calls, so offsets must come in non-decreasing order; offsets past the end stop at the
  // text size. For "aéb" (bytes 61 C3 A9 62), at(3) counts 61 and C3 and returns 2.
  std::size_t at(std::size_t byte) {
    for (; m_byte < byte && m_byte < m_text.size(); ++m_byte)
      m_chars += (static_cast<unsigned char>(m_text[m_byte]) & 0xC0) == 0x80 ? 0 : 1;
    return m_chars;
  }

private:
  std::string_view m_text;
  std::size_t m_byte = 0;
  std::size_t m_chars = 0;
};

// Offsets are clamped to the buffer's character length before conversion, so a value is always
// returned.
std::optional<std::pair<Pos, Pos>> as_positions(const Buffer& b, Match m) {
  return std::pair{b.offset_to_pos(std::min(m.start, b.len_chars())),
                   b.offset_to_pos(std::min(m.end, b.len_chars()))};
}

} // namespace

std::vector<Match> all_matches(const Buffer& b, const FindQuery& q) {
  std::vector<Match> out;
  if (q.pattern.empty())
    return out;
  // A stray byte of the pattern could otherwise match inside a character of the text.
  const std::string pattern = platform::rope::to_valid_utf8(q.pattern);
  const std::string text = b.text();
  std::vector<std::pair<std::size_t, std::size_t>> bytes;
  // Each search resumes at the previous hit's end, so hits never overlap: "aa" in "aaaa" gives
  // [0,2) and [2,4).
  if (q.case_sensitive) {
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + pattern.size()))
      bytes.emplace_back(at, at + pattern.size());
  } else {
    const Lowered haystack = lower(text);
    const std::string needle = lower(pattern).text;
    if (needle.empty())
      return out;
    for (std::size_t at = haystack.text.find(needle); at != std::string::npos;
         at = haystack.text.find(needle, at + needle.size())) {
      // Mapping through the edits is only needed when lowering changed some bytes; otherwise
      // lowered and source offsets coincide.
      const auto range = haystack.edits.hasChanges()
                             ? source_range(haystack.edits, at, at + needle.size())
                             : std::pair{at, at + needle.size()};
      // A match that starts inside the previous one's last character is dropped: matches
      // never overlap in the buffer either.
      if (!bytes.empty() && range.first < bytes.back().second)
        continue;
      bytes.push_back(range);
    }
  }
  // Byte ranges are ascending because each search starts past the previous hit and overlapping
  // ranges are dropped, which CharCounter requires.
  CharCounter chars(text);
  for (const auto& [start, end] : bytes) {
    const std::size_t s = chars.at(start);
    out.push_back({s, chars.at(end)});
  }
  return out;
}

// Picks the first match starting at or after the caret offset, so a caret sitting at a match's
// start yields that same match; with none past the caret it wraps to the first match.
std::optional<std::pair<Pos, Pos>> find_next(const Buffer& b, const FindQuery& q, const Cursor& c) {
  const std::vector<Match> matches = all_matches(b, q);
  if (matches.empty())
    return std::nullopt;
  const std::size_t p = b.pos_to_offset(c.caret);
  const auto it =
      std::find_if(matches.begin(), matches.end(), [p](Match m) { return m.start >= p; });
  return as_positions(b, it != matches.end() ? *it : matches.front());
}

// Picks the last match ending strictly before the caret; with none, it wraps to the last match.
std::optional<std::pair<Pos, Pos>> find_prev(const Buffer& b, const FindQuery& q, const Cursor& c) {
  const std::vector<Match> matches = all_matches(b, q);
  if (matches.empty())
    return std::nullopt;
  const std::size_t p = b.pos_to_offset(c.caret);
  const auto it =
      std::find_if(matches.rbegin(), matches.rend(), [p](Match m) { return m.end < p; });
  return as_positions(b, it != matches.rend() ? *it : matches.back());
}

// Selects the next match by putting the anchor at its start and the caret at its end, then
// replaces that selection.
std::optional<EditDelta> replace_next(Buffer& b, const FindQuery& q, Cursor& c,
                                      std::string_view replacement) {
  const auto next = find_next(b, q, c);
  if (!next)
    return std::nullopt;
  c.anchor = next->first;
  c.caret = next->second;
  return replace_selection(b, c, replacement);
}

std::optional<std::pair<EditDelta, std::size_t>>
replace_all(Buffer& b, const FindQuery& q, Cursor& c, std::string_view raw_replacement) {
  // Counted as the buffer will store it, so the caret lands after the new text.
  const std::string replacement = platform::rope::to_valid_utf8(raw_replacement);
  const std::vector<Match> matches = all_matches(b, q);
  if (matches.empty())
    return std::nullopt;
  // Only the stretch from the first match's start to the last match's end is rewritten, clamped to
  // the buffer length.
  const std::size_t start = std::min(matches.front().start, b.len_chars());
  const std::size_t end = std::min(matches.back().end, b.len_chars());
  std::string fresh;
  std::size_t from = start;
  // Gaps between matches are copied and each match becomes the replacement: matches [2,4) and
  // [7,9) with "X" give fresh = "X" + slice(4,7) + "X", replacing [2,9).
  for (const Match& m : matches) {
    fresh += b.slice(from, m.start);
    fresh.append(replacement);
    from = m.end;
  }
  // The whole replacement is recorded as one delta with the cursor before and after, so it is
  // undone in one step.
  EditDelta d;
  d.cursor_before = c;
  d.removed = b.slice(start, end);
  d.at = start;
  b.remove(start, end);
  b.insert(start, fresh);
  // The caret goes just past the inserted text, counted in characters, and the selection is
  // cleared; the match count is returned with the delta.
  c.caret = b.offset_to_pos(start + count_chars(fresh));
  c.preferred_col = c.caret.col;
  c.anchor.reset();
  d.inserted = std::move(fresh);
  d.cursor_after = c;
  return std::pair{std::move(d), matches.size()};
}

} // namespace tavok_widget_text_editor_core
