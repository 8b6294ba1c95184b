#include "velmorin_render_plan/depth_sort.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "velmorin_core/saturate.h"

namespace velmorin_render_plan {
namespace {

constexpr std::size_t kInsertionMax = 20;
constexpr std::size_t kBucketMin = 1024;

// a before b only when a's depth is smaller; NaN compares equal to everything.
template <class T> bool before(const T& a, const T& b) {
  return a.depth < b.depth;
}

template <class T> void insertion_sort(std::span<T> v) {
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (!before(v[i], v[i - 1]))
      continue;
    T item = std::move(v[i]);
    std::size_t j = i;
    while (j > 0 && before(item, v[j - 1])) {
      v[j] = std::move(v[j - 1]);
      --j;
    }
    v[j] = std::move(item);
  }
}

// Bottom-up merge sort over runs sorted by insertion; takes the left item on ties.
template <class T> void merge_sort(std::span<T> v) {
  const std::size_t n = v.size();
  for (std::size_t at = 0; at < n; at += kInsertionMax)
    insertion_sort(v.subspan(at, std::min(kInsertionMax, n - at)));
  std::vector<T> tmp(n);
  std::span<T> src = v, dst = tmp;
  bool in_tmp = false;
  for (std::size_t width = kInsertionMax; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        dst[k++] = before(src[j], src[i]) ? std::move(src[j++]) : std::move(src[i++]);
      while (i < mid)
        dst[k++] = std::move(src[i++]);
      while (j < hi)
        dst[k++] = std::move(src[j++]);
    }
    std::swap(src, dst);
    in_tmp = !in_tmp;
  }
  if (in_tmp)
    std::move(tmp.begin(), tmp.end(), v.begin());
}

template <class T> void stable(std::span<T> v) {
  if (v.size() <= kInsertionMax)
    insertion_sort(v);
  else
    merge_sort(v);
}

std::uint64_t to_u64(float v) {
  return velmorin_core::saturating_usize(v);
}

std::uint64_t plus_one(std::uint64_t v) {
  return v == std::numeric_limits<std::uint64_t>::max() ? v : v + 1;
}

// Moves item i to position slot[i] by following the permutation's cycles, so no second
// list of items is needed (fresh pages are what a large plan pays for most). `slot` is
// used up.
template <class T> void apply_in_place(std::vector<T>& items, std::vector<std::uint32_t>& slot) {
  constexpr std::uint32_t kDone = std::numeric_limits<std::uint32_t>::max();
  for (std::size_t start = 0; start < items.size(); ++start) {
    if (slot[start] == kDone || slot[start] == start) {
      slot[start] = kDone;
      continue;
    }
    T carried = std::move(items[start]);
    std::size_t to = slot[start];
    slot[start] = kDone;
    while (to != start) {
      std::swap(carried, items[to]);
      const std::size_t next = slot[to];
      slot[to] = kDone;
      to = next;
    }
    items[start] = std::move(carried);
  }
}

// Counting pass into buckets of 1/k depth units, then a stable sort inside every bucket.
template <class T> void bucket_sort(std::vector<T>& items) {
  const std::size_t n = items.size();
  if (n >= std::numeric_limits<std::uint32_t>::max())
    return stable(std::span<T>(items));
  float lo = items[0].depth, hi = items[0].depth;
  for (const T& it : items) {
    if (!std::isfinite(it.depth))
      return stable(std::span<T>(items));
    lo = std::min(lo, it.depth);
    hi = std::max(hi, it.depth);
  }
  const float range = hi - lo;
  if (!std::isfinite(range))
    return stable(std::span<T>(items));
  const std::uint64_t m = n / 4;
  float k = 16;
  for (float candidate : {1.0f, 2.0f, 4.0f, 8.0f}) {
    if (plus_one(to_u64(std::floor(2 * candidate * range))) > m) {
      k = candidate;
      break;
    }
  }
  const std::uint64_t buckets = plus_one(to_u64(std::floor(k * range)));
  if (buckets > m)
    return stable(std::span<T>(items));

  std::vector<std::size_t> start(buckets + 1, 0);
  std::vector<std::uint32_t> slot(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto b =
        std::min<std::uint64_t>(to_u64(std::floor((items[i].depth - lo) * k)), buckets - 1);
    slot[i] = std::uint32_t(b);
    ++start[b + 1];
  }
  for (std::size_t b = 0; b < buckets; ++b)
    start[b + 1] += start[b];
  // Walking from the last item to the first, each takes the next free slot from the end of
  // its bucket, so a bucket keeps the items' order.
  std::vector<std::size_t> next(start.begin() + 1, start.end());
  for (std::size_t i = n; i-- > 0;)
    slot[i] = std::uint32_t(--next[slot[i]]);
  apply_in_place(items, slot);
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t count = start[b + 1] - start[b];
    // Grid plans fill most buckets with equal depths. The depths here are finite, so a
    // sorted bucket is what the stable sort would leave: it needs no pass and no copy.
    const auto bucket = std::span<T>(items).subspan(start[b], count);
    if (count >= 2 && !std::is_sorted(bucket.begin(), bucket.end(), before<T>))
      stable(bucket);
  }
}

template <class T> void sort_items(std::vector<T>& items) {
  if (items.size() < kBucketMin)
    stable(std::span<T>(items));
  else
    bucket_sort(items);
}

} // namespace

void ordenar_por_depth(std::vector<Quad>& items) {
  sort_items(items);
}
void ordenar_por_depth(std::vector<Polygon>& items) {
  sort_items(items);
}
void stable_sort_by_depth(std::span<Quad> items) {
  stable(items);
}
void stable_sort_by_depth(std::span<Polygon> items) {
  stable(items);
}

} // namespace velmorin_render_plan
