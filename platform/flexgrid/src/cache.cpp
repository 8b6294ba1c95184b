#include "cache.h"

#include <cmath>

namespace platform::flexgrid::detail {
namespace {

// Nine query shapes: which sizes are known, and whether the unknown ones are asked under
// the min-content constraint. Definite and max-content queries share a slot.
std::size_t slot_of(const LayoutInput& in) {
  const bool kw = in.known.width.has_value();
  const bool kh = in.known.height.has_value();
  const bool min_w = in.available.width.kind == AvailableSpace::Kind::MinContent;
  const bool min_h = in.available.height.kind == AvailableSpace::Kind::MinContent;
  if (kw && kh) return 0;
  if (kw) return 1 + (min_h ? 1 : 0);
  if (kh) return 3 + (min_w ? 1 : 0);
  return 5 + (min_w ? 2 : 0) + (min_h ? 1 : 0);
}

bool roughly_equal(const AvailableSpace& a, const AvailableSpace& b) {
  if (a.kind != b.kind) return false;
  return a.kind != AvailableSpace::Kind::Definite || std::abs(a.value - b.value) < 1e-4f;
}

// A known size matches the entry's known size, or the size the entry computed for itself.
bool known_matches(OptF asked, OptF cached_known, float cached_size) {
  if (asked == cached_known) return true;
  return asked.has_value() && !cached_known.has_value() && *asked == cached_size;
}

bool matches(const CacheEntry& e, const LayoutInput& in, bool parent_matters) {
  return e.valid && e.sizing_mode == in.sizing_mode &&
         (!parent_matters || e.parent_size == in.parent_size) &&
         known_matches(in.known.width, e.known.width, e.output.size.width) &&
         known_matches(in.known.height, e.known.height, e.output.size.height) &&
         (in.known.width.has_value() || roughly_equal(e.available.width, in.available.width)) &&
         (in.known.height.has_value() || roughly_equal(e.available.height, in.available.height));
}

}  // namespace

void Cache::clear() {
  if (empty) return;
  final_layout.valid = false;
  for (auto& e : measures) e.valid = false;
  empty = true;
}

const LayoutOutput* Cache::get(const LayoutInput& in, bool parent_matters) const {
  if (empty) return nullptr;
  if (in.run_mode == RunMode::PerformLayout) {
    return matches(final_layout, in, parent_matters) ? &final_layout.output : nullptr;
  }
  const CacheEntry& e = measures[slot_of(in)];
  if (matches(e, in, parent_matters)) return &e.output;
  // A full layout answers a size query with the same inputs.
  if (matches(final_layout, in, parent_matters)) return &final_layout.output;
  return nullptr;
}

void Cache::store(const LayoutInput& in, const LayoutOutput& out) {
  CacheEntry& e = in.run_mode == RunMode::PerformLayout ? final_layout : measures[slot_of(in)];
  e = {in.known, in.available, in.parent_size, in.sizing_mode, out, true};
  empty = false;
}

}  // namespace platform::flexgrid::detail
