/*
 * Checks text search and replacement, bracket matching and indentation-based folding. all_matches,
 * find_next, find_prev, replace_next and replace_all take a Buffer, a FindQuery and, except for
 * all_matches, a Cursor, and results are compared as character offsets through pos_to_offset.
 * find_bracket_pair gives the bracket near the caret and its partner. The folding helpers take
 * lines either as a vector or through a LineSource lambda that returns nullopt past the last line:
 * sangria measures a line's indentation, and the rest derive regions from those widths.
 */
#include "tavok_widget_text_editor_core/bracket.h"
#include "tavok_widget_text_editor_core/find.h"
#include "tavok_widget_text_editor_core/plegado.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tavok_widget_text_editor_core;

namespace {

// Puts the caret at a character offset and leaves the rest of the cursor as Cursor's default gives
// it.
Cursor at_offset(const Buffer& b, std::size_t offset) {
  Cursor c;
  c.caret = b.offset_to_pos(offset);
  return c;
}

} // namespace

TEST(Find, Matches) {
  const struct {
    const char* text;
    FindQuery query;
    std::vector<Match> matches;
  } cases[] = {
      {"aaaa", {"aa", true}, {{0, 2}, {2, 4}}},
      {"xAbyaB", {"ab", false}, {{1, 3}, {4, 6}}},
      {"xAbyaB", {"ab", true}, {}},
      {"abc", {"", true}, {}},
      {"ñandú Ñ", {"ñ", false}, {{0, 1}, {6, 7}}},
      // İ lower-cases to two characters; offsets after it stay the buffer's.
      {"İx İx", {"x", false}, {{1, 2}, {4, 5}}},
      {"aİb", {"İb", false}, {{1, 3}}},
      {"ΣΑΣ σας", {"σας", false}, {{0, 3}, {4, 7}}},
      {"ñ", {"\xb1", true}, {}}, // a stray byte never matches inside a character
  };
  // The second FindQuery field makes matching case-sensitive: "ab" with false finds "Ab" and "aB",
  // and with true finds nothing. Matches do not overlap, so "aa" in "aaaa" gives [0, 2) and [2,
  // 4). Each Match is a half-open range of character offsets, as the "ñ" matches at 0 and 6 show.
  // An empty query matches nothing.
  for (const auto& k : cases)
    EXPECT_EQ(all_matches(Buffer::from_str(k.text), k.query), k.matches) << k.text;
}

TEST(Find, NextAndPreviousWrap) {
  const Buffer b = Buffer::from_str("xxab______ab__"); // matches at 2 and 10
  const FindQuery q{"ab", true};
  const auto offsets = [&](std::optional<std::pair<Pos, Pos>> r) {
    return std::pair{b.pos_to_offset(r->first), b.pos_to_offset(r->second)};
  };
  // find_next from 10 returns the match that starts at the caret, while from 11, inside that
  // match, it wraps to the one at 2.
  EXPECT_EQ(offsets(find_next(b, q, at_offset(b, 10))),
            (std::pair<std::size_t, std::size_t>{10, 12}));
  EXPECT_EQ(offsets(find_next(b, q, at_offset(b, 11))),
            (std::pair<std::size_t, std::size_t>{2, 4}));
  // find_prev from 12, just past the match at 10, steps back to the one at 2, and from 3 it wraps
  // around to the last match at 10.
  EXPECT_EQ(offsets(find_prev(b, q, at_offset(b, 12))),
            (std::pair<std::size_t, std::size_t>{2, 4}));
  EXPECT_EQ(offsets(find_prev(b, q, at_offset(b, 3))),
            (std::pair<std::size_t, std::size_t>{10, 12}));
  // The replace functions take a mutable Buffer, and b is const, so they work on a copy. With an
  // empty query all four functions return nothing.
  Buffer copy = b;
  Cursor c;
  const FindQuery empty{"", true};
  EXPECT_FALSE(find_next(b, empty, c));
  EXPECT_FALSE(find_prev(b, empty, c));
  EXPECT_FALSE(replace_next(copy, empty, c, "z"));
  EXPECT_FALSE(replace_all(copy, empty, c, "z"));
}

TEST(Find, ReplaceAllIsOneUndoStep) {
  Buffer b = Buffer::from_str("a-a");
  Cursor c;
  // replace_all returns an undoable edit together with the number of replacements, 2 here. The
  // caret ends at (0, 5), the end of the last "bb" in "bb-bb".
  const auto r = replace_all(b, {"a", true}, c, "bb");
  ASSERT_TRUE(r);
  EXPECT_EQ(b.text(), "bb-bb");
  EXPECT_EQ(r->second, 2u);
  EXPECT_EQ(c.caret, (Pos{0, 5}));
  Cursor undo_cursor = c;
  // One undo of the returned edit restores the whole text, so both replacements form a single
  // step.
  r->first.undo(b, undo_cursor);
  EXPECT_EQ(b.text(), "a-a");
}

TEST(Find, ReplaceTouchesExactlyTheMatchedText) {
  // Case-insensitive matches after a letter that lower-cases to two characters.
  Buffer b = Buffer::from_str("İİ ab AB");
  Cursor c;
  const auto all = replace_all(b, {"ab", false}, c, "x");
  ASSERT_TRUE(all);
  EXPECT_EQ(b.text(), "İİ x x");
  Buffer one = Buffer::from_str("İ-İ-Z");
  Cursor c1;
  // replace_next replaces only the first İ, matched without regard to case, and leaves the second.
  // The next call with the same cursor replaces the Z at the end, so the earlier replacement does
  // not shift where later matches land.
  ASSERT_TRUE(replace_next(one, {"i̇", false}, c1, "i"));
  EXPECT_EQ(one.text(), "i-İ-Z");
  ASSERT_TRUE(replace_next(one, {"z", false}, c1, "q"));
  EXPECT_EQ(one.text(), "i-İ-q");
}

TEST(Bracket, Pairs) {
  const struct {
    const char* text;
    std::size_t caret;
    std::optional<std::pair<std::size_t, std::size_t>> pair;
  } cases[] = {
      {"f(a[0], (b))", 1, {{1, 11}}}, {"f(a[0], (b))", 12, {{11, 1}}}, {"()", 1, {{1, 0}}},
      {"([)]", 0, {{0, 2}}},          {"(]", 0, std::nullopt},         {"x", 1, std::nullopt},
      {")", 0, std::nullopt},         {"{\n}", 0, {{0, 2}}},
  };
  // When the caret is on a bracket that bracket is used, as in "()" at 1, and otherwise the one
  // just before it, as at 12. The result lists that bracket first and then its partner. Only
  // brackets of the same kind pair, so in "([)]" the "(" pairs with ")" at 2. A mismatched kind,
  // an unmatched ")" and a caret with no bracket all give nullopt. Pairs are found across lines,
  // with offsets counting the break.
  for (const auto& k : cases) {
    const Buffer b = Buffer::from_str(k.text);
    const auto r = find_bracket_pair(b, at_offset(b, k.caret));
    ASSERT_EQ(r.has_value(), k.pair.has_value()) << k.text << " at " << k.caret;
    if (r) {
      EXPECT_EQ(b.pos_to_offset(r->first), k.pair->first) << k.text;
      EXPECT_EQ(b.pos_to_offset(r->second), k.pair->second) << k.text;
    }
  }
}

TEST(Folding, Indentation) {
  const struct {
    const char* line;
    std::optional<std::size_t> width;
  } cases[] = {{"    x", 4},
               {"\tx", 4},
               {"  \tx", 4},
               {" \t\tx", 8},
               {"   ", std::nullopt},
               {"", std::nullopt},
               {"  \r\n", std::nullopt},
               {"\vx", 0}};
  // Spaces count one column each and a tab moves to the next multiple of 4, so "  \tx" is 4 and "
  // \t\tx" goes 1, 4, 8. A line of only blanks, or an empty one, or one whose blanks end in
  // "\r\n", gives nullopt. "\vx" gives 0, so the vertical tab counts as neither indentation nor
  // blank.
  for (const auto& k : cases)
    EXPECT_EQ(sangria(k.line), k.width) << k.line;
}

TEST(Folding, Regions) {
  const std::vector<std::string> lines = {"a", "  b", "", "    c", "  d", "e"};
  const LineSource source = [&](std::size_t i) -> std::optional<std::string> {
    return i < lines.size() ? std::optional(lines[i]) : std::nullopt;
  };
  EXPECT_EQ(plegables(lines), (std::vector<Plegable>{{0, 4}, {1, 3}}));
  const bool expected[] = {true, true, false, false, false, false};
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(hay_plegable_en(i, source), expected[i]) << i;
  EXPECT_EQ(plegable_desde(0, source), (std::pair<std::size_t, std::size_t>{0, 4}));
  EXPECT_FALSE(plegable_desde(2, source));
  EXPECT_FALSE(plegable_desde(5, source));
  EXPECT_EQ(plegable_en(plegables(lines), 1), (std::pair<std::size_t, std::size_t>{1, 3}));

  const std::vector<std::string> code = {"fn f() {", "  if x {", "    y", "  }"};
  const LineSource code_source = [&](std::size_t i) -> std::optional<std::string> {
    return i < code.size() ? std::optional(code[i]) : std::nullopt;
  };
  // Any limit reaches the same headers; the largest ones do not wrap around.
  for (const std::size_t limit : {std::size_t{2000}, SIZE_MAX, SIZE_MAX - 1, SIZE_MAX / 2 + 2})
    EXPECT_EQ(cadena_de_bloques(2, limit, code_source), (std::vector<std::size_t>{0, 1})) << limit;
  // A header followed only by blank lines has no region.
  const std::vector<std::string> trailing = {"a", "", "  "};
  EXPECT_TRUE(plegables(trailing).empty());
}
