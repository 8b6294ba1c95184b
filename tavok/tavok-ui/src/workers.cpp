#include <tavok_ui/handle.h>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavok_ui::detail {

namespace {

// Threads that finished a job wait a while for the next one instead of ending. Every job
// still starts at once (a new thread when none waits), so jobs run side by side as with a
// thread each; but the threads, and the allocator arenas they settle on, are reused.
class WorkerThreads {
public:
  // Never destroyed: its waiting threads hold it until they time out or the process ends.
  static WorkerThreads& shared() {
    static WorkerThreads* workers = new WorkerThreads;
    return *workers;
  }

  void run(std::move_only_function<void()> job) {
    {
      std::lock_guard lock(m_mutex);
      if (m_waiting > 0) {
        --m_waiting;
        m_jobs.push_back(std::move(job));
        m_wake.notify_one();
        return;
      }
    }
    std::thread([this, job = std::move(job)]() mutable {
      job();
      job = nullptr;
      serve();
    }).detach();
  }

private:
  static constexpr auto kLinger = std::chrono::seconds(20);

  void serve() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      ++m_waiting;
      if (!m_wake.wait_for(lock, kLinger, [&] { return !m_jobs.empty(); })) {
        --m_waiting;
        return;
      }
      auto job = std::move(m_jobs.front());
      m_jobs.pop_front();
      lock.unlock();
      job();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::move_only_function<void()>> m_jobs;
  // Threads waiting, less the jobs already handed to them.
  std::size_t m_waiting = 0;
};

} // namespace

void run_on_worker(std::move_only_function<void()> job) {
  WorkerThreads::shared().run(std::move(job));
}

} // namespace tavok_ui::detail
