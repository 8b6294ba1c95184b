#pragma once
// Maps and sets on the 64-bit keys views give their nodes (animations, memos, cache
// boundaries), hashed with the toolkit's hash under a fresh seed per container.

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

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
using KeySet = std::unordered_set<std::uint64_t, SeededKeyHash>;

} // namespace tavok_compositor
