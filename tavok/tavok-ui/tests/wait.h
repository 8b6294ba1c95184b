// Waiting for another thread's effect in tests: polls until the condition holds (or a
// generous limit passes, so a broken case fails instead of hanging).
#pragma once

#include <tavok_ui/queue.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tavok_ui::fakes {

template <typename Pred> bool wait_until(Pred pred) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > limit)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

struct CountingWaker : Waker {
  std::atomic<int> calls{0};
  std::atomic<bool> accepts{true};
  bool wake() override {
    ++calls;
    return accepts.load();
  }
};

} // namespace tavok_ui::fakes
