#pragma once
// An unbounded channel of empty messages: the file notifier's handlers send, the debounce
// thread receives. It disconnects when the last sender is gone.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace nurel_config {

class ChangeChannel {
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::size_t pending = 0;
    std::size_t senders = 0;
  };

public:
  enum class Wait { Message, Timeout, Disconnected };

  class Sender {
  public:
    Sender(const Sender& other);
    Sender& operator=(const Sender& other);
    Sender(Sender&& other) noexcept : m_shared(std::move(other.m_shared)) {}
    Sender& operator=(Sender&& other) noexcept;
    ~Sender();
    void send() const; // never blocks; a message to an abandoned receiver is dropped

  private:
    friend class ChangeChannel;
    explicit Sender(std::shared_ptr<Shared> shared);
    void release();
    std::shared_ptr<Shared> m_shared;
  };

  class Receiver {
  public:
    // Takes one message; waits without limit, or at most `limit`.
    [[nodiscard]] Wait recv();
    [[nodiscard]] Wait recv_for(std::chrono::nanoseconds limit);

  private:
    friend class ChangeChannel;
    explicit Receiver(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    std::shared_ptr<Shared> m_shared;
  };

  [[nodiscard]] static std::pair<Sender, Receiver> create();
};

} // namespace nurel_config
