#include <tavok_ui/handle.h>

#include <gtest/gtest.h>

#include "wait.h"

#include <array>
#include <future>
#include <string>

namespace tavok_ui {
namespace {

using fakes::CountingWaker;
using fakes::wait_until;
using H = Handle<int>;

std::vector<int> messages(H::MessageQueue& queue) {
  std::vector<int> out;
  for (auto& e : queue.take_all())
    out.push_back(std::get<user_event::Message<int>>(e).msg);
  return out;
}

struct ProxyTest : ::testing::Test {
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  std::shared_ptr<H::MessageQueue> queue = std::make_shared<H::MessageQueue>(waker);
  H handle = H::proxy(queue);
};

TEST_F(ProxyTest, DispatchKeepsOrderAndWakesOncePerDrain) {
  for (int i = 0; i < 100; ++i)
    handle.dispatch(i);
  EXPECT_EQ(waker->calls, 1);
  auto received = messages(*queue);
  ASSERT_EQ(received.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(received[i], i);
  handle.dispatch(7);
  EXPECT_EQ(waker->calls, 2);
}

TEST_F(ProxyTest, RefusedWakeIsAskedAgainByTheNextSend) {
  // A full platform queue refuses the wake-up: the message still waits in our queue, and the
  // next send tries the wake-up again instead of counting the loop as gone.
  waker->accepts = false;
  handle.dispatch(1);
  handle.dispatch(2);
  EXPECT_EQ(waker->calls, 2);
  waker->accepts = true;
  handle.dispatch(3);
  handle.dispatch(4);
  EXPECT_EQ(waker->calls, 3);
  EXPECT_EQ(messages(*queue), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ProxyTest, AfterCloseDispatchReturnsAndNothingArrives) {
  H copied = handle;
  handle = H::detached();
  copied.dispatch(1); // a copy works after the original is gone
  EXPECT_EQ(messages(*queue), (std::vector<int>{1}));
  queue->close();
  copied.dispatch(2);
  EXPECT_TRUE(queue->is_empty());
}

TEST_F(ProxyTest, SpawnPostsTheJobsMessage) {
  handle.spawn([] { return 42; });
  ASSERT_TRUE(wait_until([&] { return !queue->is_empty(); }));
  EXPECT_EQ(messages(*queue), (std::vector<int>{42}));
}

TEST_F(ProxyTest, SpawnedJobsRunSideBySideOnReusedThreads) {
  // Each job of a round waits for the next one to start: the chain ends only when all of
  // them run at once. The second round's jobs find threads that ran the first round's.
  constexpr int kChain = 6;
  std::atomic<int> reused{0};
  for (int round = 0; round < 2; ++round) {
    auto started = std::make_shared<std::array<std::promise<void>, kChain>>();
    std::array<std::shared_future<void>, kChain> seen;
    for (int i = 0; i < kChain; ++i)
      seen[i] = (*started)[i].get_future().share();
    for (int i = 0; i < kChain; ++i)
      handle.spawn([started, seen, i, &reused] {
        thread_local int jobs_here = 0;
        if (++jobs_here > 1)
          ++reused;
        (*started)[i].set_value();
        if (i + 1 < kChain)
          seen[i + 1].wait();
        return i;
      });
    std::vector<int> got;
    ASSERT_TRUE(wait_until([&] {
      for (int v : messages(*queue))
        got.push_back(v);
      return got.size() == std::size_t(kChain);
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // back to waiting
  }
  EXPECT_GE(reused.load(), kChain);
}

TEST_F(ProxyTest, PeriodicKeepsAtMostOneUndeliveredAndStopsWhenClosed) {
  std::atomic<int> calls{0};
  handle.spawn_periodic(std::chrono::milliseconds(1), [&] { return ++calls; });
  ASSERT_TRUE(wait_until([&] { return !queue->is_empty(); }));
  // Many periods pass while nobody drains: the first tick stays the only one.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(messages(*queue), (std::vector<int>{1}));
  ASSERT_TRUE(wait_until([&] { return !queue->is_empty(); }));
  EXPECT_EQ(messages(*queue), (std::vector<int>{2}));
  queue->close();
  EXPECT_TRUE(queue->wait_for_threads(std::chrono::seconds(5)));
}

TEST_F(ProxyTest, PeriodicEndsOnItsOwnOnceStopped) {
  std::stop_source stop;
  handle.spawn_periodic(
      std::chrono::milliseconds(1), [] { return 1; }, stop.get_token());
  ASSERT_TRUE(wait_until([&] { return !queue->is_empty(); }));
  stop.request_stop();
  // The loop is still there: the thread leaves because it was stopped, and posts no more.
  EXPECT_TRUE(queue->wait_for_threads(std::chrono::seconds(5)));
  (void)messages(*queue);
  EXPECT_FALSE(queue->closed());
  EXPECT_TRUE(queue->is_empty());
}

TEST(HandleForms, DetachedRunsJobsButDeliversNothing) {
  H detached = H::detached();
  EXPECT_EQ(H(detached).kind(), H::Kind::Detached);
  std::promise<void> ran;
  detached.spawn([&] {
    ran.set_value();
    return 1;
  });
  EXPECT_EQ(ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  bool called = false;
  detached.spawn_periodic(std::chrono::milliseconds(1), [&] {
    called = true;
    return 0;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(called);
  detached.dispatch(3); // dropped
}

TEST(HandleForms, LiftedCallsTheFunctionOnTheSendingThread) {
  std::mutex m;
  std::vector<std::pair<int, std::thread::id>> seen;
  auto f = std::make_shared<const std::function<void(int)>>([&](int v) {
    std::lock_guard lock(m);
    seen.emplace_back(v, std::this_thread::get_id());
  });
  H lifted = H::lifted(f);
  lifted.dispatch(5);
  lifted.spawn([] { return 6; });
  ASSERT_TRUE(wait_until([&] {
    std::lock_guard lock(m);
    return seen.size() == 2;
  }));
  EXPECT_EQ(seen[0], std::make_pair(5, std::this_thread::get_id()));
  EXPECT_EQ(seen[1].first, 6);
  EXPECT_NE(seen[1].second, std::this_thread::get_id());
}

} // namespace
} // namespace tavok_ui
