#pragma once
// Highlight spans, the one output of every highlighting path: per line, sorted runs that
// leave no gap and cover the line from column 0 to its length in characters.

#include <cstddef>
#include <cstdint>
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
using SpanLines = std::vector<SpanLine>;

// The lines of a text as the buffer counts them: a break is LF, CR LF, a lone CR, VT, FF,
// NEL, LS or PS. Each line is its text less a final LF, so a line's length is the buffer's
// line length (a CR before LF and the other break characters stay as the line's last
// character). An empty text, or one that ends with a break, has an empty last line.
[[nodiscard]] std::vector<std::string_view> iterate_lines(std::string_view text);
[[nodiscard]] SpanLines plain_lines(std::string_view text);
// Completes sorted spans (gaps and overlaps allowed) into a cover of the line; spans that end
// beyond the line are kept as they are. Never empty: an empty line whose only spans have no
// width gets one Plain span.
[[nodiscard]] SpanLine fill_gaps(SpanLine spans, std::size_t line_len);
// Tokens made only of ASCII punctuation: Punctuation for brackets and separators, else Operator.
[[nodiscard]] std::optional<SpanKind> simbolo(std::string_view token);
// First character an ASCII capital, or above U+00BF with the Uppercase property.
[[nodiscard]] bool empieza_en_mayuscula(std::string_view text);

} // namespace tavok_widget_text_editor_core
