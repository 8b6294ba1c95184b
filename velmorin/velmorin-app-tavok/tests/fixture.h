#pragma once
// A small model to feed messages to, and handles that record what workers post.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "velmorin_app_tavok/packs.h"
#include "velmorin_app_tavok/velmorin.h"
#include "velmorin_core/worldgen.h"

namespace velmorin_app_tavok::testing {

// Messages posted through a lifted handle, in arrival order.
struct Inbox {
  std::mutex mutex;
  std::condition_variable arrived;
  std::deque<Msg> messages;

  // Waits until a message of type T has arrived and takes the first one. The generous limit
  // only stops a broken job from hanging the suite.
  template <class T> std::optional<T> take() {
    std::unique_lock lock(mutex);
    std::optional<T> found;
    arrived.wait_for(lock, std::chrono::seconds(20), [&] {
      for (auto it = messages.begin(); it != messages.end(); ++it)
        if (auto* m = std::get_if<T>(&it->v)) {
          found = std::move(*m);
          messages.erase(it);
          return true;
        }
      return false;
    });
    return found;
  }
};

inline Handle recording_handle(const std::shared_ptr<Inbox>& inbox) {
  return Handle::lifted(std::make_shared<const std::function<void(Msg)>>([inbox](Msg m) {
    std::lock_guard lock(inbox->mutex);
    inbox->messages.push_back(std::move(m));
    inbox->arrived.notify_all();
  }));
}

// A 40 × 40 world of 120 agents whose factory makes the same kind of world.
inline Model small_model(velmorin_core::Conceptos concepts = {}) {
  auto factory = [](std::uint64_t seed) {
    return velmorin_core::worldgen::seed(seed, 40, 120, velmorin_core::Conceptos{});
  };
  auto world = velmorin_core::worldgen::seed(7, 40, 120, std::move(concepts));
  velmorin_sim::Sim sim(std::move(world), start_params(), 7, 200, 24, 30, true, factory);
  return make_model(std::move(sim), start_zweights(), tavok_theme::Theme::default_theme());
}

// Feeds the messages in order through update with a handle that drops what workers post.
inline Model feed(Model model, std::initializer_list<Msg> msgs) {
  const auto handle = Handle::detached();
  for (const auto& m : msgs)
    model = Velmorin::update(std::move(model), m, handle);
  return model;
}

inline velmorin_core::Concepto make_concept(std::string id, float x, float y, float radius) {
  velmorin_core::Concepto c;
  c.id = std::move(id);
  c.pos_x = x;
  c.pos_y = y;
  c.radius = radius;
  return c;
}

} // namespace velmorin_app_tavok::testing
