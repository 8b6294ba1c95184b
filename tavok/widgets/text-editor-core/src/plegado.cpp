/*
 * Finds foldable regions from leading indentation. sangria measures a line and gives none for a
 * blank one; a region runs from a line to the last non-blank line below it that is indented
 * deeper, with blank lines inside it included. The functions taking a LineSource read lines one at
 * a time until it returns none. plegables measures a vector of lines, region_ends finds every
 * region in one stack pass, and plegable_en looks a region up by its first line. cadena_de_bloques
 * walks upward, collecting the less indented lines above a position.
 */
#include "tavok_widget_text_editor_core/plegado.h"

#include <algorithm>
#include <limits>

namespace tavok_widget_text_editor_core {

std::optional<std::size_t> sangria(std::string_view line) {
  // Tabs advance to the next multiple of 4: for " \tx" the width goes 1 then 4, and four spaces
  // then a tab go 4 then 8. A line of only spaces, tabs or a break gives none.
  std::size_t width = 0;
  for (char c : line) {
    if (c == ' ')
      width += 1;
    else if (c == '\t')
      width = (width & ~std::size_t{3}) + 4;
    else if (c == '\n' || c == '\r')
      return std::nullopt;
    else
      return width;
  }
  return std::nullopt;
}

namespace {

std::optional<std::size_t> indent_of(const LineSource& lines, std::size_t l) {
  const std::optional<std::string> text = lines(l);
  if (!text)
    return std::nullopt;
  return sangria(*text);
}

} // namespace

bool hay_plegable_en(std::size_t line, const LineSource& lines) {
  const std::optional<std::size_t> base = indent_of(lines, line);
  if (!base)
    return false;
  // Blank lines are skipped and the first non-blank line decides. Reaching the end of the source
  // means no fold.
  for (std::size_t l = line + 1;; ++l) {
    const std::optional<std::string> text = lines(l);
    if (!text)
      return false;
    if (const auto w = sangria(*text))
      return *w > *base;
  }
}

std::optional<std::pair<std::size_t, std::size_t>> plegable_desde(std::size_t line,
                                                                  const LineSource& lines) {
  const std::optional<std::size_t> base = indent_of(lines, line);
  if (!base || !lines(line + 1))
    return std::nullopt;
  std::optional<std::size_t> end;
  for (std::size_t l = line + 1;; ++l) {
    const std::optional<std::string> text = lines(l);
    if (!text)
      break;
    const auto w = sangria(*text);
    if (!w)
      continue;
    if (*w <= *base)
      break;
    end = l;
  }
  if (!end)
    return std::nullopt;
  return std::pair{line, *end};
}

std::vector<std::size_t> cadena_de_bloques(std::size_t first, std::size_t limit,
                                           const LineSource& lines) {
  std::optional<std::size_t> level;
  // Saturated: a limit past the end of the index range means no limit.
  constexpr std::size_t kMost = std::numeric_limits<std::size_t>::max();
  const std::size_t stop = limit > kMost - first ? kMost : first + limit;
  // The level is the indentation of the first non-blank line among the limit lines from first.
  for (std::size_t i = first; i < stop; ++i) {
    const std::optional<std::string> text = lines(i);
    if (!text)
      break;
    if ((level = sangria(*text)))
      break;
  }
  std::vector<std::size_t> headers;
  if (!level)
    return headers;
  const std::size_t lowest = first > limit ? first - limit : 0;
  // Walks up at most limit lines above first. It keeps each line less indented than the last one
  // kept and stops at indentation 0: for widths 0, 2, 4 and first = 2 the result is 0, 1.
  for (std::size_t l = first; l-- > lowest;) {
    const auto w = indent_of(lines, l);
    if (!w || *w >= *level)
      continue;
    headers.push_back(l);
    level = w;
    if (*w == 0)
      break;
  }
  std::reverse(headers.begin(), headers.end());
  return headers;
}

std::vector<Plegable> plegables(const std::vector<std::string>& lines) {
  constexpr std::uint32_t kBlank = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> widths;
  widths.reserve(lines.size());
  for (const std::string& line : lines) {
    const auto w = sangria(line);
    // Blank lines get the sentinel kBlank. Real widths are capped one below it, so none is taken
    // for blank.
    widths.push_back(w ? static_cast<std::uint32_t>(std::min<std::size_t>(*w, kBlank - 1)) : kBlank);
  }
  const std::vector<std::uint32_t> ends = region_ends(widths);
  std::vector<Plegable> regions;
  for (std::size_t l = 0; l < ends.size(); ++l)
    if (ends[l] != 0)
      regions.push_back({l, ends[l]});
  return regions;
}

std::vector<std::uint32_t> region_ends(std::span<const std::uint32_t> widths) {
  constexpr std::uint32_t kBlank = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint32_t> ends(widths.size(), 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack; // (line, indentation)
  std::optional<std::uint32_t> last;
  // Closing a header ends its region at the last non-blank line seen, if that line comes after the
  // header; otherwise the header gets no region.
  const auto close_top = [&] {
    if (last && stack.back().first < *last)
      ends[stack.back().first] = *last;
    stack.pop_back();
  };
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const std::uint32_t w = widths[i];
    if (w == kBlank)
      continue;
    while (!stack.empty() && stack.back().second >= w)
      close_top();
    stack.emplace_back(static_cast<std::uint32_t>(i), w);
    last = static_cast<std::uint32_t>(i);
  }
  while (!stack.empty())
    close_top();
  return ends;
}

std::optional<std::pair<std::size_t, std::size_t>> plegable_en(const std::vector<Plegable>& regions,
                                                               std::size_t line) {
  // Linear search that returns the first region starting at line.
  for (const Plegable& r : regions) {
    if (r.inicio == line)
      return std::pair{r.inicio, r.fin};
  }
  return std::nullopt;
}

} // namespace tavok_widget_text_editor_core
