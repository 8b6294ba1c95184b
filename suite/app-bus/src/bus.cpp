#include "app_bus/bus.h"

#include <mutex>
#include <vector>

namespace app_bus {

struct Bus::Subscribers {
  std::mutex mutex;
  std::vector<Sender<BusEvent>> senders; // in subscription order
};

Bus::Bus() : m_subscribers(std::make_shared<Subscribers>()) {}

Receiver<BusEvent> Bus::subscribe() {
  auto [sender, receiver] = unbounded_queue<BusEvent>();
  std::lock_guard lock(m_subscribers->mutex);
  m_subscribers->senders.push_back(std::move(sender));
  return std::move(receiver);
}

std::size_t Bus::publish(BusEvent event) {
  std::lock_guard lock(m_subscribers->mutex);
  auto& senders = m_subscribers->senders;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    // Every subscriber gets a copy, the last one too: the caller's event is never sent.
    if (!senders[i].send(BusEvent(event)).has_value())
      continue;
    if (kept != i)
      senders[kept] = std::move(senders[i]);
    ++kept;
  }
  senders.erase(senders.begin() + static_cast<std::ptrdiff_t>(kept), senders.end());
  return senders.size();
}

} // namespace app_bus
