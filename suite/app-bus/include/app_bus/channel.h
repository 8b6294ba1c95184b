#pragma once
// An unbounded first-in, first-out queue with one sending and one receiving end. Sending
// never blocks; it fails, handing the value back, once the receiving end is gone. The
// receiver learns that no sender remains once it has read the queue empty.

#include <condition_variable>
#include <deque>
#include <expected>
#include <memory>
#include <mutex>
#include <utility>

namespace app_bus {

enum class RecvError {
  Empty,        // nothing queued yet, a sender still exists
  Disconnected, // nothing queued and the sending end is gone
};

namespace detail {
template <class T> struct QueueState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> items;
  bool sender_alive = true;
  bool receiver_alive = true;
};
} // namespace detail

template <class T> class Sender {
public:
  explicit Sender(std::shared_ptr<detail::QueueState<T>> state) : m_state(std::move(state)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::move(other.m_state);
    }
    return *this;
  }
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { close(); }

  // Queues `value`; when the receiver is gone the value comes back as the error.
  [[nodiscard]] std::expected<void, T> send(T value) {
    {
      std::lock_guard lock(m_state->mutex);
      if (!m_state->receiver_alive)
        return std::unexpected(std::move(value));
      m_state->items.push_back(std::move(value));
    }
    m_state->ready.notify_one();
    return {};
  }

private:
  void close() {
    if (!m_state)
      return;
    {
      std::lock_guard lock(m_state->mutex);
      m_state->sender_alive = false;
    }
    m_state->ready.notify_all();
    m_state.reset();
  }

  std::shared_ptr<detail::QueueState<T>> m_state;
};

template <class T> class Receiver {
public:
  explicit Receiver(std::shared_ptr<detail::QueueState<T>> state) : m_state(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      m_state = std::move(other.m_state);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  // Destroying the receiving end is how a subscriber leaves; queued values go with it.
  ~Receiver() { close(); }

  // The oldest queued value, waiting for one while a sender exists.
  [[nodiscard]] std::expected<T, RecvError> recv() {
    std::unique_lock lock(m_state->mutex);
    m_state->ready.wait(lock, [&] { return !m_state->items.empty() || !m_state->sender_alive; });
    return pop_locked();
  }

  // The oldest queued value, without waiting.
  [[nodiscard]] std::expected<T, RecvError> try_recv() {
    std::lock_guard lock(m_state->mutex);
    return pop_locked();
  }

private:
  std::expected<T, RecvError> pop_locked() {
    if (m_state->items.empty()) {
      return std::unexpected(m_state->sender_alive ? RecvError::Empty : RecvError::Disconnected);
    }
    T value = std::move(m_state->items.front());
    m_state->items.pop_front();
    return value;
  }

  void close() {
    if (!m_state)
      return;
    std::deque<T> dropped;
    {
      std::lock_guard lock(m_state->mutex);
      m_state->receiver_alive = false;
      dropped.swap(m_state->items);
    }
    m_state.reset();
  }

  std::shared_ptr<detail::QueueState<T>> m_state;
};

template <class T> [[nodiscard]] std::pair<Sender<T>, Receiver<T>> unbounded_queue() {
  auto state = std::make_shared<detail::QueueState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

} // namespace app_bus
