#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "velmorin_core/params.h"
#include "velmorin_core/world.h"
#include "velmorin_sim/ring.h"

namespace velmorin_sim {

// The last `capacity` worlds, oldest first, held in far less room than whole copies: a world
// of the start-up size is about 1.4 MB, 200 of them were half of the program's memory, and
// its float fields change in their low bits every tick, so even compressed they kept 0.6 MB
// each.
//
// Most worlds are not stored at all. The tick is deterministic, so a world that one tick made
// from the world before it, untouched in between except for its concepts (which the tick only
// reads), is held as the parameters and concepts of that tick and replayed on reading. Every
// other world is a key: its number arrays split into byte planes and compressed with zstd,
// its concepts, tick context and sizes copied. A new key also starts when replaying the ticks
// since the last one would cost more than `kReplayBudget` of CPU, so reading any position
// costs one key's decoding and at most that budget; the result is bit for bit the world
// pushed.
//
// Storage is reused: once full, with worlds of a steady size, a push allocates nothing. Not
// thread-safe: reading writes the decode cache.
class WorldHistory {
public:
  // CPU time of the ticks a read may replay after decoding a key.
  static constexpr std::chrono::nanoseconds kReplayBudget = std::chrono::milliseconds(4);
  // Ticks replayed after a key at most, whatever their measured cost.
  static constexpr std::size_t kMaxReplayed = 32;

  explicit WorldHistory(std::size_t capacity);

  [[nodiscard]] std::size_t size() const { return m_size; }
  [[nodiscard]] std::size_t capacity() const { return m_capacity; }
  [[nodiscard]] bool empty() const { return m_size == 0; }

  // Appends a copy of `world`, held whole, dropping the oldest entry when the history is full.
  void push(const velmorin_core::World& world);

  // The replayable push, in two calls around one tick. `tick_starts` takes the world just
  // before the tick; `push_ticked` takes the world the tick made of it with `params` and the
  // CPU time the tick took. The world is held as a replay when it was the newest entry bit
  // for bit (concepts aside) at `tick_starts`, and whole otherwise; a push or clear in
  // between makes it whole too.
  void tick_starts(const velmorin_core::World& world);
  void push_ticked(const velmorin_core::World& world, const velmorin_core::SimParams& params,
                   std::chrono::nanoseconds tick_cost);

  void clear();

  // The world at position i (0 is the oldest). The reference stays valid until the next
  // read of another position, push or clear.
  [[nodiscard]] const velmorin_core::World& operator[](std::size_t i) const;
  [[nodiscard]] const velmorin_core::World& front() const { return (*this)[0]; }
  [[nodiscard]] const velmorin_core::World& back() const { return (*this)[size() - 1]; }

  // Bytes held by the compressed keys (their buffers' capacities), for measurements.
  [[nodiscard]] std::size_t stored_bytes() const;
  // Keys held, for measurements and tests.
  [[nodiscard]] std::size_t key_count() const { return m_key_order.size(); }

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

  // A world held whole; public for the implementation's helpers only.
  struct Key {
    std::uint64_t serial = 0;
    std::vector<std::uint8_t> blob;     // the byte planes of the number arrays, compressed
    std::vector<std::uint32_t> lengths; // element count of each array
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint64_t tick = 0;
    velmorin_core::Conceptos conceptos;
    velmorin_core::TickCtx ctx;
  };

  // How the world of one push is had back; public for the implementation's helpers only.
  struct Step {
    std::uint64_t serial = 0;     // push number, counted from construction
    std::uint64_t key_serial = 0; // the key this world is replayed from; its own serial for a key
    // For a replay only: the concepts the tick ran with and its parameters.
    velmorin_core::Conceptos conceptos;
    velmorin_core::SimParams params;
  };

private:
  void push_key(const velmorin_core::World& world);
  // The step of a push still held, and the key of a serial.
  [[nodiscard]] const Step& step(std::uint64_t serial) const;
  [[nodiscard]] const Key& key(std::uint64_t serial) const;
  // Steps and keys that no position needs any longer go.
  void drop_unreachable();
  void decode_key(const Key& key) const;

  std::size_t m_capacity = 0;
  std::size_t m_size = 0;
  std::uint64_t m_next_serial = 1; // 0 marks "none"
  Ring<Step> m_steps;              // from the oldest position's key to the newest, oldest first
  std::vector<Key> m_keys;         // key storage, in no order; reused through m_free_keys
  Ring<std::uint32_t> m_key_order; // indices into m_keys, oldest key first
  std::vector<std::uint32_t> m_free_keys;
  std::uint64_t m_key_serial = 0;           // serial of the newest key
  std::chrono::nanoseconds m_replay_cost{}; // of the ticks pushed since the newest key
  std::size_t m_replayed = 0;               // ticks pushed since the newest key
  velmorin_core::World m_newest;            // the newest world as it is
  bool m_newest_untouched = false;          // the world at tick_starts was m_newest
  std::vector<std::uint8_t> m_planes;       // planes being encoded
  std::vector<std::uint8_t> m_packed;       // compressor output before it is copied to a blob
  mutable Codec m_codec;

  // Decode cache: the world last decoded or replayed.
  mutable std::vector<std::uint8_t> m_decode_scratch;
  mutable velmorin_core::World m_cached_world;
  mutable std::uint64_t m_cached_serial = 0;
};

} // namespace velmorin_sim
