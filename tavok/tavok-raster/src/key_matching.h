#pragma once
// Two key sequences matched in order: a shortest edit script (Myers' greedy algorithm, with
// the common head and tail taken first), so that any element left unmatched was inserted,
// removed or changed. Costs O((n + m) · d) for d edits.

#include <cstdint>
#include <span>
#include <vector>

namespace tavok_raster::detail {

struct Unmatched {
  std::vector<std::uint8_t> before; // 1 where the element of `before` has no partner
  std::vector<std::uint8_t> after;
  // For each element of `after`, the index of its partner in `before`; -1 when unmatched.
  std::vector<std::int32_t> partner;
};

// False when more than `max_edits` insertions and removals separate the sequences; the marks
// are then unspecified.
[[nodiscard]] bool match_keys(std::span<const std::uint64_t> before,
                              std::span<const std::uint64_t> after, std::size_t max_edits,
                              Unmatched& out);

} // namespace tavok_raster::detail
