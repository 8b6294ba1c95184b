/*
 * Stores worlds for WorldHistory either as keys or as replays. A key splits every number array
 * into byte planes and compresses the whole block with zstd; a replay keeps only the concepts and
 * parameters of its tick. The steps ring maps each push serial to the serial of its key. The key
 * order ring holds key indices with ascending serials, so keys can be found by binary search. Both
 * push paths end in drop_unreachable, which trims steps and keys older than the key the oldest
 * position needs. Reading decodes that key into a cached world and runs the physics tick forward
 * from it, or continues from the cache when it already lies on the way.
 */
#include "velmorin_sim/history.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <zstd.h>

#include "velmorin_physics/tick.h"
#include <platform/log/log.h>

namespace velmorin_sim {

namespace {

using velmorin_core::World;

constexpr int kLevel = 1;
// Five grid layers plus eight agent arrays, in the order for_each_array visits them; Layout,
// views_of and Key::lengths all index by this order.
constexpr std::size_t kArrays = 13;

// Calls f with each number array of the worlds, in a fixed order: f(a) for one world, f(a, b)
// for the same array of two.
template <class F, class... W> void for_each_array(F&& f, W&... w) {
  for (std::size_t l = 0; l < 5; ++l)
    f(w.grid.layer(l)...);
  f(w.lemmings.x...);
  f(w.lemmings.y...);
  f(w.lemmings.age...);
  f(w.lemmings.energy...);
  f(w.lemmings.psi...);
  f(w.lemmings.action...);
  f(w.lemmings.hack_timer...);
  f(w.lemmings.psi5...);
}

// Bytes per plane element of an array: a Psi is four floats, split like four floats.
template <class T> constexpr std::size_t plane_width() {
  // For example, a 4-byte float has width 4 and one plane element per item; a 16-byte Psi has
  // width 4 and four elements; a 1-byte type has width 1.
  if constexpr (sizeof(T) % 4 == 0)
    return 4;
  else
    return sizeof(T);
}

struct ArrayView {
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0; // elements of plane_width bytes
  std::size_t width = 0;
};

struct Layout {
  std::array<std::size_t, kArrays> widths{};
  std::array<std::size_t, kArrays> per_item{}; // plane elements per array item
};

const Layout& layout() {
  // Built once from a default World; only the arrays' element types matter here, not their
  // contents.
  static const Layout l = [] {
    Layout out;
    std::size_t k = 0;
    World w;
    for_each_array(
        [&](auto& v) {
          using T = typename std::decay_t<decltype(v)>::value_type;
          out.widths[k] = plane_width<T>();
          out.per_item[k] = sizeof(T) / plane_width<T>();
          ++k;
        },
        w);
    return out;
  }();
  return l;
}

// The arrays of a byte block laid out as `lengths` says (arrays as they are, back to back).
std::array<ArrayView, kArrays> views_of(const std::uint8_t* block,
                                        const std::vector<std::uint32_t>& lengths) {
  const Layout& l = layout();
  std::array<ArrayView, kArrays> v{};
  std::size_t off = 0;
  for (std::size_t k = 0; k < kArrays; ++k) {
    // Counted in plane elements: 120 Psi items at 4 per item give 480 elements of 4 bytes, which
    // is 1920 bytes.
    const std::size_t count = std::size_t{lengths[k]} * l.per_item[k];
    v[k] = {block + off, count, l.widths[k]};
    off += count * l.widths[k];
  }
  return v;
}

std::size_t total_bytes(const std::vector<std::uint32_t>& lengths) {
  const Layout& l = layout();
  std::size_t n = 0;
  for (std::size_t k = 0; k < kArrays; ++k)
    n += std::size_t{lengths[k]} * l.per_item[k] * l.widths[k];
  return n;
}

// Splits `src` into byte planes at `out`.
void to_planes(const ArrayView& src, std::uint8_t* out) {
  // Plane b holds byte b of every element, so bytes of the same rank sit together. For 3 floats
  // the output is the 3 lowest bytes, then the 3 next, and so on: 12 bytes in all.
  const std::size_t n = src.count, w = src.width;
  for (std::size_t b = 0; b < w; ++b) {
    std::uint8_t* plane = out + b * n;
    for (std::size_t i = 0; i < n; ++i)
      plane[i] = src.bytes[i * w + b];
  }
}

// The inverse of to_planes: it interleaves w planes of n bytes back into n elements of w bytes at
// dst.
void from_planes(const std::uint8_t* planes, std::size_t n, std::size_t w, std::uint8_t* dst) {
  for (std::size_t b = 0; b < w; ++b) {
    const std::uint8_t* plane = planes + b * n;
    for (std::size_t i = 0; i < n; ++i)
      dst[i * w + b] = plane[i];
  }
}

// Whether `a` is `b` bit for bit, concepts aside: the number arrays by their bytes (a float
// compare would take -0 for 0 and fail on NaN), the rest by value.
bool same_but_concepts(const World& a, const World& b) {
  if (a.grid.width != b.grid.width || a.grid.height != b.grid.height || a.tick != b.tick)
    return false;
  bool same = true;
  for_each_array(
      [&](const auto& x, const auto& y) {
        // The sizes are compared first, and memcmp runs only on non-empty arrays.
        same = same && x.size() == y.size() &&
               (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
      },
      a, b);
  return same && a.ctx == b.ctx;
}

[[noreturn]] void codec_failure(const char* what, std::size_t code) {
  platform::log::fatal("velmorin_sim",
                       std::string("WorldHistory: ") + what + ": " + ZSTD_getErrorName(code));
}

} // namespace

// Both contexts are made up front, and the process aborts if either cannot be had.
WorldHistory::Codec::Codec() : compressor(ZSTD_createCCtx()), decompressor(ZSTD_createDCtx()) {
  if (!compressor || !decompressor)
    platform::log::fatal("velmorin_sim", "WorldHistory: no zstd context");
}
WorldHistory::Codec::~Codec() {
  ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(compressor));
  ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(decompressor));
}
// A copy makes its own fresh contexts; copy assignment keeps this object's contexts and takes
// nothing from the other.
WorldHistory::Codec::Codec(const Codec&) : Codec() {}
WorldHistory::Codec& WorldHistory::Codec::operator=(const Codec&) {
  return *this;
}
WorldHistory::Codec::Codec(Codec&& o) noexcept
    : compressor(std::exchange(o.compressor, nullptr)),
      decompressor(std::exchange(o.decompressor, nullptr)) {}
// Swapping hands this object's old contexts to the moved-from one, whose destructor frees them.
WorldHistory::Codec& WorldHistory::Codec::operator=(Codec&& o) noexcept {
  std::swap(compressor, o.compressor);
  std::swap(decompressor, o.decompressor);
  return *this;
}

// The steps ring has room for the capacity positions, up to kMaxReplayed steps from a key to the
// oldest position, and slack of 2.
WorldHistory::WorldHistory(std::size_t capacity)
    : m_capacity(capacity), m_steps(capacity + kMaxReplayed + 2), m_key_order(capacity + 2) {
  // Reserved so that neither grows while full (and the key references stay put).
  m_keys.reserve(capacity + 2);
  m_free_keys.reserve(capacity + 2);
}

void WorldHistory::clear() {
  // The keys go to the free list with their buffers kept for reuse; steps and sizes start over.
  m_size = 0;
  m_steps.clear();
  while (!m_key_order.empty()) {
    m_free_keys.push_back(m_key_order.front());
    m_key_order.drop_front();
  }
  m_key_serial = 0;
  m_replay_cost = {};
  m_replayed = 0;
  m_newest_untouched = false;
  // Serials are never reused, so the decode cache needs no reset.
}

std::size_t WorldHistory::stored_bytes() const {
  std::size_t n = 0;
  for (const Key& k : m_keys)
    n += k.blob.capacity();
  return n;
}

void WorldHistory::tick_starts(const World& world) {
  // An empty history has nothing to replay from, so it never counts as untouched.
  m_newest_untouched = m_size > 0 && same_but_concepts(world, m_newest);
}

void WorldHistory::push_ticked(const World& world, const velmorin_core::SimParams& params,
                               std::chrono::nanoseconds tick_cost) {
  // Replays are limited to 32 per key and 4 ms of tick time. For example, ticks of 1.5 ms each:
  // the third would reach 4.5 ms, so it becomes a key instead.
  const bool replay =
      m_newest_untouched && m_replayed < kMaxReplayed && m_replay_cost + tick_cost <= kReplayBudget;
  // Reset so that a push_ticked without a fresh tick_starts stores its world whole.
  m_newest_untouched = false;
  if (!replay) {
    push_key(world);
    return;
  }
  Step& s = m_steps.push_slot();
  s.serial = m_next_serial++;
  s.key_serial = m_key_serial;
  s.conceptos = world.conceptos;
  s.params = params;
  m_replay_cost += tick_cost;
  ++m_replayed;
  // The serial keeps growing while the size is capped, so once the history is full the oldest
  // position falls away.
  m_size = std::min(m_size + 1, m_capacity);
  // The newest world is kept whole: reading it needs no replay, and tick_starts compares against
  // it.
  m_newest = world;
  drop_unreachable();
}

void WorldHistory::push(const World& world) {
  m_newest_untouched = false;
  push_key(world);
}

void WorldHistory::push_key(const World& world) {
  const Layout& lay = layout();
  std::uint32_t index = 0;
  // When no spare key is free, a new slot is added; the reserve in the constructor keeps this
  // within capacity.
  if (!m_free_keys.empty()) {
    // The spare with the largest buffer: the others may have given theirs back.
    const auto spare = std::max_element(
        m_free_keys.begin(), m_free_keys.end(), [&](std::uint32_t a, std::uint32_t b) {
          return m_keys[a].blob.capacity() < m_keys[b].blob.capacity();
        });
    index = *spare;
    m_free_keys.erase(spare);
  } else {
    index = static_cast<std::uint32_t>(m_keys.size());
    m_keys.emplace_back();
  }
  Key& k = m_keys[index];
  k.serial = m_next_serial++;
  k.width = world.grid.width;
  k.height = world.grid.height;
  k.tick = world.tick;
  k.conceptos = world.conceptos;
  k.ctx = world.ctx;
  // Lengths count array items, not plane elements; views_of and total_bytes apply per_item to
  // them.
  k.lengths.resize(kArrays);
  std::size_t off = 0;
  {
    std::size_t a = 0;
    for_each_array(
        [&](const auto& v) {
          k.lengths[a] = static_cast<std::uint32_t>(v.size());
          ++a;
        },
        world);
  }
  const std::size_t bytes = total_bytes(k.lengths);
  m_planes.resize(bytes);
  {
    std::size_t a = 0;
    for_each_array(
        [&](const auto& v) {
          const ArrayView src{reinterpret_cast<const std::uint8_t*>(v.data()),
                              v.size() * lay.per_item[a], lay.widths[a]};
          to_planes(src, m_planes.data() + off);
          off += src.count * src.width;
          ++a;
        },
        world);
  }
  // compressBound sizes the output so that compression of `bytes` cannot run out of room.
  m_packed.resize(ZSTD_compressBound(bytes));
  const std::size_t packed =
      ZSTD_compressCCtx(static_cast<ZSTD_CCtx*>(m_codec.compressor), m_packed.data(),
                        m_packed.size(), m_planes.data(), bytes, kLevel);
  if (ZSTD_isError(packed))
    codec_failure("compression failed", packed);
  // A little room above the size, so a reused key whose worlds vary by a few bytes keeps its
  // buffer.
  if (k.blob.capacity() < packed)
    k.blob.reserve(packed + packed / 16);
  // assign keeps the reserved capacity, so a reused key of a steady size allocates nothing.
  k.blob.assign(m_packed.begin(), m_packed.begin() + static_cast<std::ptrdiff_t>(packed));
  m_key_order.push_slot() = index;

  // A key is its own step: its key_serial equals its own serial, and the replay count and cost
  // start over from it.
  Step& s = m_steps.push_slot();
  s.serial = k.serial;
  s.key_serial = k.serial;
  m_key_serial = k.serial;
  m_replay_cost = {};
  m_replayed = 0;
  m_size = std::min(m_size + 1, m_capacity);
  m_newest = world;
  drop_unreachable();
}

void WorldHistory::drop_unreachable() {
  // The oldest position has serial m_next_serial - m_size, and its key is the oldest one still
  // needed. For example, with next serial 101 and size 10, position 0 is serial 91; if 91 replays
  // from key 88, steps and keys below 88 go.
  const std::uint64_t needed = step(m_next_serial - m_size).key_serial;
  while (m_steps.front().serial < needed)
    m_steps.drop_front();
  while (m_keys[m_key_order.front()].serial < needed) {
    const std::uint32_t index = m_key_order.front();
    m_key_order.drop_front();
    // A spare or two serve the next keys; more are left from a run of whole worlds (edits
    // between ticks) and give their memory back.
    if (m_free_keys.size() >= 2) {
      Key& k = m_keys[index];
      std::vector<std::uint8_t>().swap(k.blob);
      k.ctx = {};
      k.conceptos = {};
    }
    m_free_keys.push_back(index);
  }
}

const WorldHistory::Step& WorldHistory::step(std::uint64_t serial) const {
  const std::uint64_t first = m_steps.empty() ? 0 : m_steps.front().serial;
  // Step serials are consecutive, so a step's index is its serial minus that of the front step.
  if (m_steps.empty() || serial < first || serial - first >= m_steps.size())
    platform::log::fatal("velmorin_sim", "WorldHistory: a step is gone");
  return m_steps[serial - first];
}

const WorldHistory::Key& WorldHistory::key(std::uint64_t serial) const {
  // Key serials grow along the key order, so a lower-bound search finds the key; a serial that is
  // not there aborts.
  std::size_t lo = 0, hi = m_key_order.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (m_keys[m_key_order[mid]].serial < serial)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == m_key_order.size() || m_keys[m_key_order[lo]].serial != serial)
    platform::log::fatal("velmorin_sim", "WorldHistory: an entry's key is gone");
  return m_keys[m_key_order[lo]];
}

void WorldHistory::decode_key(const Key& k) const {
  const std::size_t bytes = total_bytes(k.lengths);
  m_decode_scratch.resize(bytes);
  const std::size_t got =
      ZSTD_decompressDCtx(static_cast<ZSTD_DCtx*>(m_codec.decompressor), m_decode_scratch.data(),
                          bytes, k.blob.data(), k.blob.size());
  // The decompressed size must equal the size the lengths imply, or the key is treated as broken.
  if (ZSTD_isError(got) || got != bytes)
    codec_failure("a key does not decompress", ZSTD_isError(got) ? got : 0);
  const auto planes = views_of(m_decode_scratch.data(), k.lengths);

  World& w = m_cached_world;
  w.grid.width = k.width;
  w.grid.height = k.height;
  w.tick = k.tick;
  w.conceptos = k.conceptos;
  w.ctx = k.ctx;
  std::size_t a = 0;
  for_each_array(
      [&](auto& v) {
        // Each array is sized to its stored item count before its planes are interleaved back into
        // its bytes.
        v.resize(k.lengths[a]);
        from_planes(planes[a].bytes, planes[a].count, planes[a].width,
                    reinterpret_cast<std::uint8_t*>(v.data()));
        ++a;
      },
      w);
  m_cached_serial = k.serial;
}

const World& WorldHistory::operator[](std::size_t i) const {
  if (i >= m_size)
    platform::log::fatal("velmorin_sim", "WorldHistory: position out of range");
  // With next serial 101 and size 10, position 0 is serial 91 and position 9 is serial 100, the
  // newest.
  const std::uint64_t serial = m_next_serial - m_size + i;
  if (serial == m_next_serial - 1)
    return m_newest;
  if (m_cached_serial == serial)
    return m_cached_world;

  // From the key, or from the world last read when it lies between the key and this one.
  const Step& target = step(serial);
  // The cached world can be continued only if it lies between the target's key and the target;
  // otherwise the key is decoded again.
  if (m_cached_serial < target.key_serial || m_cached_serial > serial)
    decode_key(key(target.key_serial));
  while (m_cached_serial < serial) {
    const Step& s = step(m_cached_serial + 1);
    // Each step's concepts are put back before its tick, since the tick reads them and the stored
    // world may have held others.
    m_cached_world.conceptos = s.conceptos;
    // The tick is deterministic, so running it with the stored parameters rebuilds the pushed
    // world bit for bit.
    velmorin_physics::tick::tick(m_cached_world, s.params);
    m_cached_serial = s.serial;
  }
  return m_cached_world;
}

} // namespace velmorin_sim
