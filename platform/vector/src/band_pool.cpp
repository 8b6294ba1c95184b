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
    {
      std::lock_guard lock(m_mutex);
      m_draw = &draw;
      m_count = count;
      m_next.store(0);
      m_busy = m_threads.size();
      ++m_generation;
    }
    m_wake.notify_all();
    take_bands(draw, count);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_busy == 0; });
    m_draw = nullptr;
  }

private:
  void take_bands(const std::function<void(std::size_t)>& draw, std::size_t count) {
    for (std::size_t i = m_next.fetch_add(1); i < count; i = m_next.fetch_add(1))
      draw(i);
  }

  void serve(std::stop_token stop) {
    std::uint64_t seen = 0;
    for (;;) {
      const std::function<void(std::size_t)>* draw = nullptr;
      std::size_t count = 0;
      {
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait(lock, stop, [&] { return m_generation != seen; }))
          return;
        seen = m_generation;
        draw = m_draw;
        count = m_count;
      }
      take_bands(*draw, count);
      std::lock_guard lock(m_mutex);
      if (--m_busy == 0)
        m_done.notify_one();
    }
  }

  const pid_t m_process; // the process the threads run in
  std::mutex m_caller;   // one image at a time on the threads
  std::mutex m_mutex;
  std::condition_variable_any m_wake;
  std::condition_variable m_done;
  const std::function<void(std::size_t)>* m_draw = nullptr;
  std::size_t m_count = 0;
  std::size_t m_busy = 0; // workers not yet done with the current image
  std::atomic<std::size_t> m_next{0};
  std::uint64_t m_generation = 0;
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
