// A node's press-to-release gesture whose state the runtime keeps, driven through the main
// window and a secondary one: the state is made at the press, seen by every move, gone after
// the release or when the window goes; the next press starts afresh.
#include "fake.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavok_ui {
namespace {

using namespace fakes;
using Msg = std::string;
using tavok_compositor::pt;

// What one gesture has seen; `alive` tells the test whether its record still exists.
struct Seen {
  int presses = 0, moves = 0;
  float sum_dx = 0;
  std::shared_ptr<int> alive;
};

std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// A 200 × 30 gesture node at (100, 100), the same in every window.
struct GestureApp : TestApp {
  static inline std::shared_ptr<std::weak_ptr<int>> last_record; // set by each press
  static View<Msg> pane() {
    auto probe = last_record;
    return View<Msg>{}
        .size(pt(400), pt(300))
        .children({
            View<Msg>{}
                .absolute(pt(100), pt(100))
                .size(pt(200), pt(30))
                .gesture<Seen>(
                    [probe](Seen& s, float x, float y, float, float) {
                      s.alive = std::make_shared<int>(0);
                      *probe = s.alive;
                      return std::optional<Msg>("press " + std::to_string(++s.presses) + " @" +
                                                num(x) + "," + num(y));
                    },
                    [](Seen& s, float dx, float) {
                      s.sum_dx += dx;
                      return std::optional<Msg>("move " + std::to_string(++s.moves) + " sum " +
                                                num(s.sum_dx));
                    },
                    [](Seen& s) {
                      return std::optional<Msg>("release after " + std::to_string(s.moves));
                    }),
        });
  }
  static View<Msg> view_secondary(const Model&, std::uint64_t) { return pane(); }
};

// One runtime over GestureApp, its pointer acting in the main window or in a secondary one
// opened and drawn.
struct Session {
  using R = PairedRuntime<GestureApp>;
  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(nullptr);
  R runtime{queue};
  FakeLoop loop;
  eventloop::WindowId id = 1;

  explicit Session(bool secondary) {
    runtime.resumed(loop); // the main window is 1
    if (!secondary)
      return;
    EXPECT_TRUE(queue->send(user_event::OpenWindow{"sec", 7, 400, 300}));
    runtime.user_events(loop);
    id = runtime.secondaries.at(0).window.id;
    at(ev::RedrawRequested{});
  }
  void at(eventloop::WindowEvent e) { runtime.window_event(loop, id, std::move(e)); }
  void button(bool pressed) { at(ev::Button{eventloop::MouseButton::Left, pressed}); }
  const std::vector<std::string>& messages() const { return runtime.model->messages; }
  const std::vector<std::string>& kept_messages() const {
    return runtime.preserved_model->messages;
  }
};

struct HeldGestureTest : ::testing::Test {
  void SetUp() override {
    GestureApp::reset();
    GestureApp::last_record = std::make_shared<std::weak_ptr<int>>();
    GestureApp::view_fn = [](const TestApp::Model&) { return GestureApp::pane(); };
  }
  void TearDown() override { GestureApp::reset(); }
  static bool record_alive() { return !GestureApp::last_record->expired(); }
  // Runs `rest` after a press at (110, 105), once in the main window and once in a secondary one.
  template <class Rest> static void pressed_in_every_window(Rest rest) {
    for (const bool secondary : {false, true}) {
      SCOPED_TRACE(secondary ? "secondary window" : "main window");
      Session w(secondary);
      w.at(ev::CursorMoved{110, 105});
      w.button(true);
      rest(w, secondary);
    }
  }
};

TEST_F(HeldGestureTest, StateLivesFromThePressToTheReleaseInEveryWindow) {
  pressed_in_every_window([](Session& w, bool) {
    EXPECT_TRUE(record_alive());
    w.at(ev::CursorMoved{130, 105});
    w.at(ev::CursorMoved{135, 104});
    w.button(false);
    EXPECT_FALSE(record_alive()) << "the record outlived its release";
    // A second gesture starts from a state of its own.
    w.button(true);
    w.at(ev::CursorMoved{140, 104});
    w.button(false);
    EXPECT_FALSE(record_alive());
    EXPECT_EQ(w.messages(),
              (std::vector<std::string>{"press 1 @10,5", "move 1 sum 20", "move 2 sum 25",
                                        "release after 2", "press 1 @35,4", "move 1 sum 5",
                                        "release after 1"}));
  });
}

TEST_F(HeldGestureTest, AWindowThatGoesMidGestureDropsTheRecordUnreleased) {
  pressed_in_every_window([](Session& w, bool secondary) {
    w.at(ev::CursorMoved{120, 105});
    ASSERT_TRUE(record_alive());
    if (secondary)
      w.at(ev::CloseRequested{});
    else
      w.runtime.suspended(w.loop);
    EXPECT_FALSE(record_alive());
    const auto& seen = secondary ? w.messages() : w.kept_messages();
    EXPECT_EQ(seen, (std::vector<std::string>{"press 1 @10,5", "move 1 sum 10"}));
  });
}

} // namespace
} // namespace tavok_ui
