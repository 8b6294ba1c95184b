#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixture.h"

namespace velmorin_app_tavok {
namespace {

using testing::feed;
using testing::small_model;

// The messages the runtime may skip are those whose update changes nothing: a tick while
// paused or rewound, the window's size it already has. Every skipped case is checked against
// update itself.
TEST(ChangesNothing, TicksWhilePausedOrRewound) {
  struct Case {
    const char* name;
    bool running;
    std::uint32_t scrub;
    Msg msg;
    bool skipped;
  };
  const Case cases[] = {
      {"a tick while running", true, 0, Msg{Msg::Tick{}}, false},
      {"a tick while paused", false, 0, Msg{Msg::Tick{}}, true},
      {"a tick while rewound", true, 1, Msg{Msg::Tick{}}, true},
      {"resuming while paused", false, 0, Msg{Msg::TogglePlay{}}, false},
      {"the window's size as it was", true, 0, Msg{Msg::WindowResized{1120, 720}}, true},
      {"a new window size", false, 0, Msg{Msg::WindowResized{1120, 600}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = small_model();
    m.sim.running = c.running;
    m.sim.scrub = c.scrub;
    EXPECT_EQ(Velmorin::changes_nothing(m, c.msg), c.skipped);
    if (!c.skipped)
      continue;
    const auto ticks = m.sim.ticks;
    m = feed(std::move(m), {c.msg});
    EXPECT_EQ(m.sim.ticks, ticks);
    EXPECT_EQ(m.sim.running, c.running);
    EXPECT_EQ(m.window_w, 1120.0f);
    EXPECT_EQ(m.window_h, 720.0f);
  }
}

// A world at rest keeps no timer: pausing or rewinding ends the clock's thread (the loop's
// queue counts the timer threads sleeping on it), and the clock comes back with the world.
TEST(Clock, RunsOnlyWhileTheWorldRuns) {
  struct Case {
    const char* name;
    Msg stop;
    Msg resume;
  };
  const Case cases[] = {
      {"paused, then resumed", Msg{Msg::TogglePlay{}}, Msg{Msg::TogglePlay{}}},
      {"rewound, then back to the present", Msg{Msg::ScrubDelta{1}}, Msg{Msg::RewindHome{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto queue = std::make_shared<Handle::MessageQueue>(nullptr);
    const auto handle = Handle::proxy(queue);
    const auto tick_arrives = [&] {
      const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < limit) {
        for (auto& event : queue->take_all())
          if (auto* m = std::get_if<tavok_ui::user_event::Message<Msg>>(&event);
              m && std::holds_alternative<Msg::Tick>(m->msg.v))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return false;
    };
    // Some history to rewind into.
    auto m = feed(small_model(), {Msg::Tick{}, Msg::Tick{}});
    m.clock_follows = true;
    follow_clock(m, handle);
    ASSERT_TRUE(tick_arrives());

    m = Velmorin::update(std::move(m), c.stop, handle);
    EXPECT_FALSE(m.clock.has_value());
    EXPECT_TRUE(queue->wait_for_threads(std::chrono::seconds(20)));

    m = Velmorin::update(std::move(m), c.resume, handle);
    EXPECT_TRUE(m.clock.has_value());
    EXPECT_TRUE(tick_arrives());
    queue->close();
    EXPECT_TRUE(queue->wait_for_threads(std::chrono::seconds(20)));
  }
}

} // namespace
} // namespace velmorin_app_tavok
