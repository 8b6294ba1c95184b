/*
 * Exercises the log receiver slot: events vanish without a receiver, a Recorder collects events
 * from other threads along with their fields, nested Recorders restore the outer one on scope
 * exit, and fatal writes its line and aborts.
 */
#include "platform/log/log.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform::log {
namespace {

TEST(Log, NothingIsDeliveredWithoutAReceiver) {
  warn("quiet", "dropped");  // must simply not crash
  Recorder recorder;
  EXPECT_TRUE(recorder.events().empty());
}

TEST(Log, RecorderSeesEventsFromAnyThreadWithFields) {
  Recorder recorder;
  // Joining before reading guarantees the worker's event is already recorded.
  std::thread([] { error("nurel_config", "watcher error", {{"path", "/x"}, {"error", "gone"}}); })
      .join();
  warn("other", "noise");
  auto events = recorder.events_of("nurel_config");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].level, Level::Error);
  EXPECT_EQ(events[0].message, "watcher error");
  EXPECT_EQ(events[0].field("path"), "/x");
  EXPECT_EQ(events[0].field("error"), "gone");
  EXPECT_EQ(events[0].field("absent"), "");
}

TEST(Log, NestedReceiversRestoreTheOuterOne) {
  Recorder outer;
  {
    Recorder inner;
    warn("t", "inner");
    EXPECT_EQ(inner.events().size(), 1u);
  }
  warn("t", "outer");
  ASSERT_EQ(outer.events().size(), 1u);
  EXPECT_EQ(outer.events()[0].message, "outer");
}

TEST(Log, FatalNamesTheTargetAndAborts) {
  // The anchored pattern requires exactly the target, a colon, the message and one newline on
  // standard error.
  EXPECT_DEATH(fatal("velmorin_core", "grid has no cells"), "^velmorin_core: grid has no cells\n$");
}

}  // namespace
}  // namespace platform::log
