/*
 * Finds the bracket that pairs with the round, square or curly bracket at the caret or just before
 * it, by counting nesting depth over the buffer's characters. find_bracket_pair tries the
 * character under the caret first, then the one before it, and tells partner the offset where its
 * scan should begin.
 */
#include "tavok_widget_text_editor_core/bracket.h"

namespace tavok_widget_text_editor_core {

namespace {

struct Kind {
  char32_t open;
  char32_t close;
};
constexpr Kind kKinds[] = {{U'(', U')'}, {U'[', U']'}, {U'{', U'}'}};

// The partner of the bracket at `p`, scanning forward from `from` (an opening bracket) or
// backward from `from` (a closing one), over the whole text in that direction.
std::optional<std::size_t> partner(const Buffer& b, char32_t bracket, std::size_t from,
                                   bool have_from) {
  for (const Kind& k : kKinds) {
    if (bracket == k.open) {
      std::size_t depth = 1;
      for (std::size_t i = from; i < b.len_chars(); ++i) {
        const char32_t c = *b.char_at(i);
        if (c == k.open)
          ++depth;
        else if (c == k.close && --depth == 0)
          return i;
      }
      return std::nullopt;
    }
    if (bracket == k.close) {
      if (!have_from)
        return std::nullopt;
      std::size_t depth = 1;
      // Counts i down from `from` to 0 inclusive without wrapping below zero; e.g. a ')' at offset
      // 5 scans 4, 3, and so on down to 0.
      for (std::size_t i = from + 1; i-- > 0;) {
        const char32_t c = *b.char_at(i);
        if (c == k.close)
          ++depth;
        else if (c == k.open && --depth == 0)
          return i;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

} // namespace

std::optional<std::pair<Pos, Pos>> find_bracket_pair(const Buffer& b, const Cursor& c) {
  const std::size_t p = b.pos_to_offset(c.caret);
  if (p < b.len_chars()) {
    const char32_t at = *b.char_at(p);
    const bool closing = at == U')' || at == U']' || at == U'}';
    const auto found =
        closing ? partner(b, at, p == 0 ? 0 : p - 1, p > 0) : partner(b, at, p + 1, true);
    if (found)
      return std::pair{b.offset_to_pos(p), b.offset_to_pos(*found)};
  }
  if (p > 0) {
    const char32_t before = *b.char_at(p - 1);
    const bool closing = before == U')' || before == U']' || before == U'}';
    const auto found =
        closing ? partner(b, before, p >= 2 ? p - 2 : 0, p >= 2) : partner(b, before, p, true);
    if (found)
      return std::pair{b.offset_to_pos(p - 1), b.offset_to_pos(*found)};
  }
  return std::nullopt;
}

} // namespace tavok_widget_text_editor_core
