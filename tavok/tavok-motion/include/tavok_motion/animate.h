// A detached ticker: posts a message about every 16 ms for the length of an animation plus
// 32 ms, so the application updates and redraws at a steady rate while, say, a menu opens.
#pragma once

#include <tavok_despacho/despachador.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavok_motion {

inline constexpr std::chrono::milliseconds kAnimationStep{16};
inline constexpr std::chrono::milliseconds kAnimationTail{32};

// The first message goes out at once. The thread never stops early, even when the dispatcher
// can no longer deliver.
//
// Nobody joins the thread, by design. Ownership: it holds its own copy of the dispatcher and
// the message function and touches nothing else, so it outlives nothing it uses. The caller
// must therefore give a dispatcher whose copies stay valid on their own after the caller and
// the event loop are gone (a Handle does: its copies share the loop's queue and drop messages
// once the loop has closed it) and a message function that captures by value. The thread ends
// by itself within duration + 32 ms + one 16 ms sleep.
template <typename D, typename MakeMsg>
requires tavok_despacho::Despachador<D, std::invoke_result_t<MakeMsg&>>
void animate(const D& dispatcher, std::chrono::nanoseconds duration, MakeMsg make_msg) {
  using std::chrono::nanoseconds;
  if (duration > nanoseconds::max() - nanoseconds(kAnimationTail))
    throw std::overflow_error("overflow when adding durations");
  const nanoseconds total = duration + kAnimationTail;
  std::thread([target = dispatcher, total, make_msg = std::move(make_msg)]() mutable {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start <= total) {
      target.despachar(make_msg());
      std::this_thread::sleep_for(kAnimationStep);
    }
  }).detach();
}

} // namespace tavok_motion
