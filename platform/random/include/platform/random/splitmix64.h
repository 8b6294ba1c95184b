#pragma once
// SplitMix64: a 64-bit state advanced by the golden-ratio word at each step, the sum put
// through a bijective mixer. From any seed a stream of well-spread words, the same on every
// build and usable in constant expressions; the mixer alone spreads every bit of a key over the
// whole word (a hash table's slot from a seeded key).

#include <cstdint>

namespace platform::random {

struct SplitMix64 {
  static constexpr std::uint64_t kIncrement = 0x9e3779b97f4a7c15ULL;

  std::uint64_t state = 0;

  // One-to-one on 64-bit words; every input bit reaches every output bit.
  static constexpr std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  constexpr std::uint64_t next() { return mix(state += kIncrement); }
};

} // namespace platform::random
