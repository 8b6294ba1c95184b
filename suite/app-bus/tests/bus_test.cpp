/*
 * Tests for Bus. publish returns the number of live subscribers. Dropped receivers are skipped,
 * and queues are unbounded and keep order. Each subscriber gets its own copy, queued events
 * survive the bus before Disconnected is reported, and concurrent publishers produce one order
 * shared by all subscribers.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app_bus/bus.h"

namespace app_bus {
namespace {

// Only for events the test knows hold TextA; std::get throws on any other alternative.
std::string text_of(const BusEvent& event) {
  return std::get<TextA>(event).text;
}

TEST(Bus, PublishWithoutSubscribersReturnsZero) {
  Bus bus;
  EXPECT_EQ(bus.publish(TextA{"x"}), 0u);
}

TEST(Bus, DropsSubscribersWhoseReceiverIsGone) {
  Bus bus;
  auto first = bus.subscribe();
  std::optional<Receiver<BusEvent>> second(bus.subscribe());
  auto third = bus.subscribe();
  // The middle receiver is dropped before the first publish, and the count of 2 shows its queue is
  // no longer fed.
  second.reset();
  EXPECT_EQ(bus.publish(TextA{"uno"}), 2u);
  EXPECT_EQ(bus.publish(TextA{"dos"}), 2u);
  for (Receiver<BusEvent>* receiver : {&first, &third}) {
    EXPECT_EQ(text_of(receiver->try_recv().value()), "uno");
    EXPECT_EQ(text_of(receiver->try_recv().value()), "dos");
    EXPECT_EQ(receiver->try_recv().error(), RecvError::Empty);
  }
}

TEST(Bus, QueuesGrowWithoutLimitAndKeepOrder) {
  Bus bus;
  auto receiver = bus.subscribe();
  for (int i = 0; i < 10000; ++i)
    ASSERT_EQ(bus.publish(TextB{std::to_string(i)}), 1u);
  for (int i = 0; i < 10000; ++i) {
    auto event = receiver.try_recv();
    ASSERT_TRUE(event.has_value());
    ASSERT_EQ(std::get<TextB>(*event).text, std::to_string(i));
  }
}

TEST(Bus, EverySubscriberGetsAnIndependentMenu) {
  Bus bus;
  auto a = bus.subscribe();
  auto b = bus.subscribe();
  bus.publish(TextWithMenu{"menu", AppMenu::standard()});
  auto from_a = std::get<TextWithMenu>(a.recv().value());
  auto from_b = std::get<TextWithMenu>(b.recv().value());
  // Changing a's copy must leave b's untouched: b still has the standard menu with the title
  // "Archivo" and 3 menus.
  from_a.menu.menus[0].title = "cambiado";
  from_a.menu.menus.pop_back();
  EXPECT_EQ(from_b.menu.menus[0].title, "Archivo");
  EXPECT_EQ(from_b.menu.menus.size(), 3u);
}

TEST(Bus, ReceiverLearnsWhenTheBusIsGone) {
  std::optional<Bus> bus(std::in_place);
  auto receiver = bus->subscribe();
  bus->publish(TextPair{"a", "b"});
  // The event published before the reset is still delivered; only after it is drained does recv
  // report Disconnected.
  bus.reset();
  auto pair = std::get<TextPair>(receiver.recv().value());
  EXPECT_EQ(pair.first, "a");
  EXPECT_EQ(pair.second, "b");
  EXPECT_EQ(receiver.recv().error(), RecvError::Disconnected);
}

TEST(Bus, ConcurrentPublishersReachEverySubscriberInOneOrder) {
  Bus bus;
  auto a = bus.subscribe();
  auto b = bus.subscribe();
  {
    std::vector<std::jthread> publishers;
    for (int t = 0; t < 4; ++t) {
      publishers.emplace_back([&bus, t] {
        for (int i = 0; i < 500; ++i)
          bus.publish(TextA{std::to_string(t * 1000 + i)});
      });
    }
  }
  std::vector<std::string> seen_a, seen_b;
  while (auto e = a.try_recv())
    seen_a.push_back(text_of(*e));
  while (auto e = b.try_recv())
    seen_b.push_back(text_of(*e));
  EXPECT_EQ(seen_a.size(), 2000u);
  // Equal sequences show that every subscriber saw the same interleaving of the four threads.
  EXPECT_EQ(seen_a, seen_b);
}

TEST(Bus, BlockingReceiveWakesOnPublish) {
  Bus bus;
  auto receiver = bus.subscribe();
  // The lambda publishes through a copy of bus, which reaches the receiver subscribed on the
  // original; recv blocks until it arrives.
  std::jthread publisher([bus]() mutable { bus.publish(TextA{"tarde"}); });
  EXPECT_EQ(text_of(receiver.recv().value()), "tarde");
}

} // namespace
} // namespace app_bus
