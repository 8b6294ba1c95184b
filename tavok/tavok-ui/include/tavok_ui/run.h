// The entry point an application's main calls with its App type.
#pragma once

#include <tavok_ui/app.h>
#include <tavok_ui/queue.h>
#include <tavok_ui/runtime.h>

#include <functional>
#include <memory>

namespace tavok_ui {

inline constexpr int kNoLoopCode = 3;

namespace detail {
// Seeds the wheel policy and installs the fatal-error hook.
void prepare_run();
// Brings the windowing layer up, makes the application's adapter over a queue woken by it,
// and drives the adapter until the loop ends; the adapter's queue closes before the layer goes.
void run_loop(const std::function<std::unique_ptr<AppPort>(std::shared_ptr<Waker>)>& make);
} // namespace detail

// Returns after the event loop has ended normally; every failure ends the process instead:
// code 3 when the loop cannot start or ends with an error, 101 on a fatal error on any thread.
template <App A> void run() {
  detail::run_loop([](std::shared_ptr<Waker> waker) -> std::unique_ptr<detail::AppPort> {
    return std::make_unique<Runtime<A>>(
        std::make_shared<typename Runtime<A>::MessageQueue>(std::move(waker)));
  });
}

} // namespace tavok_ui
