#pragma once

// Storage of values no longer shown, handed to the next build. A plan of the whole map (and
// its picture) is megabytes: built into fresh memory, every build pays the page faults of it,
// and blocks freed on the UI thread but allocated on a worker stay resident in the worker's
// allocator arena. Built into the storage of the value it replaces, it touches no new pages.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "velmorin_render_plan/plan.h"

namespace velmorin_render_plan {

// Copies share one store. Thread-safe: values come back wherever their last holder drops
// them (the UI thread) and are taken where the next one is built (a worker). `T` is moved
// in and out whole; emptying what it holds is the taker's part.
template <class T> class Recycler {
public:
  // How long `take` waits for a value on its way back.
  static constexpr std::chrono::milliseconds kPatience{50};

  // The value given back last, or a default one when none is kept. When none is kept but
  // more than one value is still held, one of them is no longer shown and on its way back
  // (the view drops the plan it drew only when it is next built, after the model has let
  // it go): waiting up to `patience` for it saves building into a third, fresh one.
  [[nodiscard]] T take(std::chrono::milliseconds patience = kPatience) const {
    std::optional<T> spare;
    {
      std::unique_lock lock(m_store->mutex);
      m_store->returned.wait_for(lock, patience,
                                 [&] { return m_store->spare || m_store->held <= 1; });
      spare.swap(m_store->spare);
    }
    return spare ? std::move(*spare) : T{};
  }

  // `value` shared read-only; when its last holder drops it, it comes back here (or is freed
  // when every copy of this recycler is gone). One value is kept: a second one given back
  // while one waits is freed.
  [[nodiscard]] std::shared_ptr<const T> share(T value) const {
    auto owned = std::make_unique<T>(std::move(value));
    {
      std::lock_guard lock(m_store->mutex);
      ++m_store->held;
    }
    return std::shared_ptr<const T>(owned.release(),
                                    [store = std::weak_ptr<Store>(m_store)](const T* shown) {
                                      // Made non-const by `make_unique` above: moving from it is
                                      // sound. Freed outside the lock.
                                      std::unique_ptr<T> owned(const_cast<T*>(shown));
                                      if (const auto live = store.lock()) {
                                        {
                                          std::lock_guard lock(live->mutex);
                                          --live->held;
                                          if (!live->spare)
                                            live->spare.emplace(std::move(*owned));
                                        }
                                        live->returned.notify_all();
                                      }
                                    });
  }

private:
  struct Store {
    std::mutex mutex;
    std::condition_variable returned; // a value came back
    std::optional<T> spare;
    std::size_t held = 0; // values shared and not yet given back
  };
  std::shared_ptr<Store> m_store = std::make_shared<Store>();
};

using PlanRecycler = Recycler<RenderPlan>;

// Empties every list of `plan`, keeping its capacity, and zeroes its bounds.
void clear_keeping_capacity(RenderPlan& plan);

} // namespace velmorin_render_plan
