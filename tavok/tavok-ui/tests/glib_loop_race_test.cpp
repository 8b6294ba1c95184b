// GLib's main loop calls our code on its thread: the accessibility bridge's publish, and ATK's
// callbacks through GObject. The thread sanitizer's suppressions must leave a race in such a
// callback reported, so a child process runs a deliberately racy one under the options of the
// sanitized run and must fail with the race's report.
#include <glib-unix.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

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
gboolean racy_write(gint, GIOCondition, gpointer data) {
  auto* shared = static_cast<Shared*>(data);
  shared->value = 2;
  g_main_loop_quit(shared->loop);
  return G_SOURCE_REMOVE;
}

// The bridge's shape: a thread of ours runs a GLib loop that watches an eventfd; another
// thread writes to it and then writes what the callback writes. The loop and its source are
// made before the thread starts and freed after it ends, so only the value races.
[[maybe_unused]] void race_under_main_loop() {
  GMainContext* context = g_main_context_new();
  Shared shared{.loop = g_main_loop_new(context, FALSE)};
  const int wake = eventfd(0, EFD_CLOEXEC);
  GSource* source = g_unix_fd_source_new(wake, G_IO_IN);
  g_source_set_callback(source, G_SOURCE_FUNC(racy_write), &shared, nullptr);
  g_source_attach(source, context);
  std::thread loop([&shared] { g_main_loop_run(shared.loop); });
  eventfd_write(wake, 1);
  shared.value = 1;
  loop.join();
  g_source_destroy(source);
  g_source_unref(source);
  close(wake);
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
