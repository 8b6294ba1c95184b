// What long texts cost the typesetter: the layout cache is bounded by bytes, a clamped text is
// laid out only as far as its kept lines need, and a long line cuts into segments that measure
// as the line does.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tavok_text/line_segments.h"
#include "tavok_text/typesetter.h"

using namespace tavok_text;

namespace {

ShapeKeyView key_of(std::string_view text) {
  ShapeKeyView k;
  k.text = text;
  k.size = 13;
  return k;
}

Layout with_glyphs(std::size_t n) {
  Layout l;
  l.lines.resize(1);
  l.runs.resize(1);
  l.glyphs.resize(n);
  return l;
}

std::string repeated(std::string_view unit, std::size_t bytes) {
  std::string out;
  while (out.size() < bytes)
    out += unit;
  out.resize(bytes);
  return out;
}

// The longest text any cached layout was built from.
std::size_t longest_key(const Typesetter& ts) {
  std::size_t most = 0;
  for (const ShapeMap* map : {&ts.cache().hot, &ts.cache().cold})
    for (const auto& [key, layout] : *map)
      most = std::max(most, key.text.size());
  return most;
}

Layout width_of(Typesetter& ts, std::string_view text) {
  return ts.layout(text, 13, std::nullopt, 0, 1.2f, false, std::nullopt, 400, false, false, 0, 0);
}

// Words of two to nine letters, as a pasted paragraph has them.
std::string words(std::size_t bytes) {
  std::mt19937 rng(17);
  std::string out;
  while (out.size() < bytes) {
    for (std::size_t n = 2 + rng() % 8; n > 0; --n)
      out += static_cast<char>('a' + rng() % 26);
    out += ' ';
  }
  out.resize(bytes);
  return out;
}

// Letters and digits without white space, as a pasted identifier or a line of base64 has them.
std::string letters(std::size_t bytes) {
  std::mt19937 rng(23);
  const std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  while (out.size() < bytes)
    out += alphabet[rng() % alphabet.size()];
  return out;
}

} // namespace

TEST(ShapeCache, HoldsAtMostTwoByteBudgets) {
  constexpr std::size_t kBudget = 64 << 10;
  const struct {
    const char* name;
    std::size_t layouts;
    std::size_t glyphs; // per layout
    bool kept;          // whether such a layout is kept at all
  } cases[] = {
      {"many small layouts", 3000, 8, true},
      {"fewer than 512 medium layouts", 300, 300, true},
      {"layouts of nearly an eighth of the budget", 40, kBudget / 8 / 12 - 100, true},
      {"layouts larger than an eighth of the budget", 40, kBudget / 8 / 12 + 64, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeCache cache;
    cache.byte_budget = kBudget;
    const Layout layout = with_glyphs(c.glyphs);
    std::size_t most = 0;
    for (std::size_t i = 0; i < c.layouts; ++i) {
      const std::string text = "label " + std::to_string(i);
      cache.insert(key_of(text), layout);
      // Every other one is used again, perhaps from the cold generation.
      if (i % 2 == 1)
        (void)cache.find(key_of("label " + std::to_string(i - 1)));
      most = std::max(most, cache.bytes());
      ASSERT_LE(cache.bytes(), 2 * kBudget);
    }
    const std::size_t one = ShapeCache::entry_bytes(key_of("label 0"), layout);
    if (c.kept) {
      EXPECT_GT(most, kBudget / 2);
      EXPECT_GT(cache.hot.size() + cache.cold.size(), 0u);
    } else {
      EXPECT_GT(one, kBudget / 8);
      EXPECT_EQ(cache.bytes(), 0u);
      EXPECT_TRUE(cache.hot.empty() && cache.cold.empty());
    }
  }
}

TEST(ShapeCache, ALongLayoutIsBuiltEachTimeAndNotKept) {
  Typesetter ts;
  const std::string text = repeated("concepto largo ", 60000);
  const float width = width_of(ts, text).width;
  const auto misses = ts.cache().misses;
  EXPECT_EQ(width_of(ts, text).width, width);
  EXPECT_EQ(ts.cache().misses, misses + 1);
  EXPECT_LT(ts.cache().bytes(), std::size_t{64} << 10);
  (void)width_of(ts, "corto");
  EXPECT_EQ(longest_key(ts), 5u);
}

// A text clamped to a few lines of a narrow box is laid out only a few hundred bytes deep,
// and it looks exactly as the same text cut short does.
TEST(Clamped, ALongTextIsLaidOutOnlyAsDeepAsItsKeptLines) {
  const std::string spaced = repeated("concepto largo ", 320000);
  const std::string solid = repeated("x", 320000);
  const struct {
    const char* name;
    const std::string* text;
    std::size_t max_lines;
    bool ellipsis;
    bool break_anywhere;
  } cases[] = {
      {"one line with an ellipsis, broken anywhere", &spaced, 1, true, true},
      {"two lines with an ellipsis", &spaced, 2, true, false},
      {"three lines cut plain", &spaced, 3, false, false},
      {"a single word broken anywhere, with an ellipsis", &solid, 1, true, true},
      {"a single word broken anywhere", &solid, 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Typesetter ts;
    const auto clamp = [&](std::string_view text) {
      return ts.layout_clamped(text, 12, 200.0f, 0, 1.2f, false, std::nullopt, 400, c.max_lines,
                               c.ellipsis, false, false, 0, 0, c.break_anywhere, {}, {}, 100);
    };
    const Layout whole = clamp(*c.text);
    EXPECT_LE(whole.lines.size(), c.max_lines);
    EXPECT_LE(longest_key(ts), 1024u);
    const Layout cut_short = clamp(std::string_view(*c.text).substr(0, 20000));
    ASSERT_EQ(whole.glyphs.size(), cut_short.glyphs.size());
    EXPECT_EQ(whole.width, cut_short.width);
    for (std::size_t i = 0; i < whole.glyphs.size(); ++i)
      ASSERT_EQ(whole.glyphs[i].id, cut_short.glyphs[i].id) << i;
  }
}

TEST(LineSegments, SegmentsAreLongEnoughAndNeverSplitACluster) {
  const struct {
    const char* name;
    std::string text;
    std::size_t fewest, most; // characters of any segment but the last
  } cases[] = {
      {"words", words(200000), kMinSegmentChars, kMaxSegmentChars + 10},
      {"a repeated name", repeated("Concepto Nuevo ", 200000), kMinSegmentChars,
       kMaxSegmentChars + 15},
      {"no white space", letters(200000), kMaxSegmentChars + kMinSegmentChars,
       2 * kMaxSegmentChars},
      {"no white space, repeating", repeated("abcdefghij", 200000),
       kMaxSegmentChars + kMinSegmentChars, 2 * kMaxSegmentChars},
      {"accents as combining marks", repeated("e\xcc\x81", 3 * 60000),
       kMaxSegmentChars + kMinSegmentChars, 2 * kMaxSegmentChars + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LineSegments segments = line_segments(c.text);
    ASSERT_GT(segments.starts.size(), 10u);
    EXPECT_EQ(segments.starts.front(), (LineSegment{0, 0}));
    for (std::size_t i = 0; i + 1 < segments.starts.size(); ++i) {
      const std::size_t chars = segments.starts[i + 1].col - segments.starts[i].col;
      ASSERT_GE(chars, c.fewest) << i;
      ASSERT_LE(chars, c.most) << i;
      // No segment begins with a combining mark.
      ASSERT_NE(static_cast<unsigned char>(c.text[segments.starts[i + 1].byte]), 0xcc) << i;
    }
  }
  EXPECT_EQ(line_segments(repeated("a b ", kMinSegmentChars)).starts.size(), 1u);
  EXPECT_EQ(line_segments("").chars, 0u);
}

// One character typed into a long paragraph: a few segments after it, every cut is the old one,
// one character further.
TEST(LineSegments, AnEditMovesOnlyTheCutsNearIt) {
  const std::string text = words(300000);
  const LineSegments before = line_segments(text);
  for (const std::size_t at : {std::size_t{10}, text.size() / 3, text.size() / 2}) {
    SCOPED_TRACE(at);
    std::string edited = text;
    edited.insert(at, "k");
    const LineSegments after = line_segments(edited);
    // The cuts before the edit stay where they were.
    const auto first_after = std::find_if(before.starts.begin(), before.starts.end(),
                                          [&](const LineSegment& p) { return p.byte > at; });
    ASSERT_TRUE(std::equal(before.starts.begin(), first_after, after.starts.begin()));
    ASSERT_GT(before.starts.end() - first_after, 10);
    std::size_t moved = 0;
    for (auto it = first_after + 4; it != before.starts.end(); ++it) {
      const LineSegment shifted{it->byte + 1, it->col + 1};
      moved += std::find(after.starts.begin(), after.starts.end(), shifted) != after.starts.end();
    }
    EXPECT_EQ(moved, static_cast<std::size_t>(before.starts.end() - (first_after + 4)));
  }
}

// Cutting a line anew after an edit gives its segments exactly, keeps the old ones before the
// edit and, unless the line repeats a few bytes (whose cuts may all fall by count), moves the
// old ones from a few segments after it, whether the edit is at the start, in the middle or at
// the end.
TEST(LineSegments, AnEditedLineIsCutAsAFreshOneNearTheEditOnly) {
  const struct {
    std::string text;
    bool repeats;
  } lines[] = {{words(200000), false},
               {letters(200000), false},
               {repeated("Concepto Nuevo ", 200000), true},
               {repeated("conceptoLargo7_", 200000), true},
               {repeated("e\xcc\x81\xc3\xb1", 200000), true}};
  const struct {
    const char* name;
    double at; // where, as a share of the text
    std::size_t erase;
    std::string insert;
  } edits[] = {
      {"a key at the start", 0, 0, "k"},    {"a delete at the start", 0, 1, ""},
      {"a key in the middle", 0.5, 0, "k"}, {"a word replaced", 0.5, 9, "nuevo \xc3\xa9"},
      {"a key at the end", 1, 0, "k"},      {"a paste in the middle", 0.3, 0, words(5000)},
      {"a cut of a third", 0.2, 70000, ""}, {"a mark at the start", 0, 0, "\xcc\x81"},
  };
  const auto segment_text = [](std::string_view line, const LineSegments& s, std::size_t i) {
    const std::size_t from = s.starts[i].byte;
    const std::size_t to = i + 1 < s.starts.size() ? s.starts[i + 1].byte : line.size();
    return line.substr(from, to - from);
  };
  for (const auto& [text, repeats] : lines) {
    const LineSegments old = line_segments(text);
    for (const auto& e : edits) {
      SCOPED_TRACE(text.substr(0, 20) + " / " + e.name);
      std::size_t at = static_cast<std::size_t>(e.at * static_cast<double>(text.size()));
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
      std::string edited = text;
      edited.replace(at, e.erase, e.insert);
      const EditedSegments got = line_segments_after_edit(edited, text, old);
      const LineSegments fresh = line_segments(edited);
      ASSERT_EQ(got.segments.starts, fresh.starts);
      ASSERT_EQ(got.segments.chars, fresh.chars);
      ASSERT_LE(got.kept, got.moved);
      ASSERT_LE(got.moved, fresh.starts.size());
      for (std::size_t i = 0; i < got.kept; ++i)
        ASSERT_EQ(segment_text(edited, fresh, i), segment_text(text, old, i)) << i;
      for (std::size_t i = got.moved; i < fresh.starts.size(); ++i)
        ASSERT_EQ(segment_text(edited, fresh, i),
                  segment_text(text, old, i - got.moved + got.old_moved))
            << i;
      if (repeats)
        continue;
      const auto before_edit = static_cast<std::size_t>(std::count_if(
          old.starts.begin(), old.starts.end(), [&](const LineSegment& p) { return p.byte < at; }));
      EXPECT_GE(got.kept + 2, before_edit);
      EXPECT_LE(got.moved - got.kept, 4u + e.insert.size() / kMinSegmentChars);
    }
  }
}

// Segments cut after white space measure, summed, exactly as the whole line does.
TEST(LineSegments, SegmentsMeasureAsTheLine) {
  Typesetter ts;
  for (const std::string& text :
       {repeated("Concepto Nuevo ", 30000), repeated("el nombre, más largo; ", 30000)}) {
    const LineSegments segments = line_segments(text);
    ASSERT_GT(segments.starts.size(), 10u);
    double sum = 0;
    for (std::size_t i = 0; i < segments.starts.size(); ++i) {
      const std::size_t from = segments.starts[i].byte;
      const std::size_t to =
          i + 1 < segments.starts.size() ? segments.starts[i + 1].byte : text.size();
      std::string segment = text.substr(from, to - from);
      // Trailing spaces count: measured before a "0", less the "0".
      sum += width_of(ts, segment + "0").width - width_of(ts, "0").width;
    }
    EXPECT_EQ(sum, width_of(ts, text + "0").width - width_of(ts, "0").width) << text.substr(0, 30);
  }
}
