#pragma once
// In-process publish/subscribe: every subscriber has its own unbounded queue and gets its
// own copy of every event published while it exists.

#include <cstddef>
#include <memory>
#include <string>
#include <variant>

#include "app_bus/channel.h"
#include "app_bus/menu.h"

namespace app_bus {

struct TextA {
  std::string text;
};
struct TextWithMenu {
  std::string text;
  AppMenu menu; // a whole menu bar, copied with the event
};
struct TextB {
  std::string text;
};
struct TextPair {
  std::string first;
  std::string second;
};

// The bus only copies and delivers events; it gives the kinds no meaning.
using BusEvent = std::variant<TextA, TextWithMenu, TextB, TextPair>;

class Bus {
public:
  // A bus with no subscribers. Copies share one subscriber list.
  Bus();

  // A new queue whose sending end joins the end of the list. Destroying the returned
  // receiver unsubscribes; the next `publish` notices and drops it.
  [[nodiscard]] Receiver<BusEvent> subscribe();

  // Delivers a copy of `event` to every subscriber still listening, drops the ones whose
  // receiver is gone and returns how many are left. Safe from any thread; concurrent
  // publishes are delivered one whole call at a time.
  std::size_t publish(BusEvent event);

private:
  struct Subscribers;
  std::shared_ptr<Subscribers> m_subscribers;
};

} // namespace app_bus
