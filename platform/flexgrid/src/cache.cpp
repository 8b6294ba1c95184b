#include "cache.h"

#include <bit>
#include <cmath>
#include <limits>

namespace platform::flexgrid::detail {
namespace {

constexpr float kAbsent = std::numeric_limits<float>::quiet_NaN();

float pack(OptF v) {
  return v ? *v : kAbsent;
}
OptF unpack(float v) {
  return std::isnan(v) ? std::nullopt : OptF{v};
}
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Nine query shapes: which sizes are known, and whether the unknown ones are asked under
// the min-content constraint. Definite and max-content queries share a slot.
std::size_t slot_of(const LayoutInput& in) {
  const bool kw = in.known.width.has_value();
  const bool kh = in.known.height.has_value();
  const bool min_w = in.available.width.kind == AvailableSpace::Kind::MinContent;
  const bool min_h = in.available.height.kind == AvailableSpace::Kind::MinContent;
  if (kw && kh)
    return 0;
  if (kw)
    return 1 + (min_h ? 1 : 0);
  if (kh)
    return 3 + (min_w ? 1 : 0);
  return 5 + (min_w ? 2 : 0) + (min_h ? 1 : 0);
}

bool space_matches(AvailableSpace::Kind kind, float value, const AvailableSpace& a) {
  return kind == a.kind &&
         (kind != AvailableSpace::Kind::Definite || std::abs(value - a.value) < 1e-4f);
}

// A known size matches the entry's known size, or the size the entry computed for itself.
// The latter only where a known size and an absent one lay the node out alike: a leaf's size
// that is its measured content unclamped. A container given a size lays its children out in
// it (percentages resolve, free space is shared) where it fitted itself around them.
bool known_matches(OptF asked, bool asked_indefinite, float cached_known, bool cached_indefinite,
                   float cached_size, bool own_size_answers) {
  if (!asked)
    return std::isnan(cached_known);
  if (*asked == cached_known)
    return asked_indefinite == cached_indefinite;
  return std::isnan(cached_known) && *asked == cached_size && own_size_answers;
}

bool matches(const CacheEntry& e, const LayoutInput& in, bool parent_matters, Size<bool> leaf) {
  return e.valid && e.sizing_mode == in.sizing_mode &&
         (!parent_matters || (same(e.parent_w, pack(in.parent_size.width)) &&
                              same(e.parent_h, pack(in.parent_size.height)))) &&
         known_matches(in.known.width, in.indefinite.width, e.known_w, e.indefinite.width,
                       e.size.width, leaf.width) &&
         known_matches(in.known.height, in.indefinite.height, e.known_h, e.indefinite.height,
                       e.size.height, leaf.height) &&
         (in.known.width.has_value() || space_matches(e.kind_w, e.avail_w, in.available.width)) &&
         (in.known.height.has_value() || space_matches(e.kind_h, e.avail_h, in.available.height));
}

void read(const CacheEntry& e, LayoutOutput& out) {
  out.size = e.size;
  out.content_size = e.content_size;
  out.first_baseline = unpack(e.baseline);
}

} // namespace

void Cache::clear() {
  if (empty)
    return;
  final_layout.valid = false;
  for (auto& e : measures)
    e.valid = false;
  empty = true;
}

bool Cache::get(const LayoutInput& in, bool parent_matters, Size<bool> leaf,
                LayoutOutput& out) const {
  if (empty)
    return false;
  if (in.run_mode == RunMode::PerformLayout) {
    if (!matches(final_layout, in, parent_matters, leaf))
      return false;
    read(final_layout, out);
    return true;
  }
  // The query's own slot first; then any entry may answer: a max-content width measured
  // without a known width also answers the query that knows that width.
  const CacheEntry& own = measures[slot_of(in)];
  if (matches(own, in, parent_matters, leaf)) {
    read(own, out);
    return true;
  }
  for (const CacheEntry& e : measures) {
    if (matches(e, in, parent_matters, leaf)) {
      read(e, out);
      return true;
    }
  }
  // A full layout answers a size query with the same inputs.
  if (matches(final_layout, in, parent_matters, leaf)) {
    read(final_layout, out);
    return true;
  }
  return false;
}

void Cache::store(const LayoutInput& in, const LayoutOutput& out) {
  CacheEntry& e = in.run_mode == RunMode::PerformLayout ? final_layout : measures[slot_of(in)];
  e.known_w = pack(in.known.width);
  e.known_h = pack(in.known.height);
  e.avail_w = in.available.width.value;
  e.avail_h = in.available.height.value;
  e.kind_w = in.available.width.kind;
  e.kind_h = in.available.height.kind;
  e.parent_w = pack(in.parent_size.width);
  e.parent_h = pack(in.parent_size.height);
  e.sizing_mode = in.sizing_mode;
  e.indefinite = in.indefinite;
  e.valid = true;
  e.size = out.size;
  e.content_size = out.content_size;
  e.baseline = pack(out.first_baseline);
  empty = false;
}

} // namespace platform::flexgrid::detail
