/*
 * A payload-free signal channel: one Shared block, held by every Sender and the Receiver, keeps a
 * mutex, a condition variable, a pending count and a live-sender count. send adds one to pending
 * and wakes the receiver. Each Sender copy adds one to senders, and release or destruction takes
 * it away and wakes the receiver. recv and recv_for block until a signal is pending or no sender
 * remains, and they take pending signals before reporting Disconnected. create builds the block
 * and the first pair.
 */
#include "nurel_config/change_channel.h"

namespace nurel_config {

// The count taken here is the first sender that create contributes.
ChangeChannel::Sender::Sender(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {
  std::lock_guard lock(m_shared->mutex);
  ++m_shared->senders;
}

// A copy of a moved-from sender holds no block and counts nothing.
ChangeChannel::Sender::Sender(const Sender& other) : m_shared(other.m_shared) {
  if (m_shared) {
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->senders;
  }
}

ChangeChannel::Sender& ChangeChannel::Sender::operator=(const Sender& other) {
  if (this != &other) {
    // The copy counts itself before the move releases this sender, so self-sharing assignment
    // never lets the count reach zero in between.
    Sender copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ChangeChannel::Sender& ChangeChannel::Sender::operator=(Sender&& other) noexcept {
  if (this != &other) {
    // The moved-from sender is left holding no block, so its destructor releases nothing and the
    // count carries over unchanged.
    release();
    m_shared = std::move(other.m_shared);
  }
  return *this;
}

ChangeChannel::Sender::~Sender() {
  release();
}

void ChangeChannel::Sender::release() {
  if (!m_shared)
    return;
  {
    std::lock_guard lock(m_shared->mutex);
    --m_shared->senders;
  }
  // When the count reaches zero, this wakes a blocked receiver so it can report Disconnected.
  m_shared->wake.notify_all();
  m_shared.reset();
}

void ChangeChannel::Sender::send() const {
  if (!m_shared)
    return;
  {
    std::lock_guard lock(m_shared->mutex);
    // Signals add up as a count: three sends before the receiver runs yield three Message results.
    ++m_shared->pending;
  }
  m_shared->wake.notify_all();
}

ChangeChannel::Wait ChangeChannel::Receiver::recv() {
  std::unique_lock lock(m_shared->mutex);
  m_shared->wake.wait(lock, [&] { return m_shared->pending > 0 || m_shared->senders == 0; });
  // Pending is checked before senders so queued signals drain before disconnection.
  if (m_shared->pending > 0) {
    --m_shared->pending;
    return Wait::Message;
  }
  return Wait::Disconnected;
}

ChangeChannel::Wait ChangeChannel::Receiver::recv_for(std::chrono::nanoseconds limit) {
  // A limit whose deadline the clock cannot hold (long drift cycles reach centuries) is no
  // limit: adding it would overflow into a deadline already past and spin the caller.
  using Clock = std::chrono::steady_clock;
  const auto now = Clock::now();
  if (limit >= Clock::time_point::max() - now)
    return recv();
  std::unique_lock lock(m_shared->mutex);
  // ceil rounds up, so the wait is never shorter than limit; ready is false only if the predicate
  // still fails at the deadline.
  const bool ready =
      m_shared->wake.wait_until(lock, now + std::chrono::ceil<Clock::duration>(limit),
                                [&] { return m_shared->pending > 0 || m_shared->senders == 0; });
  if (!ready)
    return Wait::Timeout;
  if (m_shared->pending > 0) {
    --m_shared->pending;
    return Wait::Message;
  }
  return Wait::Disconnected;
}

std::pair<ChangeChannel::Sender, ChangeChannel::Receiver> ChangeChannel::create() {
  auto shared = std::make_shared<Shared>();
  return {Sender(shared), Receiver(shared)};
}

} // namespace nurel_config
