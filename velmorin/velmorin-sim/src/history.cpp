#include "velmorin_sim/history.h"

#include <cstring>
#include <utility>

#include <zstd.h>

#include <platform/log/log.h>

namespace velmorin_sim {

namespace {

using velmorin_core::World;

// Pushes since the last key before the next push becomes a key. Reading costs two
// decompressions whatever this is; a longer group lets the deltas drift further from their
// key and compress less well.
constexpr std::uint64_t kGroup = 8;
constexpr int kLevel = 1;
constexpr std::size_t kArrays = 13;

// Calls f(vector) for every number array of the world, in a fixed order.
template <class W, class F> void for_each_array(W& w, F&& f) {
  for (std::size_t l = 0; l < 5; ++l)
    f(w.grid.layer(l));
  auto& a = w.lemmings;
  f(a.x);
  f(a.y);
  f(a.age);
  f(a.energy);
  f(a.psi);
  f(a.action);
  f(a.hack_timer);
  f(a.psi5);
}

// Bytes per plane element of an array: a Psi is four floats, split like four floats.
template <class T> constexpr std::size_t plane_width() {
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
  static const Layout l = [] {
    Layout out;
    std::size_t k = 0;
    World w;
    for_each_array(w, [&](auto& v) {
      using T = typename std::decay_t<decltype(v)>::value_type;
      out.widths[k] = plane_width<T>();
      out.per_item[k] = sizeof(T) / plane_width<T>();
      ++k;
    });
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

// Splits `src` into byte planes at `out`, each byte XORed with the same byte of `key` where
// the key's array reaches.
void to_planes(const ArrayView& src, const ArrayView* key, std::uint8_t* out) {
  const std::size_t n = src.count, w = src.width;
  const std::size_t shared = key ? std::min(n, key->count) : 0;
  for (std::size_t b = 0; b < w; ++b) {
    std::uint8_t* plane = out + b * n;
    for (std::size_t i = 0; i < shared; ++i)
      plane[i] = src.bytes[i * w + b] ^ key->bytes[i * w + b];
    for (std::size_t i = shared; i < n; ++i)
      plane[i] = src.bytes[i * w + b];
  }
}

void from_planes(const std::uint8_t* planes, std::size_t n, std::size_t w, const ArrayView* key,
                 std::uint8_t* dst) {
  const std::size_t shared = key ? std::min(n, key->count) : 0;
  for (std::size_t b = 0; b < w; ++b) {
    const std::uint8_t* plane = planes + b * n;
    for (std::size_t i = 0; i < shared; ++i)
      dst[i * w + b] = plane[i] ^ key->bytes[i * w + b];
    for (std::size_t i = shared; i < n; ++i)
      dst[i * w + b] = plane[i];
  }
}

[[noreturn]] void codec_failure(const char* what, std::size_t code) {
  platform::log::fatal("velmorin_sim",
                       std::string("WorldHistory: ") + what + ": " + ZSTD_getErrorName(code));
}

} // namespace

WorldHistory::Codec::Codec() : compressor(ZSTD_createCCtx()), decompressor(ZSTD_createDCtx()) {
  if (!compressor || !decompressor)
    platform::log::fatal("velmorin_sim", "WorldHistory: no zstd context");
}
WorldHistory::Codec::~Codec() {
  ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(compressor));
  ZSTD_freeDCtx(static_cast<ZSTD_DCtx*>(decompressor));
}
WorldHistory::Codec::Codec(const Codec&) : Codec() {}
WorldHistory::Codec& WorldHistory::Codec::operator=(const Codec&) { return *this; }
WorldHistory::Codec::Codec(Codec&& o) noexcept
    : compressor(std::exchange(o.compressor, nullptr)),
      decompressor(std::exchange(o.decompressor, nullptr)) {}
WorldHistory::Codec& WorldHistory::Codec::operator=(Codec&& o) noexcept {
  std::swap(compressor, o.compressor);
  std::swap(decompressor, o.decompressor);
  return *this;
}

WorldHistory::WorldHistory(std::size_t capacity) : m_entries(capacity) {}

// Serials are never reused, so the decode caches need no reset.
void WorldHistory::clear() {
  m_entries.clear();
  m_key_serial = 0;
}

std::size_t WorldHistory::stored_bytes() const {
  std::size_t n = m_dropped_key.blob.capacity();
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    n += m_entries[i].blob.capacity();
  return n;
}

void WorldHistory::push(const World& world) {
  const Layout& lay = layout();
  const std::uint64_t serial = m_next_serial++;
  const bool key = m_key_serial == 0 || m_entries.empty() || serial - m_key_serial >= kGroup;

  // The oldest entry's slot is about to be reused. When it is a key, younger entries may still
  // decode against it, so it moves aside (buffers swap places: nothing allocates). The key it
  // replaces there has no entry left: every entry of its group was older.
  if (m_entries.size() == m_entries.capacity()) {
    Entry& oldest = m_entries[0];
    if (oldest.key_serial == oldest.serial)
      std::swap(oldest, m_dropped_key);
  }

  Entry& e = m_entries.push_slot();
  e.serial = serial;
  e.width = world.grid.width;
  e.height = world.grid.height;
  e.tick = world.tick;
  e.conceptos = world.conceptos;
  e.ctx = world.ctx;
  e.lengths.resize(kArrays);
  std::array<ArrayView, kArrays> src{};
  {
    std::size_t k = 0;
    for_each_array(world, [&](const auto& v) {
      e.lengths[k] = static_cast<std::uint32_t>(v.size());
      src[k] = {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * lay.per_item[k],
                lay.widths[k]};
      ++k;
    });
  }
  const std::size_t bytes = total_bytes(e.lengths);
  m_planes.resize(bytes);

  if (key) {
    e.key_serial = serial;
    // The arrays are also kept as they are, so the group's deltas can XOR against them.
    m_key_bytes.resize(bytes);
    std::size_t off = 0;
    for (const ArrayView& a : src) {
      const std::size_t n = a.count * a.width;
      if (n != 0)
        std::memcpy(m_key_bytes.data() + off, a.bytes, n);
      off += n;
    }
    m_key_lengths = e.lengths;
    m_key_serial = serial;
  } else {
    e.key_serial = m_key_serial;
  }
  const auto keys = views_of(m_key_bytes.data(), m_key_lengths);
  std::size_t off = 0;
  for (std::size_t k = 0; k < kArrays; ++k) {
    to_planes(src[k], key ? nullptr : &keys[k], m_planes.data() + off);
    off += src[k].count * src[k].width;
  }

  m_packed.resize(ZSTD_compressBound(bytes));
  const std::size_t packed =
      ZSTD_compressCCtx(static_cast<ZSTD_CCtx*>(m_codec.compressor), m_packed.data(),
                        m_packed.size(), m_planes.data(), bytes, kLevel);
  if (ZSTD_isError(packed))
    codec_failure("compression failed", packed);
  // A little room above the size, so a slot whose entries vary by a few bytes keeps its
  // buffer.
  if (e.blob.capacity() < packed)
    e.blob.reserve(packed + packed / 16);
  e.blob.assign(m_packed.begin(), m_packed.begin() + static_cast<std::ptrdiff_t>(packed));
}

const WorldHistory::Entry& WorldHistory::key_of(const Entry& e, std::size_t position) const {
  if (e.key_serial == e.serial)
    return e;
  const std::uint64_t back = e.serial - e.key_serial;
  if (back <= position)
    return m_entries[position - back];
  if (m_dropped_key.serial == e.key_serial)
    return m_dropped_key;
  platform::log::fatal("velmorin_sim", "WorldHistory: an entry's key is gone");
}

const std::uint8_t* WorldHistory::decompress(const Entry& e, const char* failure) const {
  const std::size_t bytes = total_bytes(e.lengths);
  m_decode_scratch.resize(bytes);
  const std::size_t got =
      ZSTD_decompressDCtx(static_cast<ZSTD_DCtx*>(m_codec.decompressor), m_decode_scratch.data(),
                          bytes, e.blob.data(), e.blob.size());
  if (ZSTD_isError(got) || got != bytes)
    codec_failure(failure, ZSTD_isError(got) ? got : 0);
  return m_decode_scratch.data();
}

void WorldHistory::decode_key(const Entry& key) const {
  if (m_cached_key == key.serial)
    return;
  const auto planes = views_of(decompress(key, "a key does not decompress"), key.lengths);
  m_cached_key_bytes.resize(total_bytes(key.lengths));
  std::size_t off = 0;
  for (const ArrayView& p : planes) {
    from_planes(p.bytes, p.count, p.width, nullptr, m_cached_key_bytes.data() + off);
    off += p.count * p.width;
  }
  m_cached_key = key.serial;
}

const World& WorldHistory::operator[](std::size_t i) const {
  if (i >= m_entries.size())
    platform::log::fatal("velmorin_sim", "WorldHistory: position out of range");
  const Entry& e = m_entries[i];
  if (m_cached_world_serial == e.serial)
    return m_cached_world;

  const Entry& key = key_of(e, i);
  decode_key(key);
  const auto keys = views_of(m_cached_key_bytes.data(), key.lengths);

  World& w = m_cached_world;
  w.grid.width = e.width;
  w.grid.height = e.height;
  w.tick = e.tick;
  w.conceptos = e.conceptos;
  w.ctx = e.ctx;
  // None for a key: its bytes are already decoded.
  std::array<ArrayView, kArrays> planes{};
  if (&key != &e)
    planes = views_of(decompress(e, "an entry does not decompress"), e.lengths);

  std::size_t k = 0;
  for_each_array(w, [&](auto& v) {
    v.resize(e.lengths[k]);
    auto* dst = reinterpret_cast<std::uint8_t*>(v.data());
    if (&key == &e) {
      if (!v.empty())
        std::memcpy(dst, keys[k].bytes, keys[k].count * keys[k].width);
    } else {
      from_planes(planes[k].bytes, planes[k].count, planes[k].width, &keys[k], dst);
    }
    ++k;
  });
  m_cached_world_serial = e.serial;
  return w;
}

} // namespace velmorin_sim
