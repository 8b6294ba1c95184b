// `run` on the real windowing layer (SDL's offscreen driver) and the process's exit codes.
// A process creates its event loop once, so every case runs in a child process.
#include <tavok_ui/run.h>

#include "capture.h"
#include "child_home.h"
#include "eventloop/sdl.h"
#include "fake.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavok_ui {
namespace {

using namespace std::chrono_literals;

// Notices go to standard output; the death-test checks read standard error.
void output_to_stderr() {
  std::fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
}

// No display needed, and the configuration is read from an empty folder of the test's own.
void isolated_env(const fakes::ChildHome& home) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr)
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!home.path().empty()) {
    setenv("HOME", home.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
  }
}

// Starts a job and a periodic tick; the job's message asks the window to close.
struct SmokeApp : fakes::TestApp {
  using Msg = std::string;
  static inline bool saw_job = false;
  static inline int ticks = 0;
  static Model init(const Handle<Msg>& h) {
    h.spawn([] { return std::string("job"); });
    h.spawn_periodic(1ms, [] { return std::string("tick"); });
    return {};
  }
  static Model update(Model m, Msg msg, const Handle<Msg>&) {
    if (msg == "tick")
      ++ticks;
    if (msg == "job" && !saw_job) {
      saw_job = true;
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
    }
    return m;
  }
};

// A worker job that fails.
struct FatalApp : fakes::TestApp {
  using Msg = std::string;
  static Model init(const Handle<Msg>& h) {
    h.spawn([]() -> std::string { throw std::runtime_error("el worker se cayó"); });
    return {};
  }
};

// Keys pushed into SDL's queue reach on_key with their text from the key itself; the platform
// input method is off.
struct KeysApp : fakes::TestApp {
  static inline bool text_input = true;
  static Model init(const Handle<Msg>& h) {
    text_input = SDL_IsTextInputActive() == SDL_TRUE;
    h.spawn([] {
      auto key = [](Uint32 kind, SDL_Scancode sc, Uint16 mod) {
        SDL_Event e{};
        e.type = kind;
        e.key.state = kind == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
      };
      key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_LSHIFT);
      key(SDL_KEYUP, SDL_SCANCODE_A, KMOD_LSHIFT);
      key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE);
      key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL);
      SDL_Event end{};
      end.type = SDL_QUIT;
      SDL_PushEvent(&end);
      return std::string("listo");
    });
    return {};
  }
};

int keys_received() {
  using tavok_entrada::KeyState;
  using tavok_entrada::NamedKey;
  run<KeysApp>();
  const auto& t = fakes::TestApp::keys;
  if (KeysApp::text_input)
    return 2;
  if (t.size() != 4)
    return 3;
  const bool ok = t[0].key == tavok_entrada::Key{std::string("A")} && t[0].text == "A" &&
                  t[0].modifiers.shift && t[0].state == KeyState::Pressed &&
                  t[1].state == KeyState::Released &&
                  tavok_entrada::is_named(t[2].key, NamedKey::Enter) && t[2].text == "\r" &&
                  !t[2].modifiers.shift && t[3].key == tavok_entrada::Key{std::string("c")} &&
                  !t[3].text && t[3].modifiers.ctrl;
  return ok ? 0 : 4;
}

// A held key on the real loop: the loop sleeps until the repeat deadline, then the runtime's
// own repeats arrive; the second one closes the window.
struct RepeatingApp : fakes::TestApp {
  static inline int repeats = 0;
  static Model init(const Handle<Msg>& h) {
    h.spawn([] {
      SDL_Event e{};
      e.type = SDL_KEYDOWN;
      e.key.state = SDL_PRESSED;
      e.key.keysym.scancode = SDL_SCANCODE_LEFT;
      SDL_PushEvent(&e);
      return std::string("pulsada");
    });
    return {};
  }
  static std::optional<Msg> on_key(const Model&, const tavok_entrada::KeyEvent& k) {
    if (k.repeat && ++repeats == 2) {
      SDL_Event end{};
      end.type = SDL_QUIT;
      SDL_PushEvent(&end);
    }
    return std::nullopt;
  }
};

// Hears of the window's size: the first size makes it resize its own window, the new size
// closes it.
struct ResizingApp : fakes::ResizeApp {
  static inline std::vector<std::string> sizes;
  static Model update(Model m, Msg msg, const Handle<Msg>&) {
    if (!msg.starts_with("size:"))
      return m;
    sizes.push_back(msg);
    if (sizes.size() == 1) {
      // A fresh process's first window.
      if (SDL_Window* w = SDL_GetWindowFromID(1))
        SDL_SetWindowSize(w, 900, 560);
    } else if (msg == "size:900x560") {
      SDL_Event end{};
      end.type = SDL_QUIT;
      SDL_PushEvent(&end);
    }
    return m;
  }
};

struct RunTest : ::testing::Test {
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  fakes::ChildHome home{"tavok-ui-run"};
};

// The toolkit leaves its host's allocator as it found it: preparing `run` advises no memory
// for huge pages (a heap kept in huge pages never gives back what the program frees).
TEST(RunPreparation, LeavesTheAllocatorAlone) {
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
    GTEST_SKIP() << "no transparent huge pages on this system";
  detail::prepare_run();
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  while (std::getline(smaps, line))
    if (line.rfind("VmFlags:", 0) == 0) {
      EXPECT_EQ(line.find(" hg"), std::string::npos) << line;
    }
}

// The labels of the timing marks among the notices, in the order they were written.
std::vector<std::string> timing_labels(const std::string& notices) {
  std::ifstream in(notices);
  std::vector<std::string> labels;
  const std::string mark = "[tavok-timing] ";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(mark))
      labels.push_back(line.substr(mark.size(), line.find(" epoch_ms=") - mark.size()));
  }
  return labels;
}

TEST_F(RunTest, OpensTheWindowPresentsAndEndsNormally) {
  ASSERT_FALSE(home.path().empty());
  const std::string notices = home.path() + "/notices";
  EXPECT_EXIT(
      {
        isolated_env(home);
        std::fflush(stdout);
        dup2(open(notices.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        setenv("TAVOK_TIMING", "1", 1);
        run<SmokeApp>();
        std::exit(SmokeApp::saw_job ? 0 : 7);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(timing_labels(notices),
            (std::vector<std::string>{"run:entrada", "resumed:entrada", "resumed:antes-de-Hal",
                                      "resumed:Hal-listo", "resumed:renderer-listo",
                                      "primer-present"}));
}

TEST_F(RunTest, KeysFromTheWindowingLayer) {
  EXPECT_EXIT(
      {
        isolated_env(home);
        setenv("XKB_DEFAULT_LAYOUT", "us", 1);
        std::exit(keys_received());
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RunTest, HeldKeyRepeatsOnTheRealLoop) {
  EXPECT_EXIT(
      {
        isolated_env(home);
        run<RepeatingApp>();
        std::exit(RepeatingApp::repeats == 2 ? 0 : 5);
      },
      ::testing::ExitedWithCode(0), "");
}

// On a real X server: the model hears of the window's size once it is up, and again when the
// window is resized.
TEST_F(RunTest, TheWindowsSizeReachesTheModelAfterInitAndOnResize) {
  const char* screen = std::getenv("VELMORIN_TEST_X_DISPLAY");
  if (screen == nullptr)
    GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is not set";
  EXPECT_EXIT(
      {
        isolated_env(home);
        setenv("DISPLAY", screen, 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        alarm(60);
        run<ResizingApp>();
        const auto& s = ResizingApp::sizes;
        std::exit(!s.empty() && s.front() == "size:1120x720" && s.back() == "size:900x560" ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

// An X display number that no server answers on.
std::string dead_display() {
  for (int n = 4242;; ++n) {
    const std::string x = "/tmp/.X11-unix/X" + std::to_string(n);
    if (!std::filesystem::exists(x) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock"))
      return ":" + std::to_string(n);
  }
}

// As a user starts the program: no driver named, so SDL picks one itself.
TEST_F(RunTest, NoDisplayExitsWithThree) {
  const std::string dead = dead_display();
  const struct {
    const char* name;
    const char* display;
  } cases[] = {{"no DISPLAY", nullptr}, {"a DISPLAY no server answers", dead.c_str()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          isolated_env(home);
          output_to_stderr();
          unsetenv("SDL_VIDEODRIVER");
          unsetenv("WAYLAND_DISPLAY");
          if (c.display)
            setenv("DISPLAY", c.display, 1);
          else
            unsetenv("DISPLAY");
          // A program that runs unseen instead of leaving ends here, failing the check.
          alarm(60);
          run<fakes::TestApp>();
          std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "tavok-ui · no pude crear el event loop \\(.+\\): no hay compositor/display accesible\\. "
        "Salgo sin panichear\\.");
  }
}

// A driver that shows nothing runs when it is asked for by name, as the tests ask for it.
TEST_F(RunTest, AnInvisibleDriverRunsOnlyWhenNamed) {
  EXPECT_EXIT(
      {
        isolated_env(home);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
        auto loop = eventloop::SdlLoop::create();
        std::exit(loop && std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen" ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RunTest, SecondEventLoopExitsWithThree) {
  EXPECT_EXIT(
      {
        isolated_env(home);
        output_to_stderr();
        auto first = eventloop::SdlLoop::create();
        if (!first)
          std::exit(9);
        run<fakes::TestApp>();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "no pude crear el event loop \\(el event loop ya se creó");
}

TEST_F(RunTest, FailingWorkerEndsTheProcessWith101) {
  EXPECT_EXIT(
      {
        isolated_env(home);
        run<FatalApp>();
        std::exit(0);
      },
      ::testing::ExitedWithCode(101), "panicked at .*\n.*el worker se cayó");
}

TEST_F(RunTest, FatalErrorsAfterTheHookExitWith101) {
  EXPECT_EXIT(
      {
        install_fatal_hook();
        fatal("model");
      },
      ::testing::ExitedWithCode(101), "thread '.*' panicked at .*run_test.cpp:[0-9]+:\nmodel");
  EXPECT_EXIT(
      {
        install_fatal_hook();
        std::abort();
      },
      ::testing::ExitedWithCode(101), "");
  // A runtime whose handle is not the loop's proxy refuses to bring its window up.
  EXPECT_EXIT(
      {
        install_fatal_hook();
        using R = PairedRuntime<fakes::TestApp>;
        auto queue = std::make_shared<R::MessageQueue>(nullptr);
        R runtime(queue, Handle<std::string>::detached());
        fakes::FakeLoop loop;
        runtime.resumed(loop);
        std::exit(0);
      },
      ::testing::ExitedWithCode(101),
      "internal error: entered unreachable code: resumed sin event loop real");
}

// init is timed once, against the update threshold.
struct SlowApp : fakes::TestApp {
  static Model init(const Handle<Msg>&) {
    std::this_thread::sleep_for(5ms);
    return {};
  }
};

int init_notices(const char* threshold) {
  setenv("TAVOK_UI_SLOW_MS", threshold, 1);
  fakes::OutputCapture output;
  using R = PairedRuntime<SlowApp>;
  R runtime(std::make_shared<R::MessageQueue>(nullptr));
  fakes::FakeLoop loop;
  runtime.resumed(loop);
  runtime.suspended(loop);
  runtime.resumed(loop);
  const std::string text = output.text();
  int n = 0;
  for (auto p = text.find("tavok: init tardó"); p != std::string::npos;
       p = text.find("tavok: init tardó", p + 1))
    ++n;
  return n;
}

TEST_F(RunTest, SlowInitWarnsOnceAndNeverWithTheWatchOff) {
  EXPECT_EXIT(std::exit(init_notices("1")), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(std::exit(init_notices("0")), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(std::exit(init_notices("-1")), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tavok_ui
