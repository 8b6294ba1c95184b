// The worker threads bands are drawn on: every band of an image drawn once, whoever asks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "../src/band_pool.h"

namespace {

using platform::vector::detail::draw_bands;

// Images of 1 to 7 bands in quick succession from several threads at once, so workers wake
// late into the next image: each band of each image is drawn exactly once, and only while
// its image is being drawn. (A late worker that took a band of the next image for its own
// would leave that image waiting: the test then never ends.)
TEST(BandPool, EveryBandOfEveryImageIsDrawnOnce) {
  constexpr int kCallers = 3, kImages = 4000;
  std::atomic<int> wrong{0};
  {
    std::vector<std::jthread> callers;
    for (int c = 0; c < kCallers; ++c)
      callers.emplace_back([&, c] {
        for (int image = 0; image < kImages; ++image) {
          const std::size_t count = 1 + std::size_t(image + c) % 7;
          std::vector<std::atomic<int>> drawn(count);
          std::atomic<bool> open{true};
          draw_bands(count, [&](std::size_t band) {
            if (band >= count || !open.load())
              ++wrong;
            else
              ++drawn[band];
          });
          open.store(false);
          for (const auto& d : drawn)
            if (d.load() != 1)
              ++wrong;
        }
      });
  }
  EXPECT_EQ(wrong.load(), 0);
}

} // namespace
