#include <tavok_hal/aviso.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <mutex>

#include <pthread.h>
#include <unistd.h>

namespace tavok_hal::aviso {
namespace {

std::atomic<bool> g_muted{false};
std::mutex g_output; // the standard-output lock of the notices

// Writes all of `bytes` to standard output; returns errno of a failure, or 0.
int write_all(std::string_view bytes) {
  // SIGPIPE is blocked for this thread during the write, and a pending one consumed after it,
  // so that a broken pipe surfaces as EPIPE even where the process has not ignored it.
  sigset_t pipe_set, previous;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &previous);
  int error = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR)
        continue;
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (error == EPIPE) {
    const timespec zero{0, 0};
    while (sigtimedwait(&pipe_set, nullptr, &zero) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

} // namespace

bool enmudecido() {
  return g_muted.load(std::memory_order_relaxed);
}

void write_line(std::string_view line) {
  if (enmudecido())
    return;
  std::string text;
  text.reserve(line.size() + 1);
  text.append(line);
  text.push_back('\n');
  std::lock_guard lock(g_output);
  if (write_all(text) == EPIPE)
    g_muted.store(true, std::memory_order_relaxed);
}

void ignore_sigpipe() {
  std::signal(SIGPIPE, SIG_IGN);
}

} // namespace tavok_hal::aviso
