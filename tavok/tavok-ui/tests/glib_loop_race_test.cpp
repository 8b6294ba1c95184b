// GLib's main loop calls our code on its thread: the accessibility bridge's publish, and ATK's
// callbacks through GObject. The thread sanitizer's suppressions must leave a race in such a
// callback reported, so a child process runs a deliberately racy one under the options of the
// sanitized run and must fail with the race's report.
#include <glib.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace tavok_ui {
namespace {

struct Shared {
  GMainLoop* loop = nullptr;
  int value = 0; // written by both threads with no synchronisation: the race
};

// Dispatched by g_main_loop_run on the loop's thread, as the bridge's publish is.
gboolean racy_write(gpointer data) {
  auto* shared = static_cast<Shared*>(data);
  shared->value = 2;
  g_main_loop_quit(shared->loop);
  return G_SOURCE_REMOVE;
}

// A thread of ours runs a GLib loop, as the bridge does; another thread queues it a callback
// through g_main_context_invoke and then writes what the callback writes. A context of its
// own, never this thread's, so the invoke always queues the callback for the loop's thread.
[[maybe_unused]] void race_under_main_loop() {
  GMainContext* context = g_main_context_new();
  Shared shared{.loop = g_main_loop_new(context, FALSE)};
  std::thread loop([&shared] { g_main_loop_run(shared.loop); });
  g_main_context_invoke(context, racy_write, &shared);
  shared.value = 1;
  loop.join();
  g_main_loop_unref(shared.loop);
  g_main_context_unref(context);
}

TEST(GlibLoopRace, RacyCallbackIsReported) {
#ifndef __SANITIZE_THREAD__
  GTEST_SKIP() << "only a thread sanitizer build reports races";
#else
  // The child inherits the sanitized run's options, its suppressions file with them; run by
  // hand without one, the project's file is named, so the check is always against it.
  std::string options = std::getenv("TSAN_OPTIONS") ? std::getenv("TSAN_OPTIONS") : "";
  if (options.find("suppressions=") == std::string::npos) {
    options += std::string(options.empty() ? "" : ":") + "suppressions=" TAVOK_UI_TSAN_SUPPRESSIONS;
    setenv("TSAN_OPTIONS", options.c_str(), 1);
  }
  // A fresh process for the child: the sanitizer reads its options only at start.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        race_under_main_loop();
        std::exit(0);
      },
      [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
      "ThreadSanitizer: data race.*racy_write");
#endif
}

} // namespace
} // namespace tavok_ui
