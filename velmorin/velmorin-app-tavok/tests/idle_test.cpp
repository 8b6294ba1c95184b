#include <gtest/gtest.h>

#include "fixture.h"

namespace velmorin_app_tavok {
namespace {

using testing::feed;
using testing::small_model;

// The messages the runtime may skip are those whose update changes nothing: a tick while
// paused or rewound. Every skipped case is checked against update itself.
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
  }
}

} // namespace
} // namespace velmorin_app_tavok
