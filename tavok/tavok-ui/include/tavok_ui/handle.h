// The cross-thread door to the event loop. Worker, timer and animation threads hand it a
// message; the runtime applies it with the application's update on the event-loop thread.
//
// Three forms: Proxy (the loop's user-event queue: every send also wakes the loop), Detached
// (messages are dropped; spawn still runs its job, spawn_periodic starts nothing) and Lifted
// (a shared function object receives every message on the sending thread). Copies share what
// they hold; a copy costs one reference-count increment.
//
// Threads: `spawn` and `spawn_periodic` start threads that nobody joins, by design (a job is
// fire-and-forget; a tick runs until the loop is gone). Each such thread owns everything it
// touches: its job or producer by value, the queue or the lifted function through its own
// shared reference, and the worker pool, which is never destroyed. So none outlives what it
// uses. A Proxy periodic thread ends once the queue is closed, and `run` waits up to a second
// for those; a worker waits 20 s for another job, then ends; a Lifted periodic thread and a
// job still running end with the process.
#pragma once

#include <tavok_ui/queue.h>
#include <tavok_ui/user_event.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavok_ui {

namespace detail {
// Runs the job on a worker thread at once: one that waits from an earlier job, else a new one.
// The job must own what it uses: its thread is never joined.
void run_on_worker(std::move_only_function<void()> job);
} // namespace detail

template <typename Msg> class Handle {
public:
  using MessageQueue = EventQueue<UserEvent<Msg>>;
  using Function = std::shared_ptr<const std::function<void(Msg)>>;
  enum class Kind { Proxy, Detached, Lifted };

  static Handle proxy(std::shared_ptr<MessageQueue> queue) { return Handle(std::move(queue)); }
  static Handle detached() { return Handle(std::monostate{}); }
  static Handle lifted(Function fn) { return Handle(std::move(fn)); }

  Kind kind() const { return static_cast<Kind>(m_target.index()); }

  // Never blocks and never runs update itself: from inside update the message is applied
  // later, after the current event. Dropped quietly once the loop is gone.
  void dispatch(Msg msg) const {
    switch (kind()) {
    case Kind::Proxy:
      (void)std::get<0>(m_target)->send(user_event::Message<Msg>{std::move(msg)});
      return;
    case Kind::Detached:
      return;
    case Kind::Lifted:
      (*std::get<2>(m_target))(std::move(msg));
      return;
    }
  }
  void despachar(Msg msg) const { dispatch(std::move(msg)); }

  // Runs `job` once on a thread of its own and posts the message it returns. The thread owns
  // the job and its own copy of the handle; nobody waits for it. Threads are reused: one that
  // finished an earlier job takes the next, so jobs do not each make a thread (and spread the
  // allocator over new arenas), yet every job starts at once, as on a new thread.
  template <typename Job> void spawn(Job&& job) const {
    static_assert(std::is_invocable_r_v<Msg, std::decay_t<Job>&>);
    detail::run_on_worker(
        [target = *this, job = std::forward<Job>(job)]() mutable { target.dispatch(job()); });
  }

  // Posts `producer()` every `period`, the first one period after the call. In Proxy form the
  // thread keeps at most one of its messages waiting in the queue (a tick that finds the
  // previous one still queued is skipped, so a slow update never lets ticks pile up), and it
  // ends as soon as the loop is gone. In Lifted form it never ends by itself. In both forms
  // a stop requested on `stop` ends it at its next wake-up, before it posts again: a timer
  // that is only wanted some of the time need not wake the loop the rest of it.
  template <typename Producer>
  void spawn_periodic(std::chrono::nanoseconds period, Producer&& producer,
                      std::stop_token stop = {}) const {
    static_assert(std::is_invocable_r_v<Msg, std::decay_t<Producer>&>);
    switch (kind()) {
    case Kind::Detached:
      return;
    case Kind::Lifted:
      std::thread([fn = std::get<2>(m_target), period, stop = std::move(stop),
                   producer = std::forward<Producer>(producer)]() mutable {
        for (;;) {
          std::this_thread::sleep_for(period);
          if (stop.stop_requested())
            return;
          (*fn)(producer());
        }
      }).detach();
      return;
    case Kind::Proxy: {
      auto queue = std::get<0>(m_target);
      queue->thread_enters();
      std::thread([queue, period, stop = std::move(stop),
                   producer = std::forward<Producer>(producer)]() mutable {
        {
          // The producer is released before the thread signs off.
          auto own = std::move(producer);
          auto token = std::make_shared<std::atomic<bool>>(false);
          while (queue->doze(period)) {
            if (stop.stop_requested())
              break;
            if (token->load(std::memory_order_acquire))
              continue;
            if (!queue->send(user_event::Message<Msg>{own()}, token))
              break;
          }
        }
        queue->thread_leaves();
      }).detach();
      return;
    }
    }
  }

private:
  using Content = std::variant<std::shared_ptr<MessageQueue>, std::monostate, Function>;
  explicit Handle(Content kind) : m_target(std::move(kind)) {}

  Content m_target;
};

} // namespace tavok_ui
