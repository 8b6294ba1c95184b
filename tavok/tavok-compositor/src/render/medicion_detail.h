#pragma once
// The layer probe's parts that do not depend on its process-wide state.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavok_compositor::render::medicion::detail {

// The figures of one tree size since the last line.
struct Forma {
  std::size_t nodos = 0;
  std::size_t veces = 0;
  std::size_t img_pintadas = 0;
  std::size_t img_total = 0;
  std::size_t prof = 0;
};

// Folds one report into the records (merged by node count).
void accumulate(std::vector<Forma>& shapes, const Forma& report);
// The report line: records by veces, most first (ties keep their order), joined with " | ".
[[nodiscard]] std::string report_line(std::vector<Forma> shapes, std::size_t peak);
// Whether `path` is a regular file owned by this user (a link is not followed).
[[nodiscard]] bool own_marker(const char* path);
// An environment value counts when it is valid UTF-8.
[[nodiscard]] bool is_valid_utf8(std::string_view s);

} // namespace tavok_compositor::render::medicion::detail
