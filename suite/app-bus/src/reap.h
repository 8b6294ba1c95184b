// Reaping released children.
#pragma once

#include <sys/types.h>

#include <functional>

namespace app_bus::detail {

// Waits for `pid` until it ends (retrying interrupted waits).
void reap(pid_t pid);

// Hands `pid` to a background waiter started by `start_waiter`. When no waiter can be started
// the child is reaped now if it has already ended, and is otherwise left to the system: a
// zombie until this process exits is better than ending it.
void release_child(pid_t pid, const std::function<void(pid_t)>& start_waiter);

} // namespace app_bus::detail
