/*
 * Tests the paired runtime against a fake event loop: bring-up and suspension with a preserved
 * model, messages sent from threads and through the queue, window events, a key repeat the runtime
 * times itself, click and long-press deadlines, single-finger touch, messages that change nothing,
 * and size messages. Every test goes through the fixture's shared waker, queue, runtime and fake
 * loop. `resumed` comes first because most checks read `runtime.state`. `idle_at` sets the fake
 * clock and then asks `about_to_wait` for a Flow: wait with no limit, wait until a deadline, or
 * poll.
 */
#include "fake.h"

#include <gtest/gtest.h>

namespace tavok_ui {
namespace {

using namespace fakes;
using namespace std::chrono_literals;
using R = PairedRuntime<TestApp>;
using tavok_compositor::AnyMsg;

struct RuntimeTest : ::testing::Test {
  // The test app keeps its counters and recorded keys in statics, so each test clears them before
  // it starts.
  void SetUp() override { TestApp::reset(); }

  // The queue holds this waker, which lets a test count how many times sending woke the loop.
  std::shared_ptr<CountingWaker> waker = std::make_shared<CountingWaker>();
  std::shared_ptr<R::MessageQueue> queue = std::make_shared<R::MessageQueue>(waker);
  R runtime{queue};
  FakeLoop loop;

  const std::vector<std::string>& messages() { return runtime.model->messages; }
  // Window 1 is the main window made at the first bring-up.
  void key(PlatformKey t) { runtime.window_event(loop, 1, ev::KeyPress{std::move(t)}); }
  void mods(tavok_entrada::Modifiers m) { runtime.window_event(loop, 1, ev::ModifiersChanged{m}); }
  // One idle turn at `t`.
  Flow idle_at(Instant t) {
    loop.current_time = t;
    return runtime.about_to_wait(loop);
  }
};

TEST_F(RuntimeTest, ResumedOnceThenSuspendKeepsTheModel) {
  runtime.resumed(loop);
  ASSERT_TRUE(runtime.state);
  EXPECT_EQ(TestApp::inits, 1);
  // The main window is created with this title, and the fake loop records it.
  EXPECT_EQ(loop.titles, std::vector<std::string>{"velmorin · campo medio (tavok)"});
  EXPECT_EQ(loop.redraws[1], 1); // the first frame is requested at bring-up
  runtime.resumed(loop);         // state present: nothing changes
  EXPECT_EQ(loop.titles.size(), 1u);

  // The message is applied before suspension so the model that survives it can be checked after
  // the next bring-up.
  runtime.dispatch_model(loop, "a");
  runtime.suspended(loop);
  EXPECT_FALSE(runtime.state);
  ASSERT_TRUE(runtime.preserved_model);

  runtime.resumed(loop);
  EXPECT_EQ(TestApp::inits, 1); // init runs once per process
  // The fake loop numbers windows in order, so the window made at the second bring-up is 2, while
  // the model carries over.
  EXPECT_EQ(runtime.state->window.id, 2u);
  EXPECT_EQ(messages(), std::vector<std::string>{"a"});
  EXPECT_FALSE(runtime.preserved_model);
}

// init comes after the window exists and before its first frame.
TEST_F(RuntimeTest, InitRunsOnceTheWindowExists) {
  std::optional<std::size_t> windows_at_init;
  TestApp::on_init = [&] { windows_at_init = loop.titles.size(); };
  runtime.resumed(loop);
  EXPECT_EQ(windows_at_init, 1u);
  ASSERT_TRUE(runtime.state);
  EXPECT_EQ(loop.redraws[1], 1);
}

TEST_F(RuntimeTest, MessagesWhileSuspendedAreLost) {
  runtime.resumed(loop);
  runtime.suspended(loop);
  const int before = loop.total_redraws();
  // `user_events` drains the message, but with no state it is dropped: no redraw now, and an empty
  // model after resuming.
  runtime.handle.dispatch("perdido");
  runtime.user_events(loop);
  EXPECT_EQ(loop.total_redraws(), before);
  runtime.resumed(loop);
  EXPECT_TRUE(messages().empty());
}

TEST_F(RuntimeTest, MessagesFromAThreadApplyInOrderEachWithARedraw) {
  runtime.resumed(loop);
  loop.redraws.clear();
  // The thread is joined before the drain, so both messages are queued. One waker call for two
  // sends means the later send did not wake the loop again.
  std::thread([h = runtime.handle] {
    h.dispatch("uno");
    h.dispatch("dos");
  }).join();
  runtime.user_events(loop);
  EXPECT_EQ(messages(), (std::vector<std::string>{"uno", "dos"}));
  EXPECT_EQ(loop.redraws[1], 2);
  EXPECT_EQ(waker->calls, 1);
}

TEST_F(RuntimeTest, UserEventsOtherThanMessages) {
  runtime.resumed(loop);
  const int before = loop.total_redraws();
  std::promise<std::optional<std::filesystem::path>> request;
  auto reply = request.get_future();
  // The fake answers a path request with no path. A Wake neither draws nor exits, and only Exit
  // ends the loop.
  ASSERT_TRUE(queue->send(user_event::PathRequest{std::move(request)}));
  ASSERT_TRUE(queue->send(user_event::Wake{}));
  runtime.user_events(loop);
  ASSERT_EQ(reply.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(reply.get(), std::nullopt);
  EXPECT_EQ(loop.total_redraws(), before);
  EXPECT_FALSE(loop.exited);
  ASSERT_TRUE(queue->send(user_event::Exit{}));
  runtime.user_events(loop);
  EXPECT_TRUE(loop.exited);
}

TEST_F(RuntimeTest, WindowCloseExitsAndDroppedFilesReachTheApp) {
  runtime.resumed(loop);
  // A dropped file reaches the app as a message built from its path.
  runtime.window_event(loop, 1, ev::FileDropped{"/tmp/x.json"});
  EXPECT_EQ(messages(), std::vector<std::string>{"soltado:/tmp/x.json"});
  runtime.window_event(loop, 1, ev::CloseRequested{});
  EXPECT_TRUE(loop.exited);
}

// Trace: a press at t0 sets the deadline to t0+600ms. At 600 the loop gets one polling turn and
// the key is delivered at 601. The next deadline is then 601+40 = 641.
TEST_F(RuntimeTest, HeldKeyRepeatsAfter600msThenEvery40ms) {
  runtime.resumed(loop);
  const Instant t0 = loop.current_time;
  key(named("ArrowLeft"));
  ASSERT_EQ(TestApp::keys.size(), 1u);
  EXPECT_FALSE(TestApp::keys[0].repeat);

  EXPECT_EQ(idle_at(t0), (Flow{Flow::Kind::Until, t0 + 600ms}));
  EXPECT_EQ(idle_at(t0 + 599ms).kind, Flow::Kind::Until);
  // Deadline reached: one polling turn first, nothing delivered yet.
  EXPECT_EQ(idle_at(t0 + 600ms).kind, Flow::Kind::Poll);
  EXPECT_EQ(TestApp::keys.size(), 1u);
  // Then the repeat, and the next one 40 ms later.
  EXPECT_EQ(idle_at(t0 + 601ms), (Flow{Flow::Kind::Until, t0 + 641ms}));
  ASSERT_EQ(TestApp::keys.size(), 2u);
  const auto& r = TestApp::keys[1];
  EXPECT_TRUE(r.repeat);
  EXPECT_EQ(r.state, tavok_entrada::KeyState::Pressed);
  EXPECT_TRUE(tavok_entrada::is_named(r.key, tavok_entrada::NamedKey::Left));

  // A release queued during the polling turn cancels the repeat.
  EXPECT_EQ(idle_at(t0 + 641ms).kind, Flow::Kind::Poll);
  key(named("ArrowLeft", false));
  EXPECT_EQ(TestApp::keys.back().state, tavok_entrada::KeyState::Released);
  EXPECT_EQ(idle_at(t0 + 642ms).kind, Flow::Kind::Wait);
  EXPECT_EQ(TestApp::keys.size(), 3u);
}

TEST_F(RuntimeTest, PlatformRepeatsSwitchTheRuntimeRepeatOffForGood) {
  runtime.resumed(loop);
  const Instant t0 = loop.current_time;
  key(named("ArrowLeft"));
  // The third argument marks the key as a platform repeat. It reaches the app as a repeat and
  // stops the runtime's own timer, even for later presses such as "a". That leaves three keys in
  // all.
  key(named("ArrowLeft", true, true));
  EXPECT_TRUE(TestApp::keys.back().repeat);
  EXPECT_EQ(idle_at(t0 + 2s).kind, Flow::Kind::Wait);
  key(character("a"));
  EXPECT_EQ(idle_at(t0 + 5s).kind, Flow::Kind::Wait);
  EXPECT_EQ(TestApp::keys.size(), 3u);
}

TEST_F(RuntimeTest, WhichPressesArmTheRepeat) {
  struct Case {
    const char* name;
    PlatformKey key;
    tavok_entrada::Modifiers mods;
    bool arms;
  };
  // A Ctrl or Alt chord on a character does not arm the repeat, but Ctrl+Backspace does. Enter
  // with no text and Tab never arm it.
  const Case cases[] = {
      {"a", character("a"), {}, true},
      {"ctrl+a", character("a"), {.ctrl = true}, false},
      {"alt+a", character("a"), {.alt = true}, false},
      {"shift+a", character("A"), {.shift = true}, true},
      {"ctrl+backspace", named("Backspace"), {.ctrl = true}, true},
      {"delete", named("Delete"), {}, true},
      {"enter without text", named("Enter"), {}, false},
      {"tab", named("Tab"), {}, false},
  };
  for (const auto& c : cases) {
    // Each case gets a new runtime and loop, so a deadline armed in one case cannot show up in the
    // next.
    R r{queue};
    FakeLoop b;
    r.resumed(b);
    r.window_event(b, 1, ev::ModifiersChanged{c.mods});
    r.window_event(b, 1, ev::KeyPress{c.key});
    EXPECT_EQ(r.state->repeat.deadline.has_value(), c.arms) << c.name;
  }
}

TEST_F(RuntimeTest, KeyEventsCarryTheConvertedKeyTextAndStoredModifiers) {
  runtime.resumed(loop);
  mods({.shift = true});
  key(character("Ñ"));
  // A named key with no text and no mapping, such as "Super", reaches the app as Unidentified.
  key({{LogicalKey::Kind::Named, "Super"}, std::nullopt, true, false});
  ASSERT_EQ(TestApp::keys.size(), 2u);
  EXPECT_EQ(TestApp::keys[0].key, tavok_entrada::Key{std::string("Ñ")});
  EXPECT_EQ(TestApp::keys[0].text, "Ñ");
  EXPECT_TRUE(TestApp::keys[0].modifiers.shift);
  EXPECT_TRUE(std::holds_alternative<tavok_entrada::Unidentified>(TestApp::keys[1].key));
}

TEST_F(RuntimeTest, LongPressAndPendingClickFireOnceAtTheirDeadlines) {
  runtime.resumed(loop);
  const Instant t0 = loop.current_time;
  // Trace: at t0 the earliest deadline is the click at 300ms, because the right click has none. At
  // 300 the click fires and the wait runs until 500. At 501 the long press fires and nothing is
  // left, so Wait.
  runtime.state->long_press.pending =
      PendingLongPress{t0 + 500ms, {AnyMsg::of(std::string("largo"))}};
  runtime.state->pending_click = {t0 + 300ms, true, AnyMsg::of(std::string("clic"))};
  runtime.state->pending_right_click = {std::nullopt, false, AnyMsg::of(std::string("derecho"))};
  EXPECT_EQ(idle_at(t0), (Flow{Flow::Kind::Until, t0 + 300ms}));
  EXPECT_EQ(idle_at(t0 + 300ms), (Flow{Flow::Kind::Until, t0 + 500ms}));
  EXPECT_EQ(messages(), std::vector<std::string>{"clic"});
  EXPECT_EQ(idle_at(t0 + 501ms).kind, Flow::Kind::Wait);
  EXPECT_EQ(idle_at(t0 + 900ms).kind, Flow::Kind::Wait);
  EXPECT_EQ(messages(), (std::vector<std::string>{"clic", "largo"}));

  // A disarmed click is neither fired nor waited for; a handler outcome is called.
  runtime.state->pending_click = {t0 + 1s, false, AnyMsg::of(std::string("desarmado"))};
  // A point handler gets the stored x, y, w and h: 1+2+3+4 = 10.
  runtime.state->long_press.pending = PendingLongPress{
      t0 + 1s,
      {tavok_compositor::PointHandler(
           std::make_shared<const std::function<AnyMsg(float, float, float, float)>>(
               [](float x, float y, float w, float h) {
                 return AnyMsg::of(std::to_string(int(x + y + w + h)));
               })),
       1, 2, 3, 4}};
  EXPECT_EQ(idle_at(t0 + 2s).kind, Flow::Kind::Wait);
  EXPECT_EQ(messages().back(), "10");
  EXPECT_EQ(messages().size(), 3u);
}

TEST_F(RuntimeTest, OneFingerActsAsTheLeftButton) {
  runtime.resumed(loop);
  // Only one tracked finger drives the cursor and the left button. Others are ignored until the
  // tracked one ends.
  auto touch = [&](std::uint64_t finger, eventloop::TouchPhase phase, double x, double y) {
    runtime.window_event(loop, 1, ev::Touch{finger, phase, x, y});
  };
  using F = eventloop::TouchPhase;
  touch(7, F::Motion, 5, 5); // no finger tracked: only a start counts
  EXPECT_FALSE(runtime.touch_finger);
  touch(7, F::Started, 10, 20);
  EXPECT_EQ(runtime.touch_finger, 7u);
  EXPECT_EQ(runtime.state->cursor_x, 10);
  EXPECT_TRUE(runtime.state->left_button);
  touch(8, F::Started, 90, 90); // a second finger has no effect
  touch(8, F::Motion, 95, 95);
  EXPECT_EQ(runtime.state->cursor_x, 10);
  touch(7, F::Motion, 30, 40);
  EXPECT_EQ(runtime.state->cursor_y, 40);
  touch(7, F::Cancelled, 31, 41);
  EXPECT_FALSE(runtime.touch_finger);
  EXPECT_EQ(runtime.state->cursor_x, 31); // released where the touch was cancelled
  EXPECT_FALSE(runtime.state->left_button);
  touch(8, F::Motion, 50, 50); // the other finger needs a new start
  EXPECT_FALSE(runtime.touch_finger);
  touch(8, F::Started, 60, 60);
  EXPECT_EQ(runtime.touch_finger, 8u);
  EXPECT_TRUE(runtime.state->left_button);
  runtime.suspended(loop);
  EXPECT_FALSE(runtime.touch_finger);
}

// An application that says which messages change nothing: "quieto" is one.
struct QuietApp : TestApp {
  static bool changes_nothing(const Model&, const Msg& m) { return m == "quieto"; }
};

// A message that changes nothing reaches no update and asks for no frame: the last frame
// stays as it is, and a clock ticking over a paused model costs nothing.
TEST_F(RuntimeTest, MessagesThatChangeNothingAskForNoFrame) {
  using RQ = PairedRuntime<QuietApp>;
  // A queue built with a null waker. These tests drain nothing from another thread, so nothing has
  // to wake the loop.
  RQ quiet{std::make_shared<RQ::MessageQueue>(nullptr)};
  quiet.resumed(loop);
  // The first drawn frame fills the render cache. The check below shows that a quiet message keeps
  // it.
  quiet.window_event(loop, 1, ev::RedrawRequested{});
  ASSERT_TRUE(quiet.state->render_cache);
  loop.redraws.clear();
  // Only "uno" reaches update, and it asks for exactly one frame. The three "quieto" messages ask
  // for none.
  for (const char* m : {"quieto", "uno", "quieto", "quieto"})
    quiet.dispatch_model(loop, m);
  EXPECT_EQ(quiet.model->messages, std::vector<std::string>{"uno"});
  EXPECT_EQ(loop.redraws[1], 1);
  quiet.window_event(loop, 1, ev::RedrawRequested{});
  loop.redraws.clear();
  quiet.dispatch_model(loop, "quieto");
  EXPECT_EQ(loop.total_redraws(), 0);
  EXPECT_TRUE(quiet.state->render_cache);
}

static_assert(AppWithResize<ResizeApp>);
static_assert(!AppWithResize<TestApp>);

TEST_F(RuntimeTest, TheMainWindowsSizeReachesTheModelAsAMessage) {
  using RR = PairedRuntime<ResizeApp>;
  RR rt{std::make_shared<RR::MessageQueue>(nullptr)};
  FakeLoop loop;
  rt.resumed(loop);
  // Bring-up sends the fake loop's starting size as the first message.
  EXPECT_EQ(rt.model->messages, std::vector<std::string>{"size:1120x720"});

  loop.redraws.clear();
  loop.size = {800, 500};
  rt.window_event(loop, 1, ev::Resized{800, 500, false});
  EXPECT_EQ(rt.model->messages, (std::vector<std::string>{"size:1120x720", "size:800x500"}));
  EXPECT_GE(loop.redraws[1], 1);

  // A preserved model hears of the new window's size at the next bring-up.
  rt.suspended(loop);
  loop.size = {1000, 640};
  rt.resumed(loop);
  EXPECT_EQ(rt.model->messages.back(), "size:1000x640");
  // After suspension, bring-up adds a single size message and does not run init again.
  EXPECT_EQ(rt.model->messages.size(), 3u);
}

TEST_F(RuntimeTest, WithoutTheResizeHookAResizeBringsNoMessage) {
  runtime.resumed(loop);
  runtime.window_event(loop, 1, ev::Resized{800, 500, false});
  EXPECT_TRUE(messages().empty());
  // Bring-up and the resize each ask for a frame, so there are at least two requests.
  EXPECT_GE(loop.redraws[1], 2);
}

TEST_F(RuntimeTest, IdleWithNothingPendingWaitsWithoutLimit) {
  runtime.resumed(loop);
  // With no repeat, click or long press pending, the loop sleeps until an event arrives.
  EXPECT_EQ(idle_at(loop.current_time).kind, Flow::Kind::Wait);
}

} // namespace
} // namespace tavok_ui
