/*
 * Tests of the detached ticker and of Tween. The ticker ends by itself and releases its dispatcher
 * copy, posts before its first sleep, and refuses an overflowing duration. Tween progress is
 * clamped and eased, and is 1 for a zero duration.
 */
#include <tavok_motion/animate.h>
#include <tavok_motion/tween.h>

#include <tavok_ui/handle.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace tavok_motion {
namespace {

// Counts posts; the ticker thread holds its own copy.
struct Counter {
  std::shared_ptr<std::atomic<int>> posts = std::make_shared<std::atomic<int>>(0);
  void despachar(int) const { ++*posts; }
};

TEST(Animate, ZeroDurationStillPostsAFewAndEnds) {
  auto posts = std::make_shared<std::atomic<int>>(0);
  std::weak_ptr<std::atomic<int>> alive = posts;
  {
    Counter c{posts};
    animate(c, std::chrono::nanoseconds(0), [] { return 1; });
  }
  // With c and posts gone, only the ticker's Counter copy keeps the counter alive, so its expiry
  // shows the thread has finished.
  posts.reset();
  // The ticker ends on its own: its copy of the dispatcher goes away.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!alive.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(alive.expired());
}

TEST(Animate, FirstPostIsImmediateAndDetachedHandleDropsAll) {
  Counter c;
  animate(c, std::chrono::milliseconds(80), [] { return 1; });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The first post comes before the ticker's first 16 ms sleep, so this loop ends almost at once.
  while (*c.posts == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_GE(*c.posts, 1);
  static_assert(tavok_despacho::Despachador<tavok_ui::Handle<int>, int>);
  animate(tavok_ui::Handle<int>::detached(), std::chrono::milliseconds(1), [] { return 1; });
}

TEST(Animate, OverflowingDurationIsRefused) {
  // nanoseconds::max() plus 32 ms cannot be held, so animate throws before any thread starts.
  EXPECT_THROW(animate(Counter{}, std::chrono::nanoseconds::max(), [] { return 1; }),
               std::overflow_error);
}

TEST(Tween, ProgressCases) {
  const auto t0 = std::chrono::steady_clock::now();
  auto cubic = [](float t) { return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t); };
  Tween<float> menu{t0, std::chrono::milliseconds(80), cubic, 0.0f, 1.0f};
  // 1.08 s into an 80 ms tween gives t = 13.5, which is clamped to 1.
  EXPECT_FLOAT_EQ(menu.progress_at(t0 + std::chrono::seconds(1) + std::chrono::milliseconds(80)),
                  cubic(1.0f));
  // 40 of 80 ms gives t = 0.5, and cubic(0.5) = 0.875.
  EXPECT_FLOAT_EQ(menu.progress_at(t0 + std::chrono::milliseconds(40)), cubic(0.5f));
  EXPECT_FLOAT_EQ(menu.progress_at(t0), 0.0f);
  Tween<float> zero{t0, std::chrono::nanoseconds(0), [](float) { return 0.25f; }, 0.0f, 1.0f};
  // Returns 1 even though this easing would give 0.25.
  EXPECT_EQ(zero.progress_at(t0), 1.0f);
}

} // namespace
} // namespace tavok_motion
