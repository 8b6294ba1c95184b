#pragma once
// A rope: text held as a balanced tree of UTF-8 chunks, so that edits and conversions between
// character, byte and line indices cost time logarithmic in the text's length.
//
// Lines end at LF, CR LF (one break), a lone CR, VT, FF, NEL, LS and PS; a CR LF pair counts as
// one break also when the two characters lie in different chunks. Every index is a count of
// characters (Unicode scalar values) unless its name says bytes. A precondition broken by the
// caller is a programming error: the process reports it and aborts.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::rope {

// What a stretch of text adds up to; a node keeps the summary of its whole subtree.
struct Summary {
  std::size_t bytes = 0;
  std::size_t chars = 0;
  std::size_t breaks = 0; // a final CR counts as a break of its own
  std::size_t lfs = 0;    // LF characters, the rows a byte-oriented parser counts
  bool first_lf = false;  // begins with LF (joins a CR that ends the text before it)
  bool last_cr = false;   // ends with CR
};

// Joins two adjacent stretches, counting a CR LF pair across their seam once.
[[nodiscard]] Summary combine(const Summary& a, const Summary& b);
[[nodiscard]] Summary summarize(std::string_view utf8);

// The text as a rope stores it: each maximal invalid UTF-8 subpart becomes U+FFFD.
[[nodiscard]] std::string to_valid_utf8(std::string_view text);

// The first line break that starts at or after byte `from`: its first byte and the byte after
// it (CR LF counts as one break); none when there is none.
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>> find_break(std::string_view text,
                                                                          std::size_t from);
// Bytes of the line break that ends `line` (CR LF counts as one break), 0 without one.
[[nodiscard]] std::size_t break_bytes_at_end(std::string_view line);
// The text cut into lines by the rope's rule, each with the break that ends it; the last
// piece has no break and may be empty, so there is always one piece more than breaks.
[[nodiscard]] std::vector<std::string_view> split_lines(std::string_view text);

struct Node;

class Rope {
public:
  Rope();
  // Invalid UTF-8 is stored with each maximal invalid subpart replaced by U+FFFD.
  explicit Rope(std::string_view text);
  Rope(const Rope& other);
  Rope& operator=(const Rope& other);
  Rope(Rope&&) noexcept;
  Rope& operator=(Rope&&) noexcept;
  ~Rope();

  [[nodiscard]] std::size_t len_bytes() const;
  [[nodiscard]] std::size_t len_chars() const;
  [[nodiscard]] std::size_t len_breaks() const;
  [[nodiscard]] std::size_t len_lines() const { return len_breaks() + 1; }

  // c <= len_chars(). An offset between a CR and its LF belongs to the line of the CR.
  [[nodiscard]] std::size_t char_to_byte(std::size_t c) const;
  [[nodiscard]] std::size_t char_to_line(std::size_t c) const;
  // l <= len_lines(); len_lines() itself gives the total length.
  [[nodiscard]] std::size_t line_to_char(std::size_t l) const;
  [[nodiscard]] std::size_t line_to_byte(std::size_t l) const;
  // Line l (< len_lines()): its start, the next line's start, and whether its break is LF or
  // CR LF. Usually one descent where line_to_char twice would take two.
  struct LineBounds {
    std::size_t start = 0;
    std::size_t next = 0;
    bool ends_with_lf = false;
  };
  [[nodiscard]] LineBounds line_bounds(std::size_t l) const;
  // LF-only rows, as tree-sitter counts them: LFs before character c (c <= len_chars()), and
  // the byte offset just after LF number k (k from 1; 0 gives 0; k <= the number of LFs).
  [[nodiscard]] std::size_t lfs_before(std::size_t c) const;
  [[nodiscard]] std::size_t lf_row_to_byte(std::size_t k) const;

  // c < len_chars().
  [[nodiscard]] char32_t char_at(std::size_t c) const;
  // start <= end <= len_chars().
  [[nodiscard]] std::string slice(std::size_t start, std::size_t end) const;
  // l < len_lines(); the line's text with the break that ends it.
  [[nodiscard]] std::string line(std::size_t l) const;
  [[nodiscard]] std::string to_string() const;

  // at <= len_chars().
  void insert(std::size_t at, std::string_view text);
  // start <= end <= len_chars().
  void remove(std::size_t start, std::size_t end);

  // The chunks in order (never empty ones).
  void for_each_chunk(const std::function<void(std::string_view)>& visit) const;
  // Every line in order, each with its break; len_lines() calls.
  void for_each_line(const std::function<void(std::string_view)>& visit) const;

  // Internal shape, for tests of balance and chunk sizes.
  [[nodiscard]] int height() const;
  [[nodiscard]] std::size_t chunk_count() const;

private:
  std::unique_ptr<Node> m_root;
};

} // namespace platform::rope
