/*
 * Tests ConfigWatcher::spawn. A burst of writes gives one debounced reload on a named thread, and
 * only config.json and context.json, including renames onto them, trigger it. Separate watchers
 * each get their own callbacks, and dropping a watcher never blocks on a running callback. The
 * tests also cover drift-clock callbacks driven by DebounceHooks, a warning when the folder
 * disappears, and spawn failures. Calls gathers callback results under a mutex so the test thread
 * can wait on them.
 */
#include "nurel_config/loading.h"
#include "nurel_config/watcher.h"

#include "temp_dir.h"

#include <platform/log/log.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace nurel_config {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

// Records callbacks on the debounce thread for the test thread.
struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<NurelConfig> records;
  std::vector<std::string> thread_names;

  ConfigCallback callback() {
    // Records the calling thread's name beside each config, so a test can check which thread ran
    // the callback.
    return [this](NurelConfig c) {
      char name[32] = {};
      ::pthread_getname_np(::pthread_self(), name, sizeof name);
      std::lock_guard lock(mutex);
      records.push_back(std::move(c));
      thread_names.emplace_back(name);
      changed.notify_all();
    };
  }
  // The predicate form copes with spurious wakeups and with a count already reached; it returns
  // false on timeout.
  bool wait_for_count(std::size_t n, std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit, [&] { return records.size() >= n; });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return records.size();
  }
  // Call only after a successful wait, since back() needs at least one record.
  NurelConfig last() {
    std::lock_guard lock(mutex);
    return records.back();
  }
};

// Waits past the debounce period so a burst that should have called back has done so.
void settle() {
  std::this_thread::sleep_for(600ms);
}

class Watching : public ::testing::Test {
protected:
  TempDir dir;
  ConfigLocation where = ConfigLocation::at(dir / "nurel"); // created by the watcher
  std::filesystem::path file(const char* name) const { return dir / "nurel" / name; }
  // theme_drift false keeps the drift clock from calling back, so callback counts come only from
  // file changes.
  void SetUp() override { TempDir::write_file(file("config.json"), R"({"theme_drift": false})"); }
};

TEST_F(Watching, ABurstOfChangesGivesOneReloadOnTheNamedThread) {
  Calls calls;
  auto watcher = ConfigWatcher::spawn(calls.callback(), where);
  ASSERT_TRUE(watcher) << watcher.error().to_string();
  settle();
  EXPECT_EQ(calls.count(), 0u) << "no callback at start";
  // Five writes 10 ms apart fall within one debounce period and give a single reload of the last
  // content, "l4".
  for (int i = 0; i < 5; ++i) {
    TempDir::write_file(file("config.json"),
                        R"({"theme_drift": false, "lang": "l)" + std::to_string(i) + "\"}");
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_TRUE(calls.wait_for_count(1));
  settle();
  EXPECT_EQ(calls.count(), 1u);
  EXPECT_EQ(calls.last().lang, "l4");
  // The expected name is 15 characters, the most a Linux thread name holds.
  EXPECT_EQ(calls.thread_names.at(0), "nurel-config-de");
}

TEST_F(Watching, OnlyTheUserAndContextFilesCount) {
  Calls calls;
  auto watcher = ConfigWatcher::spawn(calls.callback(), where);
  ASSERT_TRUE(watcher);
  // Writes to the credentials file, an unrelated file or a temporary name trigger nothing.
  TempDir::write_file(file("credenciales.json"), R"({"ai": {"llm": {"api_key": "k"}}})");
  TempDir::write_file(file("otro.json"), "{}");
  TempDir::write_file(file("config.json.tmp"), "{}");
  settle();
  EXPECT_EQ(calls.count(), 0u);

  TempDir::write_file(file("context.json"), R"({"accent": "tolvin"})");
  ASSERT_TRUE(calls.wait_for_count(1));
  EXPECT_EQ(calls.last().accent, "tolvin");
  // The reload still merges the credentials written earlier.
  EXPECT_EQ(calls.last().ai.llm.api_key, "k");

  // Removing the context file also counts; the accent falls back to its default.
  std::filesystem::remove(file("context.json"));
  ASSERT_TRUE(calls.wait_for_count(2));
  EXPECT_EQ(calls.last().accent, "gradient");
}

TEST_F(Watching, ARenameOverTheFileCounts) {
  Calls calls;
  auto watcher = ConfigWatcher::spawn(calls.callback(), where);
  ASSERT_TRUE(watcher);
  TempDir::write_file(file("staging"), R"({"theme_drift": false, "lang": "qu-PE"})");
  settle();
  EXPECT_EQ(calls.count(), 0u);
  std::filesystem::rename(file("staging"), file("config.json"));
  ASSERT_TRUE(calls.wait_for_count(1));
  EXPECT_EQ(calls.last().lang, "qu-PE");

  // A save replaces the file the same way: one reload.
  NurelConfig saved = calls.last();
  saved.accent = "drimel";
  // save_to replaces the file by a rename, which yields exactly one reload.
  ASSERT_TRUE(saved.save_to(Layer::User, where));
  ASSERT_TRUE(calls.wait_for_count(2));
  settle();
  EXPECT_EQ(calls.count(), 2u);
  EXPECT_EQ(calls.last().accent, "drimel");
}

TEST_F(Watching, TwoWatchersEachCallTheirOwnCallback) {
  Calls first, second;
  auto a = ConfigWatcher::spawn(first.callback(), where);
  auto b = ConfigWatcher::spawn(second.callback(), where);
  ASSERT_TRUE(a && b);
  TempDir::write_file(file("config.json"), R"({"theme_drift": false, "lang": "en-US"})");
  ASSERT_TRUE(first.wait_for_count(1));
  ASSERT_TRUE(second.wait_for_count(1));
  EXPECT_EQ(first.last().lang, "en-US");
  EXPECT_EQ(second.last().lang, "en-US");
}

TEST_F(Watching, DroppingNeverWaitsForARunningCallbackAndTheThreadEnds) {
  std::promise<void> entered;
  std::promise<void> release_promise;
  std::shared_future<void> release = release_promise.get_future().share();
  // The callback's captures die with the thread; this tells the test when that happens.
  struct Sentinel {
    std::promise<void> gone;
    ~Sentinel() { gone.set_value(); }
  };
  auto sentinel = std::make_shared<Sentinel>();
  auto gone = sentinel->gone.get_future();
  bool entered_once = false;
  auto watcher = ConfigWatcher::spawn(
      [&entered, &entered_once, release, sentinel](NurelConfig) {
        if (!entered_once) {
          entered_once = true;
          entered.set_value();
        }
        release.wait();
      },
      where);
  // Now only the callback's capture holds the Sentinel, so gone becomes ready exactly when those
  // captures are destroyed.
  sentinel.reset();
  ASSERT_TRUE(watcher);
  TempDir::write_file(file("config.json"), R"({"theme_drift": false, "lang": "x"})");
  ASSERT_EQ(entered.get_future().wait_for(3s), std::future_status::ready);

  const auto before = std::chrono::steady_clock::now();
  { auto dropped = std::move(*watcher); }
  EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
  EXPECT_EQ(gone.wait_for(100ms), std::future_status::timeout) << "still inside the callback";
  release_promise.set_value();
  EXPECT_EQ(gone.wait_for(3s), std::future_status::ready);
}

TEST_F(Watching, DroppingAnIdleWatcherEndsItsThreadWithoutACallback) {
  struct Sentinel {
    std::promise<void> gone;
    ~Sentinel() { gone.set_value(); }
  };
  auto sentinel = std::make_shared<Sentinel>();
  auto gone = sentinel->gone.get_future();
  std::atomic<int> calls{0};
  {
    auto watcher = ConfigWatcher::spawn([sentinel, &calls](NurelConfig) { ++calls; }, where);
    sentinel.reset();
    ASSERT_TRUE(watcher);
    // The watcher is destroyed at the end of this scope, with no file changes made.
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(gone.wait_for(3s), std::future_status::ready);
  EXPECT_EQ(calls, 0);
}

TEST_F(Watching, DriftClockCallsBackWithoutFileChanges) {
  Calls calls;
  DebounceHooks hooks = DebounceHooks::live(where);
  auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
  // Each drift step returns a new counter value, with a 50 ms interval, so callbacks keep arriving
  // with no file change.
  hooks.drift_step = [counter](const NurelConfig&) {
    return std::optional<std::uint32_t>(counter->fetch_add(1));
  };
  hooks.interval = [](const NurelConfig&) { return std::chrono::nanoseconds(50ms); };
  // Without theme_drift false, drift is on.
  TempDir::write_file(file("config.json"), "{}"); // drift on
  auto watcher = ConfigWatcher::spawn(calls.callback(), where, hooks);
  ASSERT_TRUE(watcher);
  EXPECT_TRUE(calls.wait_for_count(3));
}

TEST_F(Watching, LosingTheFolderIsReportedAsAWarning) {
  platform::log::Recorder recorder;
  Calls calls;
  auto watcher = ConfigWatcher::spawn(calls.callback(), where);
  ASSERT_TRUE(watcher);
  // Deleting the watched folder should produce a log warning whose error field is not empty; the
  // recorder is polled for up to 3 s.
  std::filesystem::remove_all(dir / "nurel");
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  bool warned = false;
  while (!warned && std::chrono::steady_clock::now() < deadline) {
    for (const auto& e : recorder.events_of("nurel_config")) {
      warned = warned || (e.message == "nurel-config: watcher error" && !e.field("error").empty());
    }
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(warned);
}

TEST(WatcherStart, FailuresAreReported) {
  auto nowhere = ConfigWatcher::spawn([](NurelConfig) {}, ConfigLocation{});
  ASSERT_FALSE(nowhere);
  EXPECT_EQ(nowhere.error().kind, ConfigError::Kind::NoConfigDir);

  TempDir dir;
  dir.write("blocker", "a file where the folder should be");
  // A file in place of the parent folder makes creating the folder fail with Io.
  auto blocked =
      ConfigWatcher::spawn([](NurelConfig) {}, ConfigLocation::at(dir / "blocker/nurel"));
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error().kind, ConfigError::Kind::Io);

  auto [tx, rx] = ChangeChannel::create();
  // A bare file name has no parent folder to watch; the detail text is compared as it stands.
  auto no_parent = spawn_layer_watcher("config.json", tx, false);
  ASSERT_FALSE(no_parent);
  EXPECT_EQ(no_parent.error().detail, "config path sin parent");
  auto absent = spawn_layer_watcher(dir / "missing/config.json", tx, false);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error().detail, "directorio de capa de sistema ausente");
}

} // namespace
} // namespace nurel_config
