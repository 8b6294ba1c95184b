// The runtime's own user-event queue: many producers (worker, timer and animation threads),
// one consumer (the event-loop thread), and a closed flag set when the loop is gone.
//
// The platform's event queue is bounded, so it only ever carries one coalesced wake-up: the
// first send after the consumer has drained asks the waker once, later sends only append. A
// full platform queue therefore never reads as "the loop is gone"; only `close` does.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavok_ui {

// Wakes the event loop. Called under the queue's lock, never after the queue is closed.
// Returns false when the wake-up could not be posted; the next send then asks again.
class Waker {
public:
  virtual ~Waker() = default;
  virtual bool wake() = 0;
};

// Marks one queued message as undelivered: set by the producer when it sends, cleared when the
// consumer takes the message out of the queue.
using Token = std::shared_ptr<std::atomic<bool>>;

template <typename T> class EventQueue {
public:
  explicit EventQueue(std::shared_ptr<Waker> waker)
      : m_waker(std::move(waker)) {}

  // Appends and wakes the loop; false (the item dropped) once the queue is closed.
  bool send(T item, Token token = {}) {
    std::lock_guard lock(m_mutex);
    if (m_closed)
      return false;
    if (token)
      token->store(true, std::memory_order_release);
    m_items.push_back({std::move(item), std::move(token)});
    if (!m_wake_requested && m_waker) {
      m_wake_requested = true;
      if (!m_waker->wake())
        m_wake_requested = false;
    }
    return true;
  }

  // Everything queued, in sending order; re-arms the wake-up.
  std::vector<T> take_all() {
    std::deque<Entry> taken;
    {
      std::lock_guard lock(m_mutex);
      m_wake_requested = false;
      taken.swap(m_items);
    }
    std::vector<T> items;
    items.reserve(taken.size());
    for (auto& e : taken) {
      if (e.token)
        e.token->store(false, std::memory_order_release);
      items.push_back(std::move(e.item));
    }
    return items;
  }

  bool is_empty() const {
    std::lock_guard lock(m_mutex);
    return m_items.empty();
  }

  // Refuses every later send, drops what is queued and wakes every sleeper.
  void close() {
    std::deque<Entry> dropped;
    {
      std::lock_guard lock(m_mutex);
      m_closed = true;
      dropped.swap(m_items);
    }
    m_closing.notify_all();
  }

  bool closed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
  }

  // Sleeps for `period` or until the queue is closed; false when closed.
  bool doze(std::chrono::nanoseconds period) {
    std::unique_lock lock(m_mutex);
    return !m_closing.wait_for(lock, period, [&] { return m_closed; });
  }

  // Threads that sleep on this queue register while they run, so that the loop's owner can
  // wait for them after closing it.
  void thread_enters() {
    std::lock_guard lock(m_mutex);
    ++m_threads;
  }
  void thread_leaves() {
    {
      std::lock_guard lock(m_mutex);
      --m_threads;
    }
    m_closing.notify_all();
  }
  // After `close`: waits until the registered threads have left, at most `limit`.
  bool wait_for_threads(std::chrono::nanoseconds limit) {
    std::unique_lock lock(m_mutex);
    return m_closing.wait_for(lock, limit, [&] { return m_threads == 0; });
  }

private:
  struct Entry {
    T item;
    Token token;
  };
  mutable std::mutex m_mutex;
  std::condition_variable m_closing;
  std::deque<Entry> m_items;
  bool m_closed = false;
  bool m_wake_requested = false;
  std::size_t m_threads = 0;
  std::shared_ptr<Waker> m_waker;
};

} // namespace tavok_ui
