// Per-thread memos of the backgrounds: at most four images each, most recent first.

#include "orlith/anim/backgrounds.h"

#include <algorithm>
#include <list>
#include <tuple>

namespace orlith::anim {
namespace {

constexpr std::size_t kMemoEntries = 4;

template <typename Key> struct Memo {
  std::list<std::pair<Key, Image>> entries; // newest first

  // A copy of the image under `key`, computed with `make` on a miss.
  template <typename Make> Image lookup(const Key& key, bool& hit, Make make) {
    const auto it = std::ranges::find(entries, key, &std::pair<Key, Image>::first);
    hit = it != entries.end();
    if (hit) {
      entries.splice(entries.begin(), entries, it);
      return entries.front().second;
    }
    Image image = make();
    entries.emplace_front(key, image);
    if (entries.size() > kMemoEntries)
      entries.pop_back();
    return image;
  }
};

using BackgroundKey = std::pair<std::uint32_t, std::uint32_t>;
using GradKey = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t, std::int64_t>;

// Each thread warms its own caches; nothing is shared or locked.
thread_local Memo<BackgroundKey> FONDO_MEMO;
thread_local Memo<GradKey> GRAD_MEMO;
thread_local std::pair<std::uint64_t, std::uint64_t> GRAD_CUENTA; // (hits, misses)

} // namespace

Image fondo_base(std::uint32_t width, std::uint32_t height) {
  bool hit = false;
  return FONDO_MEMO.lookup({width, height}, hit, [&] { return fondo_estatico(width, height); });
}

Image fondo_gradientes_memo(std::uint32_t width, std::uint32_t height, std::uint64_t seed,
                             std::int64_t bucket) {
  bool hit = false;
  Image image = GRAD_MEMO.lookup({width, height, seed, bucket}, hit, [&] {
    return fondo_gradientes(static_cast<float>(static_cast<double>(bucket) * 2.5), width, height,
                            seed);
  });
  ++(hit ? GRAD_CUENTA.first : GRAD_CUENTA.second);
  return image;
}

std::pair<std::uint64_t, std::uint64_t> memo_fondo_cuenta() {
  return std::exchange(GRAD_CUENTA, {0, 0});
}

} // namespace orlith::anim
