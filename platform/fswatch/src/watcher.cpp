#include "platform/fswatch/fswatch.h"

#include "translate.h"

#include <platform/log/log.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform::fswatch {

namespace {

// How long the old half of a rename waits for its new half before it counts as a move
// out of the folder. The kernel queues both halves together, so this only matters when
// a read splits them.
constexpr int kRenamePairMs = 20;

constexpr std::uint32_t kMask = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM |
                                IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

Error system_error(std::string what) {
  const int code = errno;
  return Error{std::move(what) + ": " + std::strerror(code), code};
}

} // namespace

struct Watcher::State {
  std::filesystem::path folder;
  Handler handler;
  int inotify_fd = -1;
  int wake_fd = -1;
  std::thread thread;

  ~State() {
    if (inotify_fd >= 0)
      ::close(inotify_fd);
    if (wake_fd >= 0)
      ::close(wake_fd);
  }

  void report_handler_failure(const char* what) const {
    log::warn("platform_fswatch", "fswatch: handler failed",
              {{"folder", folder.string()}, {"error", what}});
  }

  void deliver(std::vector<detail::Notification>& batch) {
    for (auto& n : batch) {
      // A handler that throws loses only its own notification.
      try {
        handler(std::move(n));
      } catch (const std::exception& e) {
        report_handler_failure(e.what());
      } catch (...) {
        report_handler_failure("unknown exception");
      }
    }
    batch.clear();
  }

  void run() {
    pthread_setname_np(pthread_self(), "fswatch");
    detail::Translator translator(folder);
    std::vector<detail::Notification> batch;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      const int timeout = translator.has_pending_rename() ? kRenamePairMs : -1;
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR)
          continue;
        batch.push_back(std::unexpected(system_error("waiting for file events failed")));
        deliver(batch);
        return;
      }
      if (fds[1].revents != 0)
        return; // stop requested
      if (ready == 0) {
        translator.flush(batch);
        deliver(batch);
        continue;
      }
      const ssize_t n = ::read(inotify_fd, buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN)
          continue;
        batch.push_back(std::unexpected(system_error("reading file events failed")));
        deliver(batch);
        return;
      }
      for (ssize_t offset = 0; offset < n;) {
        const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
        detail::RawEvent event{raw->mask, raw->cookie, {}};
        if (raw->len > 0)
          event.name = std::string(raw->name, ::strnlen(raw->name, raw->len));
        translator.feed(event, batch);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
      }
      deliver(batch);
    }
  }
};

std::expected<Watcher, Error> Watcher::start(const std::filesystem::path& folder, Handler handler) {
  auto state = std::make_shared<State>();
  state->folder = folder;
  state->handler = std::move(handler);
  state->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state->inotify_fd < 0)
    return std::unexpected(system_error("cannot start the file notifier"));
  if (::inotify_add_watch(state->inotify_fd, folder.c_str(), kMask) < 0) {
    return std::unexpected(system_error("cannot watch " + folder.string()));
  }
  state->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state->wake_fd < 0)
    return std::unexpected(system_error("cannot start the file notifier"));
  try {
    // The thread shares the state so that dropping the watcher from its own handler
    // leaves the state alive until the thread is done with it.
    state->thread = std::thread([keep = state] { keep->run(); });
  } catch (const std::system_error& e) {
    return std::unexpected(
        Error{std::string("cannot start the file notifier thread: ") + e.what(), e.code().value()});
  }
  return Watcher(std::move(state));
}

Watcher::Watcher(std::shared_ptr<State> state) : m_state(std::move(state)) {}

Watcher::Watcher(Watcher&&) noexcept = default;

Watcher& Watcher::operator=(Watcher&& other) noexcept {
  if (this != &other) {
    stop();
    m_state = std::move(other.m_state);
  }
  return *this;
}

Watcher::~Watcher() {
  stop();
}

void Watcher::stop() {
  if (!m_state)
    return;
  const std::uint64_t one = 1;
  // An eventfd write only fails when the counter would overflow, which one write cannot do.
  [[maybe_unused]] const ssize_t written = ::write(m_state->wake_fd, &one, sizeof one);
  if (m_state->thread.get_id() == std::this_thread::get_id()) {
    m_state->thread.detach(); // dropped from its own handler: the thread ends on return
  } else if (m_state->thread.joinable()) {
    m_state->thread.join();
  }
  m_state.reset();
}

const std::filesystem::path& Watcher::folder() const {
  return m_state->folder;
}

} // namespace platform::fswatch
