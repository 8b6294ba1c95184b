// The real loop on SDL's offscreen driver, asleep, woken from other threads: a message sent
// through the handle, an event pushed into SDL's queue, a termination signal. Each round waits
// for the loop to fall asleep, wakes it once and waits, bounded, for the loop to answer; a
// wake-up the loop sleeps through fails the round instead of hanging the test. The child runs
// on one processor and the waking thread at the idle priority, so the woken loop runs at once,
// before the waking thread has finished what it does after its wake-up.
#include <tavok_ui/run.h>

#include "child_home.h"
#include "fake.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace tavok_ui {
namespace {

using namespace std::chrono_literals;

enum class Waking { Message, SdlEvent, Signal };

constexpr int kRounds = 400;

// Rounds the loop has answered, counted on the loop's thread.
struct Answers {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void add() {
    {
      std::lock_guard lock(mutex);
      ++count;
    }
    changed.notify_all();
  }
  bool reach(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, [&] { return count >= n; });
  }
};

struct StressApp : fakes::TestApp {
  static inline Waking waking = Waking::Message;
  static inline Answers* answers = nullptr;

  static Model init(const Handle<Msg>& h) {
    std::thread([h] {
      sched_param idle{};
      (void)pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
      for (int round = 1; round <= kRounds; ++round) {
        // Long enough for the loop to finish its turn and fall asleep.
        std::this_thread::sleep_for(300us);
        if (waking == Waking::Message) {
          h.dispatch("ronda");
        } else {
          SDL_Event e{};
          e.type = SDL_DROPFILE;
          e.drop.file = SDL_strdup("/ronda");
          SDL_PushEvent(&e);
        }
        if (!answers->reach(round)) {
          std::fprintf(stderr, "round %d was never answered\n", round);
          std::fflush(stderr);
          _exit(2);
        }
        alarm(60);
      }
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }).detach();
    return {};
  }
  static Model update(Model m, Msg, const Handle<Msg>&) {
    answers->add();
    return m;
  }
};

// Sends itself a termination signal once the loop sleeps; the loop closes its window.
struct SignalledApp : fakes::TestApp {
  static Model init(const Handle<Msg>&) {
    std::thread([] {
      std::this_thread::sleep_for(500ms);
      kill(getpid(), SIGTERM);
    }).detach();
    return {};
  }
};

void on_one_processor() {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(sched_getcpu(), 0), &one);
  (void)sched_setaffinity(0, sizeof one, &one);
}

int wake_rounds(const fakes::ChildHome& home, Waking waking) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("HOME", home.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  on_one_processor();
  // A miss the rounds do not catch (the closing event) ends the child by this alarm. Each
  // answered round re-arms it, so it bounds a stall, not the whole run: on a loaded processor
  // the idle-priority waking thread makes slow progress.
  alarm(60);
  if (waking == Waking::Signal) {
    run<SignalledApp>();
    return 0;
  }
  Answers answers;
  StressApp::answers = &answers;
  StressApp::waking = waking;
  run<StressApp>();
  return answers.count == kRounds ? 0 : 3;
}

struct WakeupTest : ::testing::Test {
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  fakes::ChildHome home{"tavok-ui-wakeup"};
};

TEST_F(WakeupTest, TheSleepingLoopWakesForEveryWakeUp) {
  const struct {
    const char* name;
    Waking waking;
  } cases[] = {{"a message through the handle", Waking::Message},
               {"an event pushed into SDL's queue", Waking::SdlEvent},
               {"a termination signal", Waking::Signal}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(std::exit(wake_rounds(home, c.waking)), ::testing::ExitedWithCode(0), "");
  }
}

} // namespace
} // namespace tavok_ui
