#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmorin_core/world.h"
#include "velmorin_sim/ring.h"

namespace velmorin_sim {

// The last `capacity` worlds, oldest first, held compressed: a whole world of the start-up
// size is about 1.4 MB, and 200 of them were half of the program's memory.
//
// Every eighth world is a key: its number arrays (the five layers and the agents' lists) are
// split into byte planes and compressed with zstd. The others store each array as its XOR
// with the same array of their group's key, which leaves mostly zero high bytes, and are
// compressed the same way. Concepts, the tick context and the sizes are copied as they are.
// Reading a world decodes at most its key and itself, so any position costs the same; the
// result is bit for bit the world that was pushed.
//
// Storage is reused: once the ring is full and worlds keep their size, a push allocates
// nothing. Not thread-safe: reading writes the decode cache.
class WorldHistory {
public:
  explicit WorldHistory(std::size_t capacity);

  [[nodiscard]] std::size_t size() const { return m_entries.size(); }
  [[nodiscard]] std::size_t capacity() const { return m_entries.capacity(); }
  [[nodiscard]] bool empty() const { return m_entries.empty(); }

  // Appends a copy of `world`, dropping the oldest entry when the history is full.
  void push(const velmorin_core::World& world);
  void clear();

  // The world at position i (0 is the oldest). The reference stays valid until the next
  // read of another position, push or clear.
  [[nodiscard]] const velmorin_core::World& operator[](std::size_t i) const;
  [[nodiscard]] const velmorin_core::World& front() const { return (*this)[0]; }
  [[nodiscard]] const velmorin_core::World& back() const { return (*this)[size() - 1]; }

  // Bytes held by the compressed entries (their buffers' capacities), for measurements.
  [[nodiscard]] std::size_t stored_bytes() const;

  // One compressed world; public for the implementation's helpers only.
  struct Entry {
    std::uint64_t serial = 0;     // push number, counted from construction
    std::uint64_t key_serial = 0; // serial of the key this entry is encoded against
    std::vector<std::uint8_t> blob;
    std::vector<std::uint32_t> lengths; // element count of each array
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint64_t tick = 0;
    velmorin_core::Conceptos conceptos;
    velmorin_core::TickCtx ctx;
  };

  // zstd's compression and decompression contexts, made once so that a push allocates
  // nothing; a copy makes its own.
  class Codec {
  public:
    Codec();
    ~Codec();
    Codec(const Codec&);
    Codec& operator=(const Codec&);
    Codec(Codec&&) noexcept;
    Codec& operator=(Codec&&) noexcept;
    void* compressor = nullptr;
    void* decompressor = nullptr;
  };

private:
  [[nodiscard]] const Entry& key_of(const Entry& e, std::size_t position) const;
  void decode_key(const Entry& key) const;
  // The planes of `e`, decompressed into the decode scratch; `failure` says what broke.
  [[nodiscard]] const std::uint8_t* decompress(const Entry& e, const char* failure) const;

  Ring<Entry> m_entries;
  Entry m_dropped_key;                    // the oldest group's key once its slot is reused
  std::uint64_t m_next_serial = 1;        // 0 marks "none"
  std::uint64_t m_key_serial = 0;         // serial of the newest key
  std::vector<std::uint8_t> m_key_bytes;  // the newest key's arrays as they are, for encoding
  std::vector<std::uint32_t> m_key_lengths;
  std::vector<std::uint8_t> m_planes;     // planes being encoded
  std::vector<std::uint8_t> m_packed;     // compressor output before it is copied to a blob
  mutable Codec m_codec;

  // Decode cache: the key last decoded (its arrays as they are) and the world last read.
  mutable std::vector<std::uint8_t> m_cached_key_bytes;
  mutable std::uint64_t m_cached_key = 0;
  mutable std::vector<std::uint8_t> m_decode_scratch;
  mutable velmorin_core::World m_cached_world;
  mutable std::uint64_t m_cached_world_serial = 0;
};

} // namespace velmorin_sim
