/*
 * Routes events through one process-wide slot that holds a shared pointer to the current receiver,
 * guarded by a reader-writer mutex. emit copies the pointer under a shared lock and calls the
 * receiver after releasing it, so a receiver swapped out concurrently stays alive until its call
 * ends. ScopedReceiver swaps its receiver in and swaps the saved one back; Recorder appends events
 * to state shared with its receiver lambda.
 */
#include "platform/log/log.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <shared_mutex>

namespace platform::log {
namespace {

// The one receiver slot of the process, as any structured-logging facility has.
struct Slot {
  std::shared_mutex mutex;
  std::shared_ptr<const Receiver> receiver;
};

// Never destroyed: threads that outlive main (a watcher's detached debounce thread) may
// still emit while the process exits.
Slot& slot() {
  static Slot* s = new Slot;
  return *s;
}

// Swaps under the exclusive lock and returns the receiver that was installed before.
std::shared_ptr<const Receiver> exchange(std::shared_ptr<const Receiver> next) {
  std::unique_lock lock(slot().mutex);
  std::swap(slot().receiver, next);
  return next;
}

}  // namespace

std::string_view Event::field(std::string_view name) const {
  for (const Field& f : fields) {
    if (f.name == name) return f.value;
  }
  return {};
}

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields) {
  std::shared_ptr<const Receiver> receiver;
  {
    std::shared_lock lock(slot().mutex);
    receiver = slot().receiver;
  }
  // Both a null slot and an empty std::function mean there is no receiver.
  if (!receiver || !*receiver) return;
  (*receiver)(Event{level, std::string(target), std::string(message), fields});
}

ScopedReceiver::ScopedReceiver(Receiver receiver) {
  auto previous = exchange(std::make_shared<const Receiver>(std::move(receiver)));
  if (previous) m_previous = *previous;
}

ScopedReceiver::~ScopedReceiver() {
  // Scopes must end in reverse order of creation, since each one reinstalls whatever was current
  // when it began.
  exchange(m_previous ? std::make_shared<const Receiver>(std::move(m_previous)) : nullptr);
}

struct Recorder::Shared {
  mutable std::mutex mutex;
  std::vector<Event> events;
};

// m_shared is declared before m_scope, so it is initialized first and the lambda captures a valid
// pointer. The captured copy keeps the event store alive while an emit still holds the receiver.
Recorder::Recorder()
    : m_shared(std::make_shared<Shared>()), m_scope([shared = m_shared](const Event& e) {
        std::lock_guard lock(shared->mutex);
        shared->events.push_back(e);
      }) {}

std::vector<Event> Recorder::events() const {
  std::lock_guard lock(m_shared->mutex);
  return m_shared->events;
}

std::vector<Event> Recorder::events_of(std::string_view target) const {
  std::vector<Event> out;
  std::lock_guard lock(m_shared->mutex);
  for (const Event& e : m_shared->events) {
    if (e.target == target) out.push_back(e);
  }
  return out;
}

void Recorder::clear() {
  std::lock_guard lock(m_shared->mutex);
  m_shared->events.clear();
}

void fatal(std::string_view target, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform::log
