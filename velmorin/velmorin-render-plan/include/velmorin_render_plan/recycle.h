#pragma once

// Storage of values no longer shown, handed to the next build. A plan of the whole map (and
// its picture) is megabytes: built into fresh memory, every build pays the page faults of it,
// and blocks freed on the UI thread but allocated on a worker stay resident in the worker's
// allocator arena. Built into the storage of the value it replaces, it touches no new pages.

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
  // The value given back last, or a default one when none is kept.
  [[nodiscard]] T take() const {
    std::optional<T> spare;
    {
      std::lock_guard lock(m_store->mutex);
      spare.swap(m_store->spare);
    }
    return spare ? std::move(*spare) : T{};
  }

  // `value` shared read-only; when its last holder drops it, it comes back here (or is freed
  // when every copy of this recycler is gone). One value is kept: a second one given back
  // while one waits is freed.
  [[nodiscard]] std::shared_ptr<const T> share(T value) const {
    return std::shared_ptr<const T>(new T(std::move(value)),
                                    [store = std::weak_ptr<Store>(m_store)](const T* shown) {
                                      // Made non-const by `new` above: moving from it is sound.
                                      std::unique_ptr<T> owned(const_cast<T*>(shown));
                                      if (const auto live = store.lock()) {
                                        std::lock_guard lock(live->mutex);
                                        if (!live->spare)
                                          live->spare.emplace(std::move(*owned));
                                      }
                                    });
  }

private:
  struct Store {
    std::mutex mutex;
    std::optional<T> spare;
  };
  std::shared_ptr<Store> m_store = std::make_shared<Store>();
};

using PlanRecycler = Recycler<RenderPlan>;

// Empties every list of `plan`, keeping its capacity, and zeroes its bounds.
void clear_keeping_capacity(RenderPlan& plan);

} // namespace velmorin_render_plan
