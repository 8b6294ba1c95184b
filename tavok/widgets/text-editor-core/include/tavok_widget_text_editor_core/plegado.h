#pragma once
// Foldable regions by indentation: which lines open a more-indented block, how far each block
// reaches, and the chain of block headers above a line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavok_widget_text_editor_core {

struct Plegable {
  std::size_t inicio = 0; // header line, visible when folded
  std::size_t fin = 0;    // last line of the block, inclusive; > inicio
  friend bool operator==(const Plegable&, const Plegable&) = default;
};

// A line's text by index; none at or past the number of lines.
using LineSource = std::function<std::optional<std::string>(std::size_t)>;

// Width of the leading blanks (tabs to the next multiple of 4); none for a blank line.
[[nodiscard]] std::optional<std::size_t> sangria(std::string_view line);
[[nodiscard]] bool hay_plegable_en(std::size_t line, const LineSource& lines);
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>>
plegable_desde(std::size_t line, const LineSource& lines);
// Header lines above `first` within `limit` lines, outermost first.
[[nodiscard]] std::vector<std::size_t> cadena_de_bloques(std::size_t first, std::size_t limit,
                                                         const LineSource& lines);
[[nodiscard]] std::vector<Plegable> plegables(const std::vector<std::string>& lines);
// The last line of the region each line opens (0: none), in one pass over every line's
// indentation (std::numeric_limits<std::uint32_t>::max() for a blank line): a header closes at
// the first later line that is not deeper, its region reaching the last non-blank line before.
[[nodiscard]] std::vector<std::uint32_t> region_ends(std::span<const std::uint32_t> widths);
[[nodiscard]] std::optional<std::pair<std::size_t, std::size_t>>
plegable_en(const std::vector<Plegable>& regions, std::size_t line);

} // namespace tavok_widget_text_editor_core
