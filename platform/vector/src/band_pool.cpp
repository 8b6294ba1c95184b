#include "band_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

namespace platform::vector::detail {
namespace {

constexpr std::size_t kMostBands = 4;

class BandPool {
public:
  explicit BandPool(std::size_t workers) : m_process(getpid()) {
    m_threads.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
      m_threads.emplace_back([this](std::stop_token stop) {
        pthread_setname_np(pthread_self(), "raster-band");
        serve(stop);
      });
  }

  BandPool(const BandPool&) = delete;
  BandPool& operator=(const BandPool&) = delete;

  void run(std::size_t count, const std::function<void(std::size_t)>& draw) {
    std::unique_lock caller(m_caller, std::try_to_lock);
    // A child forked after the threads were made has none of them.
    if (!caller || m_threads.empty() || getpid() != m_process) {
      for (std::size_t i = 0; i < count; ++i)
        draw(i);
      return;
    }
    std::uint64_t image = 0;
    {
      std::lock_guard lock(m_mutex);
      image = ++m_image;
      m_draw = &draw;
      m_count = count;
      m_drawn = 0;
      m_next.store(image << 32);
    }
    m_wake.notify_all();
    take_bands(image, draw, count);
    // Only the bands are waited for: a worker woken late finds none left and sleeps again.
    std::unique_lock lock(m_mutex);
    m_all_drawn.wait(lock, [&] { return m_drawn == count; });
  }

private:
  // Takes the next band of `image`, if that image still has one.
  bool claim(std::uint64_t image, std::size_t count, std::size_t& band) {
    std::uint64_t next = m_next.load();
    for (;;) {
      if ((next >> 32) != (image & 0xffff'ffffu) || (next & 0xffff'ffffu) >= count)
        return false;
      if (m_next.compare_exchange_weak(next, next + 1)) {
        band = next & 0xffff'ffffu;
        return true;
      }
    }
  }

  // `draw` is only called for a band claimed, so never after its image is done.
  void take_bands(std::uint64_t image, const std::function<void(std::size_t)>& draw,
                  std::size_t count) {
    std::size_t band = 0;
    while (claim(image, count, band)) {
      draw(band);
      std::lock_guard lock(m_mutex);
      if (++m_drawn == count)
        m_all_drawn.notify_all();
    }
  }

  void serve(std::stop_token stop) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* draw = nullptr;
      std::size_t count = 0;
      std::uint64_t image = 0;
      {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait(lock, stop, [&] { return m_image != seen; }))
          return;
        image = seen = m_image;
        draw = m_draw;
        count = m_count;
      }
      take_bands(image, *draw, count);
    }
  }

  const pid_t m_process; // the process the threads run in
  std::mutex m_caller;   // one image at a time on the threads
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::condition_variable m_all_drawn;
  // The image being drawn (counted from 1), its bands and how many are drawn.
  std::uint64_t m_image = 0;
  const std::function<void(std::size_t)>* m_draw = nullptr;
  std::size_t m_count = 0;
  std::size_t m_drawn = 0;
  // The image's low 32 bits in the high half, the next band to claim in the low half.
  std::atomic<std::uint64_t> m_next{0};
  // Last, so joined (a stop request wakes the wait) before the rest is torn down.
  std::vector<std::jthread> m_threads;
};

} // namespace

std::size_t band_capacity() {
  static const std::size_t capacity = [] {
    const std::size_t cores = std::thread::hardware_concurrency();
    return cores <= 2 ? std::size_t{1} : std::min(kMostBands, cores - 1);
  }();
  return capacity;
}

namespace {

BandPool& pool() {
  static BandPool pool(band_capacity() - 1);
  return pool;
}

} // namespace

void draw_bands(std::size_t count, const std::function<void(std::size_t)>& draw) {
  if (count <= 1) {
    if (count == 1)
      draw(0);
    return;
  }
  pool().run(count, draw);
}

void prepare_band_threads() {
  (void)pool();
}

} // namespace platform::vector::detail
