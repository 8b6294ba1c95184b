/*
 * Tests the folder watcher end to end against real temporary folders, and tests the rename-pairing
 * translator by feeding it raw records directly. Each live test starts a watcher whose handler
 * pushes every notification into an Inbox under a mutex. The test then changes the filesystem and
 * waits, up to three seconds, for a matching item. Waits search every item received so far, so
 * tests clear the inbox between phases to keep earlier items from satisfying later waits.
 */
#include "platform/fswatch/fswatch.h"

#include "../src/translate.h"

#include <gtest/gtest.h>

#include <platform/log/log.h>

#include <sys/inotify.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::fswatch {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempFolder {
public:
  // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, so pattern must be a
  // writable copy.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "fswatch-test-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr)
      throw std::runtime_error("mkdtemp failed");
    m_path = made;
  }
  // Removal takes an error code, so a failure leaves the folder behind instead of throwing from a
  // destructor.
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
  }
  [[nodiscard]] const fs::path& path() const { return m_path; }

private:
  fs::path m_path;
};

// Opening with trunc creates or empties the file and the write then changes it, so a new file
// yields both a Create and a Modify.
void write_file(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Collects what the watcher's thread reports.
class Inbox {
public:
  // The handler captures this, so the Inbox must outlive the watcher. Tests declare it before the
  // watcher so it is destroyed after the watcher stops.
  Handler handler() {
    return [this](std::expected<Event, Error> n) {
      std::lock_guard lock(m_mutex);
      m_items.push_back(std::move(n));
      m_changed.notify_all();
    };
  }

  // Waits until an item satisfies the predicate; gives it, or nullopt after the limit.
  template <class Pred>
  std::optional<std::expected<Event, Error>> wait_for(Pred pred,
                                                      std::chrono::milliseconds limit = 3s) {
    std::unique_lock lock(m_mutex);
    std::optional<std::expected<Event, Error>> found;
    // The predicate is rechecked over all stored items at each notify, so an item that arrived
    // before the wait began also counts. The match is copied out before the lock is released.
    m_changed.wait_for(lock, limit, [&] {
      for (const auto& item : m_items) {
        if (pred(item)) {
          found = item;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  // Matches any event listing the path, so either side of a rename matches.
  std::optional<Event> wait_event(EventKind kind, const fs::path& path) {
    auto item = wait_for([&](const std::expected<Event, Error>& n) {
      return n && n->kind == kind &&
             std::find(n->paths.begin(), n->paths.end(), path) != n->paths.end();
    });
    if (!item)
      return std::nullopt;
    return **item;
  }

  std::vector<std::expected<Event, Error>> items() {
    std::lock_guard lock(m_mutex);
    return m_items;
  }

  void clear() {
    std::lock_guard lock(m_mutex);
    m_items.clear();
  }

private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::expected<Event, Error>> m_items;
};

bool mentions(const std::vector<std::expected<Event, Error>>& items, const fs::path& path) {
  for (const auto& n : items) {
    if (n && std::find(n->paths.begin(), n->paths.end(), path) != n->paths.end())
      return true;
  }
  return false;
}

TEST(Watcher, CreationModificationAndRemoval) {
  TempFolder dir;
  Inbox inbox;
  auto watcher = Watcher::start(dir.path(), inbox.handler());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().message;
  EXPECT_EQ(watcher->folder(), dir.path());

  const fs::path file = dir.path() / "config.json";
  write_file(file, "{}");
  EXPECT_TRUE(inbox.wait_event(EventKind::Create, file));
  EXPECT_TRUE(inbox.wait_event(EventKind::Modify, file));

  // Without clearing, the Modify from the first write would satisfy the next wait.
  inbox.clear();
  write_file(file, "{\"lang\": \"en-US\"}");
  EXPECT_TRUE(inbox.wait_event(EventKind::Modify, file));

  fs::remove(file);
  EXPECT_TRUE(inbox.wait_event(EventKind::Remove, file));
}

TEST(Watcher, AThrowingHandlerIsReportedAndLosesOnlyItsNotification) {
  TempFolder dir;
  Inbox inbox;
  log::Recorder recorder;
  Handler collect = inbox.handler();
  // Throws for both notifications about bad; only those are lost.
  auto watcher = Watcher::start(dir.path(), [&](std::expected<Event, Error> n) {
    if (n && !n->paths.empty() && n->paths.front().filename() == "bad")
      throw std::runtime_error("handler broke");
    collect(std::move(n));
  });
  ASSERT_TRUE(watcher.has_value()) << watcher.error().message;
  write_file(dir.path() / "bad", "x");
  write_file(dir.path() / "good", "x");
  EXPECT_TRUE(inbox.wait_event(EventKind::Create, dir.path() / "good"));
  // The log entry is written on the watcher thread before the Create for good is delivered, so it
  // exists once that wait returns.
  const auto events = recorder.events_of("platform_fswatch");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].message, "fswatch: handler failed");
  EXPECT_EQ(events[0].field("error"), "handler broke");
  EXPECT_EQ(events[0].field("folder"), dir.path().string());
}

TEST(Watcher, Renames) {
  TempFolder dir;
  TempFolder elsewhere;
  Inbox inbox;
  auto watcher = Watcher::start(dir.path(), inbox.handler());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().message;

  // Inside the folder: one modification naming the old and the new path.
  const fs::path temp = dir.path() / ".config.json.tmp";
  const fs::path file = dir.path() / "config.json";
  write_file(temp, "{}");
  fs::rename(temp, file);
  // Both halves normally arrive in one read, so they pair into a single Modify listing the old
  // path, then the new.
  auto inside = inbox.wait_event(EventKind::Modify, file);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->paths, (std::vector<fs::path>{temp, file}));

  // In from another folder: a modification.
  const fs::path outside = elsewhere.path() / "context.json";
  const fs::path moved_in = dir.path() / "context.json";
  write_file(outside, "{}");
  fs::rename(outside, moved_in);
  auto in = inbox.wait_event(EventKind::Modify, moved_in);
  ASSERT_TRUE(in);
  EXPECT_EQ(in->paths, std::vector<fs::path>{moved_in});

  // Out to another folder: a removal.
  fs::rename(file, elsewhere.path() / "config.json");
  auto out = inbox.wait_event(EventKind::Remove, file);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->paths, std::vector<fs::path>{file});
}

TEST(Watcher, SubfoldersAreNotWatched) {
  TempFolder dir;
  const fs::path sub = dir.path() / "sub";
  fs::create_directory(sub);
  Inbox inbox;
  auto watcher = Watcher::start(dir.path(), inbox.handler());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().message;

  // The marker is written after the inner file, so once its Create is seen, any report about the
  // inner file would already be stored.
  write_file(sub / "inner.json", "{}");
  const fs::path marker = dir.path() / "marker";
  write_file(marker, "");
  ASSERT_TRUE(inbox.wait_event(EventKind::Create, marker));
  EXPECT_FALSE(mentions(inbox.items(), sub / "inner.json"));
}

TEST(Watcher, LosingTheFolderIsAnError) {
  // Held by pointer so the folder can be removed while the watcher runs; its path is copied first
  // because the reference dies with it.
  auto dir = std::make_unique<TempFolder>();
  Inbox inbox;
  auto watcher = Watcher::start(dir->path(), inbox.handler());
  ASSERT_TRUE(watcher.has_value()) << watcher.error().message;
  const fs::path folder = dir->path();
  dir.reset(); // removes the folder
  auto error = inbox.wait_for([](const auto& n) { return !n.has_value(); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->error().message.find(folder.string()), std::string::npos);
  EXPECT_NE(error->error().message.find("removed"), std::string::npos);
}

TEST(Watcher, CannotStartIsAFailure) {
  TempFolder dir;
  Inbox inbox;
  // A missing folder fails at the watch with ENOENT, and a plain file fails with ENOTDIR because
  // the mask includes IN_ONLYDIR. Neither start calls the handler.
  auto missing = Watcher::start(dir.path() / "absent", inbox.handler());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().code, ENOENT);
  EXPECT_NE(missing.error().message.find("absent"), std::string::npos);

  write_file(dir.path() / "file", "");
  auto not_a_folder = Watcher::start(dir.path() / "file", inbox.handler());
  ASSERT_FALSE(not_a_folder.has_value());
  EXPECT_EQ(not_a_folder.error().code, ENOTDIR);
  EXPECT_TRUE(inbox.items().empty());
}

TEST(Watcher, DroppingStopsTheThreadAndTheCalls) {
  TempFolder dir;
  Inbox inbox;
  {
    auto watcher = Watcher::start(dir.path(), inbox.handler());
    ASSERT_TRUE(watcher.has_value());
    // The moved-from watcher holds no state, so its destructor does nothing and only moved stops
    // the thread.
    Watcher moved = std::move(*watcher); // the moved-from watcher drops nothing
    write_file(dir.path() / "a", "");
    ASSERT_TRUE(inbox.wait_event(EventKind::Create, dir.path() / "a"));
  }
  inbox.clear();
  write_file(dir.path() / "b", "");
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(inbox.items().empty());
}

TEST(Watcher, DroppedFromItsOwnHandler) {
  TempFolder dir;
  std::mutex mutex;
  std::condition_variable done;
  // The handler checks and resets watcher under the same mutex used to place it, so a notification
  // before emplace finds it empty. The reset runs on the watcher's own thread, which makes stop
  // detach instead of join.
  std::optional<Watcher> watcher;
  bool dropped = false;
  auto started = Watcher::start(dir.path(), [&](std::expected<Event, Error>) {
    std::lock_guard lock(mutex);
    if (watcher) {
      watcher.reset();
      dropped = true;
      done.notify_all();
    }
  });
  ASSERT_TRUE(started.has_value());
  {
    std::lock_guard lock(mutex);
    watcher.emplace(std::move(*started));
  }
  write_file(dir.path() / "a", "");
  std::unique_lock lock(mutex);
  EXPECT_TRUE(done.wait_for(lock, 3s, [&] { return dropped; }));
}

// The pairing of rename halves, fed directly.
TEST(Translator, RenameHalvesAndFolderEvents) {
  using detail::RawEvent;
  const fs::path folder = "/cfg";
  detail::Translator t(folder);
  std::vector<detail::Notification> out;

  // Cookie 7 on both halves pairs them into one Modify; nothing is emitted until the second half
  // arrives.
  t.feed(RawEvent{IN_MOVED_FROM, 7, "a.tmp"}, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(t.has_pending_rename());
  t.feed(RawEvent{IN_MOVED_TO, 7, "a"}, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->kind, EventKind::Modify);
  EXPECT_EQ(out[0]->paths, (std::vector<fs::path>{"/cfg/a.tmp", "/cfg/a"}));

  // An unpaired old half is flushed as a removal before the next event.
  out.clear();
  // Cookie 9 does not match the held 8, so gone is flushed as a Remove before came becomes a
  // moved-in Modify. late stays held until the explicit flush.
  t.feed(RawEvent{IN_MOVED_FROM, 8, "gone"}, out);
  t.feed(RawEvent{IN_MOVED_TO, 9, "came"}, out);
  t.feed(RawEvent{IN_MOVED_FROM, 10, "late"}, out);
  t.flush(out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0]->kind, EventKind::Remove);
  EXPECT_EQ(out[0]->paths, std::vector<fs::path>{"/cfg/gone"});
  EXPECT_EQ(out[1]->kind, EventKind::Modify);
  EXPECT_EQ(out[1]->paths, std::vector<fs::path>{"/cfg/came"});
  EXPECT_EQ(out[2]->kind, EventKind::Remove);

  // Overflow is an error; the folder going away is one error, then silence.
  out.clear();
  // The overflow error leaves the translator live. DELETE_SELF reports the second error and sets
  // the lost flag, so IGNORED and the later CREATE produce nothing.
  t.feed(RawEvent{IN_Q_OVERFLOW, 0, ""}, out);
  t.feed(RawEvent{IN_DELETE_SELF, 0, ""}, out);
  t.feed(RawEvent{IN_IGNORED, 0, ""}, out);
  t.feed(RawEvent{IN_CREATE, 0, "x"}, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FALSE(out[0].has_value());
  EXPECT_FALSE(out[1].has_value());
  EXPECT_TRUE(t.watch_lost());
}

} // namespace
} // namespace platform::fswatch
