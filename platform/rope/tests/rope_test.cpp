/*
 * Checks `Rope` against a plain model that holds the text as code points and finds line starts
 * directly from the break rules. Random texts dense in breaks and multi-byte characters are edited
 * by random inserts and removals, both small and large. After each edit, `expect_same` compares
 * lengths, index conversions, line bounds, slices and per-line iteration with the model. Targeted
 * tests cover each break kind, a CR LF across a chunk seam, replacement of invalid UTF-8, LF-only
 * rows, agreement between `split_lines` and the rope, and the abort on out-of-range indices.
 */
#include "platform/rope/rope.h"

#include "platform/unicode/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using platform::rope::break_bytes_at_end;
using platform::rope::Rope;
using platform::rope::split_lines;

namespace {

// The plain model: the text as code points and its line starts by the break rules.
struct Model {
  std::u32string text;

  // The same seven breaks that `for_each_line` recognises: LF, CR, VT, FF, NEL, LS and PS.
  static bool is_break(char32_t c) {
    return c == U'\n' || c == U'\r' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
  }
  // A CR followed by an LF does not start a line; the LF does. For "a\r\nb", the CR at 1 is
  // skipped and the LF at 2 adds 3, giving {0, 3}. A trailing break adds a start equal to the
  // text's size, which is an empty last line.
  std::vector<std::size_t> line_starts() const {
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (!is_break(text[i]))
        continue;
      if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
        continue; // the LF ends this break
      starts.push_back(i + 1);
    }
    return starts;
  }
  std::string utf8(std::size_t a, std::size_t b) const {
    std::string out;
    for (std::size_t i = a; i < b; ++i)
      platform::unicode::append_utf8(out, text[i]);
    return out;
  }
};

// An ASSERT failure returns only from this function, which is why the caller checks
// `HasFatalFailure`. `bytes_before` and `lfs_before` are prefix sums indexed by character offset
// and hold size + 1 entries.
void expect_same(const Rope& rope, const Model& model, std::mt19937& rng) {
  const std::vector<std::size_t> starts = model.line_starts();
  ASSERT_EQ(rope.len_chars(), model.text.size());
  ASSERT_EQ(rope.len_lines(), starts.size());
  ASSERT_EQ(rope.to_string(), model.utf8(0, model.text.size()));
  ASSERT_EQ(rope.len_bytes(), model.utf8(0, model.text.size()).size());
  std::vector<std::size_t> bytes_before{0}, lfs_before{0};
  for (char32_t c : model.text) {
    std::string one;
    platform::unicode::append_utf8(one, c);
    bytes_before.push_back(bytes_before.back() + one.size());
    lfs_before.push_back(lfs_before.back() + (c == U'\n' ? 1 : 0));
  }
  // `starts` always holds at least 0, so the range is never empty.
  std::uniform_int_distribution<std::size_t> any_line(0, starts.size() - 1);
  for (int k = 0; k < 40; ++k) {
    const std::size_t l = any_line(rng);
    ASSERT_EQ(rope.line_to_char(l), starts[l]) << "line " << l;
    ASSERT_EQ(rope.line_to_byte(l), bytes_before[starts[l]]);
    const auto bounds = rope.line_bounds(l);
    const std::size_t next = l + 1 < starts.size() ? starts[l + 1] : model.text.size();
    ASSERT_EQ(bounds.start, starts[l]);
    ASSERT_EQ(bounds.next, next);
    // A CR LF line also counts as ending with LF, because its last character is the LF.
    ASSERT_EQ(bounds.ends_with_lf, next > starts[l] && model.text[next - 1] == U'\n');
  }
  // `len_lines` itself is a valid argument and maps to the text's end.
  ASSERT_EQ(rope.line_to_char(starts.size()), model.text.size());
  std::uniform_int_distribution<std::size_t> any(0, model.text.size());
  for (int k = 0; k < 40; ++k) {
    const std::size_t c = any(rng);
    const auto line = static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), c) -
                                               starts.begin() - 1);
    ASSERT_EQ(rope.char_to_line(c), line) << "offset " << c;
    ASSERT_EQ(rope.char_to_byte(c), bytes_before[c]);
    ASSERT_EQ(rope.lfs_before(c), lfs_before[c]);
    ASSERT_EQ(
        rope.line(line),
        model.utf8(starts[line], line + 1 < starts.size() ? starts[line + 1] : model.text.size()));
    if (c < model.text.size()) {
      ASSERT_EQ(rope.char_at(c), model.text[c]);
    }
    // The slice is under 50 characters and clipped at the text's end.
    const std::size_t d = std::min(model.text.size(), c + any(rng) % 50);
    ASSERT_EQ(rope.slice(c, d), model.utf8(c, d));
  }
  std::vector<std::string> lines;
  rope.for_each_line([&](std::string_view line) { lines.emplace_back(line); });
  ASSERT_EQ(lines.size(), starts.size());
  for (std::size_t l = 0; l < starts.size(); ++l) {
    const std::size_t end = l + 1 < starts.size() ? starts[l + 1] : model.text.size();
    ASSERT_EQ(lines[l], model.utf8(starts[l], end));
  }
}

// `n` is a byte count; the result may run up to three bytes past it, because a piece is added
// whole.
std::string random_text(std::mt19937& rng, std::size_t n) {
  // Mostly breaks and multi-byte characters, so seams fall between CR and LF often.
  static const std::vector<std::string> pieces = {
      "a", "b", "\r", "\n", "\r\n", "ñ", "€", "😀", "\v", "\f", "\u0085", "\u2028", "\u2029", " "};
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string out;
  while (out.size() < n)
    out += pieces[pick(rng)];
  return out;
}

} // namespace

// An empty rope still has one empty line, and `line_to_byte` accepts `len_lines` (here 1) and
// returns 0.
TEST(Rope, EmptyTextHasOneLine) {
  Rope rope;
  EXPECT_EQ(rope.len_chars(), 0u);
  EXPECT_EQ(rope.len_lines(), 1u);
  EXPECT_EQ(rope.line(0), "");
  EXPECT_EQ(rope.line_to_byte(1), 0u);
}

// "a\r\r\nb" is a lone CR and then a CR LF, giving three lines; "\r" ends in a break, so an empty
// second line follows.
TEST(Rope, EveryBreakKindEndsALine) {
  const struct {
    const char* text;
    std::size_t lines;
  } cases[] = {{"a\nb", 2},     {"a\r\nb", 2},   {"a\rb", 2},     {"a\vb", 2},
               {"a\fb", 2},     {"a\u0085b", 2}, {"a\u2028b", 2}, {"a\u2029b", 2},
               {"a\r\r\nb", 3}, {"a\n\rb", 3},   {"\r\n", 2},     {"\r", 2}};
  for (const auto& c : cases)
    EXPECT_EQ(Rope(c.text).len_lines(), c.lines) << c.text;
}

TEST(Rope, SplitLinesCutsWhereTheRopeDoes) {
  const char* texts[] = {
      "",         "a",      "a\nb", "a\r\nb", "a\rb",           "a\vb\fc", "a\u0085b\u2028c\u2029",
      "a\r\r\nb", "a\n\rb", "\r\n", "\r",     "x\u00e9\u2028\r"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Rope rope(text);
    const std::vector<std::string_view> lines = split_lines(text);
    ASSERT_EQ(lines.size(), rope.len_lines());
    for (std::size_t l = 0; l < lines.size(); ++l) {
      EXPECT_EQ(lines[l], rope.line(l));
      // Only the last line ends without a break.
      EXPECT_EQ(break_bytes_at_end(lines[l]) == 0, l + 1 == lines.size());
    }
  }
  const struct {
    const char* line;
    std::size_t bytes;
  } ends[] = {{"a\r\n", 2},   {"a\n", 1},     {"a\r", 1},     {"\v", 1}, {"a\u0085", 2},
              {"a\u2028", 3}, {"a\u2029", 3}, {"a\u00e9", 0}, {"", 0},   {"\u2027", 0}};
  for (const auto& e : ends)
    EXPECT_EQ(break_bytes_at_end(e.line), e.bytes) << e.line;
}

TEST(Rope, CrLfSplitAcrossChunksIsOneBreak) {
  // The first chunk is cut right after the CR.
  std::string text(767, 'a');
  text += "\r\nb";
  Rope rope(text);
  ASSERT_GE(rope.chunk_count(), 2u);
  EXPECT_EQ(rope.len_lines(), 2u);
  EXPECT_EQ(rope.line_to_char(1), 769u);
  EXPECT_EQ(rope.char_to_line(768), 0u); // between the CR and its LF
  EXPECT_EQ(rope.char_to_line(769), 1u);
  // Removing what stands between a CR and an LF joins them into one break.
  Rope joined(std::string(767, 'a') + "\rx\nb");
  EXPECT_EQ(joined.len_lines(), 3u);
  joined.remove(768, 769);
  EXPECT_EQ(joined.len_lines(), 2u);
}

// The explicit length keeps the 0xFF byte in the view; it becomes one U+FFFD, so there are three
// characters.
TEST(Rope, InvalidUtf8IsReplaced) {
  Rope rope(std::string_view("a\xff"
                             "b",
                             3));
  EXPECT_EQ(rope.to_string(), "a\uFFFDb");
  EXPECT_EQ(rope.len_chars(), 3u);
}

// A fixed seed makes any failure reproducible; each round starts from a longer text.
TEST(Rope, RandomEditsAgreeWithPlainModel) {
  std::mt19937 rng(7);
  for (int round = 0; round < 6; ++round) {
    const std::string start = random_text(rng, 4000 + 1000 * round);
    Rope rope(start);
    Model model{platform::unicode::to_utf32(start)};
    for (int step = 0; step < 120; ++step) {
      std::uniform_int_distribution<std::size_t> at(0, model.text.size());
      const std::size_t a = at(rng);
      if (rng() % 2 == 0) {
        const std::size_t size = rng() % 5 == 0 ? 2000 : rng() % 6 + 1;
        const std::string text = random_text(rng, size);
        rope.insert(a, text);
        model.text.insert(a, platform::unicode::to_utf32(text));
      } else {
        // The range may be empty (rng() % 4 can be 0), which exercises the no-op path of `remove`.
        const std::size_t b = std::min(model.text.size(), a + (rng() % 5 == 0 ? 1500 : rng() % 4));
        rope.remove(a, b);
        model.text.erase(a, b - a);
      }
      expect_same(rope, model, rng);
      if (HasFatalFailure())
        return;
    }
    // Balanced: the height stays within the AVL bound of the chunk count.
    EXPECT_LE(rope.height(), 2 * static_cast<int>(std::log2(rope.chunk_count() + 2)) + 2);
  }
}

// The LFs are at bytes 2 and 6, so rows 1 and 2 start at 3 and 7; the lone CR at 9 does not count.
// All characters are ASCII, so the ten characters before offset 10 hold both LFs.
TEST(Rope, LfRowsForParsers) {
  Rope rope("ab\ncd\r\nef\rg");
  EXPECT_EQ(rope.lf_row_to_byte(0), 0u);
  EXPECT_EQ(rope.lf_row_to_byte(1), 3u);
  EXPECT_EQ(rope.lf_row_to_byte(2), 7u);
  EXPECT_EQ(rope.lfs_before(10), 2u);
}

// `out_of_range` prints "out of range" to stderr before aborting, and `EXPECT_DEATH` matches that
// text.
TEST(RopeDeath, OutOfRangeAborts) {
  Rope rope("abc");
  EXPECT_DEATH((void)rope.char_at(3), "out of range");
  EXPECT_DEATH(rope.remove(2, 9), "out of range");
}
