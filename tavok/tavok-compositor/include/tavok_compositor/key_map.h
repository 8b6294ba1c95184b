#pragma once
// Maps on the 64-bit keys views give their animated nodes, hashed with the toolkit's hash
// under a fresh seed per map.

#include <cstdint>
#include <unordered_map>

#include "platform/vector/hash.h"

namespace tavok_compositor {

struct SeededKeyHash {
  std::uint64_t seed = platform::vector::fresh_seed();
  std::size_t operator()(std::uint64_t key) const {
    platform::vector::Hasher h(seed);
    h.write_u64(key);
    return h.finish();
  }
};

template <class Value> using KeyMap = std::unordered_map<std::uint64_t, Value, SeededKeyHash>;

} // namespace tavok_compositor
