// Each press gesture on its own, driven through its steps: what fires, when, and what drops it.
#include "eventloop/pending_gestures.h"
#include "eventloop/pointer_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavok_ui::eventloop {
namespace {

using namespace std::chrono_literals;
using tavok_compositor::AnyMsg;
using tavok_compositor::DragPhase;
// Fixed base instant; every step time and deadline below is an offset from it, so the cases never
// read a real clock.
const Instant T0 = Instant{} + 1h;

// Move reports a pointer position, Release ends the press at a given time, and Idle is a timer
// tick with no pointer input.
enum class Step { Move, Release, Idle };
struct Event {
  Step step;
  std::chrono::milliseconds at;
  gestures::Point where{};
};

// Yields an empty string when the message holds no std::string, so a wrong payload shows up in the
// fired list instead of failing here.
std::string text(const AnyMsg& m) {
  const auto* s = m.get<std::string>();
  return s ? *s : "";
}

TEST(GestureSteps, Click) {
  struct Case {
    const char* name;
    std::optional<std::chrono::milliseconds> window; // the double-tap window, if any
    std::vector<Event> events;
    std::vector<std::string> fired;
  };
  // With a 400 ms window, vence is T0 + 400 ms: a release at 50 ms only arms the click, idle at
  // 399 ms is too early, idle at 400 ms fires it, and idle at 900 ms does not fire it again.
  const Case cases[] = {
      {"fires at the release", std::nullopt, {{Step::Release, 50ms}}, {"click"}},
      {"a 6 px wobble keeps it", std::nullopt,
       {{Step::Move, 10ms, {6, 0}}, {Step::Release, 50ms}}, {"click"}},
      {"a move past 6 px drops it", std::nullopt,
       {{Step::Move, 10ms, {6.1, 0}}, {Step::Release, 50ms}}, {}},
      {"idle never fires an unarmed click", 400ms, {{Step::Idle, 500ms}}, {}},
      {"inside its window it waits, armed, for the idle step", 400ms,
       {{Step::Release, 50ms}, {Step::Idle, 399ms}, {Step::Idle, 400ms}, {Step::Idle, 900ms}},
       {"click"}},
      {"released after its window it fires at once", 400ms,
       {{Step::Release, 400ms}, {Step::Idle, 900ms}}, {"click"}},
  };
  for (const auto& c : cases) {
    PendingClick click;
    click.mensaje = AnyMsg::of(std::string("click"));
    // Without a window vence keeps its default, and these cases expect the release to fire the
    // click at once.
    if (c.window)
      click.vence = T0 + *c.window;
    std::vector<std::string> fired;
    for (const auto& e : c.events) {
      // Reset for every event; a Move step leaves it empty, so only Release and Idle steps can add
      // to the fired list.
      AnyMsg m;
      switch (e.step) {
      case Step::Move:
        click.move(e.where);
        break;
      case Step::Release:
        m = click.release(T0 + e.at);
        break;
      case Step::Idle:
        m = click.idle(T0 + e.at);
        break;
      }
      if (m)
        fired.push_back(text(m));
    }
    EXPECT_EQ(fired, c.fired) << c.name;
  }
}

TEST(GestureSteps, LongPress) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> fired;
  };
  // The long press tolerates 8 px of movement, more than the click's 6 px, and fires on the first
  // idle step at or after 500 ms, only once.
  const Case cases[] = {
      {"fires once at 500 ms", {{Step::Idle, 499ms}, {Step::Idle, 500ms}, {Step::Idle, 900ms}},
       {"long"}},
      {"an 8 px wobble keeps it", {{Step::Move, 10ms, {0, 8}}, {Step::Idle, 500ms}}, {"long"}},
      {"a move past 8 px drops it", {{Step::Move, 10ms, {0, 8.1}}, {Step::Idle, 500ms}}, {}},
      {"a release drops it", {{Step::Release, 100ms}, {Step::Idle, 500ms}}, {}},
  };
  for (const auto& c : cases) {
    LongPress press;
    // Pressed at T0 at the origin, so the wake time checked next is T0 + 500 ms before any step
    // runs.
    press.press(T0, {AnyMsg::of(std::string("long"))}, {0, 0});
    EXPECT_EQ(press.wake_at(), T0 + 500ms) << c.name;
    std::vector<std::string> fired;
    for (const auto& e : c.events) {
      switch (e.step) {
      case Step::Move:
        press.move(e.where);
        break;
      case Step::Release:
        press.release();
        break;
      case Step::Idle:
        // Idle hands back the pending gesture only when it fires; resolver() produces its message.
        if (const auto g = press.idle(T0 + e.at))
          fired.push_back(text(g->resolver()));
        break;
      }
    }
    EXPECT_EQ(fired, c.fired) << c.name;
  }
}

TEST(GestureSteps, DoubleTap) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::chrono::milliseconds, gestures::Point>> presses;
    std::vector<bool> completes;
  };
  // press returns true only for the tap that completes a pair. In the slow case the tap at 401 ms
  // starts a new pair that the one at 500 ms (99 ms later) completes; 17 px from the first tap is
  // too far, 5,5 is close enough.
  const Case cases[] = {
      {"two quick taps", {{0ms, {0, 0}}, {300ms, {5, 5}}}, {false, true}},
      {"a third tap starts over", {{0ms, {0, 0}}, {100ms, {0, 0}}, {200ms, {0, 0}}},
       {false, true, false}},
      {"too slow: the second tap is a new first", {{0ms, {0, 0}}, {401ms, {0, 0}}, {500ms, {0, 0}}},
       {false, false, true}},
      {"too far", {{0ms, {0, 0}}, {100ms, {17, 0}}}, {false, false}},
  };
  for (const auto& c : cases) {
    DoubleTap taps;
    std::vector<bool> completes;
    for (const auto& [at, where] : c.presses)
      completes.push_back(taps.press(T0 + at, where));
    EXPECT_EQ(completes, c.completes) << c.name;
  }
}

// The three drag forms: each pointer step reaches the handler with its movement, and the end
// with (0, 0), the press point, or the release velocity of a fling (none at a focus loss).
TEST(GestureSteps, DragAndFling) {
  std::vector<std::string> calls;
  // Records the phase and whole-pixel deltas so each form's calls can be compared as strings.
  auto record = [&](DragPhase phase, float dx, float dy) {
    calls.push_back((phase == DragPhase::End ? "end " : "move ") + std::to_string(int(dx)) + "," +
                    std::to_string(int(dy)));
    return AnyMsg{};
  };
  const tavok_compositor::DragHandler delta =
      std::make_shared<const std::function<AnyMsg(DragPhase, float, float)>>(record);
  // Also appends the press point that the handler receives, showing that every call, the end
  // included, carries the same point.
  const tavok_compositor::DragAtHandler at =
      std::make_shared<const std::function<AnyMsg(DragPhase, float, float, float, float)>>(
          [&](DragPhase phase, float dx, float dy, float x, float y) {
            record(phase, dx, dy);
            calls.back() += " @" + std::to_string(int(x)) + "," + std::to_string(int(y));
            return AnyMsg{};
          });
  struct Case {
    const char* name;
    DragHandlerKind handler;
    bool with_velocity;
    std::vector<std::string> calls;
  };
  // Fling velocity: the two 10 px moves span 20 ms from the first move at T0 to the end at T0 + 20
  // ms, so 20 px / 0.02 s = 1000 px/s; without velocity the end reports 0,0.
  const Case cases[] = {
      {"delta", {DragHandlerKind::Kind::Delta, delta}, true,
       {"move 10,0", "move 10,0", "end 0,0"}},
      {"at the press point", {DragHandlerKind::Kind::At, {}, at, 3, 4}, true,
       {"move 10,0 @3,4", "move 10,0 @3,4", "end 0,0 @3,4"}},
      {"fling: 20 px over 20 ms", {DragHandlerKind::Kind::Fling, delta}, true,
       {"move 10,0", "move 10,0", "end 1000,0"}},
      {"fling ended by a focus loss", {DragHandlerKind::Kind::Fling, delta}, false,
       {"move 10,0", "move 10,0", "end 0,0"}},
  };
  for (const auto& c : cases) {
    calls.clear();
    // A fresh drag per case, so no movement or timing from an earlier case reaches the velocity.
    DragState drag{.manejador = c.handler};
    (void)move_drag(drag, 10, 0, T0);
    (void)move_drag(drag, 10, 0, T0 + 10ms);
    (void)drag_end(drag, T0 + 20ms, c.with_velocity);
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

} // namespace
} // namespace tavok_ui::eventloop
