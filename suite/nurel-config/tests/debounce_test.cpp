/*
 * Tests debounce_loop, the thread body that turns change notices from a ChangeChannel into config
 * reloads, and the channel itself. The loop loads once at start, then after messages waits for the
 * quiet period since the last one before loading and calling the callback with the new record;
 * between messages it also wakes on the hooks' interval and calls back when the drift step
 * changes. Tests feed it fake hooks built by fixed(), gather callbacks from the loop thread in
 * Calls, and end the loop by dropping the last sender, which it sees as disconnection.
 */
#include "nurel_config/watcher.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace nurel_config {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Callback moments, seen from the test thread.
struct Calls {
  // Guards at and records, which the loop thread writes and the test thread reads.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Clock::time_point> at;
  std::vector<NurelConfig> records;

  // The lambda captures this, so Calls must outlive the loop thread; each call stamps the time,
  // stores the record and wakes waiters.
  ConfigCallback callback() {
    return [this](NurelConfig c) {
      std::lock_guard lock(mutex);
      at.push_back(Clock::now());
      records.push_back(std::move(c));
      changed.notify_all();
    };
  }
  // Returns false if the limit passes before n callbacks; the predicate also covers spurious
  // wakeups.
  bool wait_for_count(std::size_t n, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return at.size() >= n; });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return at.size();
  }
};

// Hooks that always load the same record, optionally counting loads, with the drift step fixed at
// 7 and a 10 ms wake interval, so drift alone never causes a callback.
DebounceHooks fixed(NurelConfig record, std::atomic<int>* loads = nullptr) {
  DebounceHooks h;
  h.load = [record, loads] {
    if (loads)
      ++*loads;
    return record;
  };
  h.drift_step = [](const NurelConfig&) { return std::optional<std::uint32_t>(7); };
  h.interval = [](const NurelConfig&) { return std::chrono::nanoseconds(10ms); };
  return h;
}

NurelConfig drift_off() {
  NurelConfig c;
  c.theme_drift = false;
  return c;
}

// A ten-message burst 100 ms apart collapses into one reload once it has been quiet for the
// debounce period. The period is widened here so a busy machine cannot split the burst.
TEST(Debounce, ABurstGivesOneReloadAfterItHasBeenQuiet) {
  auto [tx, rx] = ChangeChannel::create();
  Calls calls;
  std::atomic<int> loads{0};
  DebounceHooks hooks = fixed(drift_off(), &loads);
  hooks.quiet = 400ms;
  std::thread loop(debounce_loop, std::move(rx), calls.callback(), hooks);
  // Lets the loop finish its start-up load before the burst begins.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.count(), 0u) << "no callback at start";
  Clock::time_point last;
  for (int i = 0; i < 10; ++i) {
    tx.send();
    last = Clock::now();
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(calls.wait_for_count(1, 3s));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(calls.count(), 1u);
  // The only callback must come at least the quiet period after the last send; 390 ms leaves 10 ms
  // for clock granularity.
  EXPECT_GE(calls.at[0] - last, 390ms);
  EXPECT_EQ(loads, 2); // at start and after the burst
  { auto drop = std::move(tx); }
  // join returns because dropping tx above disconnected the channel.
  loop.join();
}

TEST(Debounce, TheQuietPeriodIsTwoHundredMilliseconds) {
  EXPECT_EQ(DebounceHooks{}.quiet, 200ms);
  EXPECT_EQ(DebounceHooks::live(ConfigLocation{}).quiet, 200ms);
  auto [tx, rx] = ChangeChannel::create();
  Calls calls;
  std::thread loop(debounce_loop, std::move(rx), calls.callback(), fixed(drift_off()));
  tx.send();
  const auto sent = Clock::now();
  ASSERT_TRUE(calls.wait_for_count(1, 3s));
  EXPECT_GE(calls.at[0] - sent, 200ms);
  // The lower bound is the quiet period; the upper bound only catches a loop that never settles
  // and is wide for slow machines.
  EXPECT_LT(calls.at[0] - sent, 1500ms);
  { auto drop = std::move(tx); }
  loop.join();
}

// The script is consumed one entry per drift_step call, the start call first and then one per
// wake, repeating 3 past its end. A callback comes only when the step differs from the previous
// one, and none followed by a value counts as a change.
TEST(Debounce, DriftTicksCallBackOnlyWhenTheStepChanges) {
  auto [tx, rx] = ChangeChannel::create();
  Calls calls;
  // Start, then one step per wake; the last value repeats.
  const std::vector<std::optional<std::uint32_t>> script{1, 1, 1, 2, 2, std::nullopt, 2, 3, 3};
  auto index = std::make_shared<std::atomic<std::size_t>>(0);
  DebounceHooks h = fixed(NurelConfig{});
  h.drift_step = [script, index](const NurelConfig&) {
    const std::size_t i = index->fetch_add(1);
    return script[std::min(i, script.size() - 1)];
  };
  std::thread loop(debounce_loop, std::move(rx), calls.callback(), h);
  // Waits until the loop has woken three times past the script's end, so every change has been
  // seen.
  while (index->load() < script.size() + 3)
    std::this_thread::sleep_for(5ms);
  { auto drop = std::move(tx); }
  loop.join();
  // 1 -> 2, none -> 2, 2 -> 3.
  EXPECT_EQ(calls.count(), 3u);
}

// With drift off the step is computed once at start and the loop then waits on the channel alone;
// dropping the sender must end it within a second with no callback.
TEST(Debounce, NoDriftMeansNoWakeAndDisconnectingEndsTheThread) {
  auto [tx, rx] = ChangeChannel::create();
  Calls calls;
  std::atomic<int> steps{0};
  DebounceHooks h = fixed(drift_off());
  h.drift_step = [&](const NurelConfig&) {
    ++steps;
    return std::optional<std::uint32_t>(steps.load());
  };
  // std::async with the async policy gives a future that can be waited on with a timeout, which
  // joining a std::thread cannot.
  auto done = std::async(std::launch::async, [&, rx = std::move(rx)]() mutable {
    debounce_loop(std::move(rx), calls.callback(), h);
  });
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(steps, 1); // computed at start only
  { auto drop = std::move(tx); }
  EXPECT_EQ(done.wait_for(1s), std::future_status::ready);
  EXPECT_EQ(calls.count(), 0u);
}

// An exception from the callback must end the loop even while tx is still alive, and be logged
// once with its message.
TEST(Debounce, AThrowingCallbackEndsTheThreadWithAWarning) {
  platform::log::Recorder recorder;
  auto [tx, rx] = ChangeChannel::create();
  std::atomic<int> calls{0};
  std::thread loop(
      debounce_loop, std::move(rx),
      [&](NurelConfig) {
        ++calls;
        throw std::runtime_error("no space");
      },
      fixed(drift_off()));
  tx.send();
  loop.join(); // ends although a sender is still there
  EXPECT_EQ(calls, 1);
  const auto events = recorder.events_of("nurel_config");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "nurel-config: debounce thread ended");
  EXPECT_EQ(events[0].field("error"), "no space");
  tx.send(); // the receiver is gone: dropped quietly
}

// A message followed at once by disconnection ends the loop during the quiet wait, so only the
// start-up load happens and no callback.
TEST(Debounce, DisconnectDuringABurstEndsWithoutReloading) {
  auto [tx, rx] = ChangeChannel::create();
  Calls calls;
  std::atomic<int> loads{0};
  std::thread loop(debounce_loop, std::move(rx), calls.callback(), fixed(drift_off(), &loads));
  tx.send();
  { auto drop = std::move(tx); }
  loop.join();
  EXPECT_EQ(calls.count(), 0u);
  EXPECT_EQ(loads, 1);
}

// A copied sender keeps the channel open: messages sent before one sender drops still arrive, and
// Disconnected is reported only after the last sender is gone and the queue is empty.
TEST(Debounce, ChannelKeepsMessagesUntilTheLastSenderGoes) {
  auto [tx, rx] = ChangeChannel::create();
  ChangeChannel::Sender second = tx;
  tx.send();
  { auto drop = std::move(tx); }
  EXPECT_EQ(rx.recv_for(10ms), ChangeChannel::Wait::Message);
  // Timeout rather than Disconnected, since second still holds the channel.
  EXPECT_EQ(rx.recv_for(10ms), ChangeChannel::Wait::Timeout);
  second.send();
  { auto drop = std::move(second); }
  EXPECT_EQ(rx.recv(), ChangeChannel::Wait::Message);
  EXPECT_EQ(rx.recv(), ChangeChannel::Wait::Disconnected);
}

// A limit too long for the clock to hold a deadline waits like no limit, instead of timing
// out at once and spinning the drift clock.
TEST(Debounce, ALimitBeyondTheClockWaitsForTheMessage) {
  auto [tx, rx] = ChangeChannel::create();
  std::thread sender([tx = std::move(tx)] {
    std::this_thread::sleep_for(50ms);
    tx.send();
  });
  EXPECT_EQ(rx.recv_for(std::chrono::nanoseconds::max()), ChangeChannel::Wait::Message);
  // This wait also lies beyond the clock, so it outlasts the sender thread, whose lambda drops its
  // captured sender on exit, and the result is Disconnected.
  EXPECT_EQ(rx.recv_for(std::chrono::nanoseconds::max() - 1s), ChangeChannel::Wait::Disconnected);
  sender.join();
}

} // namespace
} // namespace nurel_config
