#pragma once
// Highlight spans, the one output of every highlighting path: per line, sorted runs that
// leave no gap and cover the line from column 0 to its length in characters.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tavok_widget_text_editor_core {

enum class SpanKind : std::uint8_t {
  Keyword,
  Type,
  Function,
  String,
  Number,
  Comment,
  Operator,
  Punctuation,
  Identifier,
  Plain,
};

struct Span {
  std::size_t start = 0; // column, characters
  std::size_t end = 0;   // column after the run
  SpanKind kind = SpanKind::Plain;
  friend bool operator==(const Span&, const Span&) = default;
};

using SpanLine = std::vector<Span>;

// One span list per line, held compactly (a byte or two per span) in blocks of lines that
// copies share: copying the whole list, or replacing a few lines of it, touches only the
// index of blocks, never every line's spans. Reading a line decodes a fresh SpanLine.
class SpanLines {
public:
  class const_iterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using value_type = SpanLine;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = SpanLine;
    const_iterator() = default;
    const_iterator(const SpanLines* lines, std::size_t i) : m_lines(lines), m_i(i) {}
    SpanLine operator*() const { return (*m_lines)[m_i]; }
    const_iterator& operator++() {
      ++m_i;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++m_i;
      return before;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.m_i == b.m_i;
    }

  private:
    const SpanLines* m_lines = nullptr;
    std::size_t m_i = 0;
  };
  using iterator = const_iterator;
  using value_type = SpanLine;
  using size_type = std::size_t;

  SpanLines() = default;
  SpanLines(std::initializer_list<SpanLine> lines);

  [[nodiscard]] std::size_t size() const { return m_size; }
  [[nodiscard]] bool empty() const { return m_size == 0; }
  [[nodiscard]] SpanLine operator[](std::size_t line) const;
  [[nodiscard]] SpanLine at(std::size_t line) const;
  [[nodiscard]] SpanLine front() const { return (*this)[0]; }
  [[nodiscard]] SpanLine back() const { return (*this)[m_size - 1]; }
  [[nodiscard]] const_iterator begin() const { return {this, 0}; }
  [[nodiscard]] const_iterator end() const { return {this, m_size}; }

  void push_back(const SpanLine& line);
  void clear();
  // Replaces lines [first, last) by `lines` (first <= last <= size()).
  void splice(std::size_t first, std::size_t last, const SpanLines& lines);
  friend bool operator==(const SpanLines& a, const SpanLines& b);

  struct Block; // the encoded spans of a run of consecutive lines

private:
  // The block holding a line and the line's index inside it.
  [[nodiscard]] std::pair<std::size_t, std::size_t> locate(std::size_t line) const;

  std::vector<std::shared_ptr<Block>> m_blocks; // shared between copies; never changed while shared
  std::vector<std::size_t> m_first;             // first line of each block
  std::size_t m_size = 0;
};

// The lines of a text as the buffer counts them: a break is LF, CR LF, a lone CR, VT, FF,
// NEL, LS or PS. Each line is its text less a final LF, so a line's length is the buffer's
// line length (a CR before LF and the other break characters stay as the line's last
// character). An empty text, or one that ends with a break, has an empty last line.
[[nodiscard]] std::vector<std::string_view> iterate_lines(std::string_view text);
[[nodiscard]] SpanLines plain_lines(std::string_view text);
// Completes sorted spans (gaps and overlaps allowed) into a cover of the line; spans of no
// width are dropped, and spans that end beyond the line are kept as they are. Never empty: an
// empty line whose only spans have no width gets one Plain span.
[[nodiscard]] SpanLine fill_gaps(SpanLine spans, std::size_t line_len);
// Tokens made only of ASCII punctuation: Punctuation for brackets and separators, else Operator.
[[nodiscard]] std::optional<SpanKind> simbolo(std::string_view token);
// First character an ASCII capital, or above U+00BF with the Uppercase property.
[[nodiscard]] bool empieza_en_mayuscula(std::string_view text);

} // namespace tavok_widget_text_editor_core
