/*
 * Reaps released children: reap blocks on one pid until it ends, and release_child falls back to a
 * single non-blocking wait when no waiter thread can be started.
 */
#include "reap.h"

#include <sys/wait.h>

#include <cerrno>
#include <system_error>

namespace app_bus::detail {

void reap(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void release_child(pid_t pid, const std::function<void(pid_t)>& start_waiter) {
  try {
    start_waiter(pid);
  } catch (const std::system_error&) {
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) < 0 && errno == EINTR) {
    }
  }
}

} // namespace app_bus::detail
