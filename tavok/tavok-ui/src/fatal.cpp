/*
 * Reports fatal errors and ends the process. fatal copies the current reporter under a mutex,
 * calls it outside the lock, then aborts. install_fatal_hook, once per process, wraps the reporter
 * so that it exits with kFatalCode after reporting. It also routes std::terminate into fatal and
 * turns SIGABRT into an exit with the same code. swap_reporter replaces the reporter and hands
 * back the previous one, or default_reporter if there was none.
 */
#include "tavok_ui/fatal.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <mutex>
#include <typeinfo>

namespace tavok_ui {
namespace {

// Set before any thread but the caller's exists; read-only afterwards apart from the
// swap in swap_reporter.
std::mutex REPORTER_MUTEX;
Reporter& reporter() {
  // A function-local static, so it is initialised to default_reporter on first use whatever the
  // order of static initialisation.
  static Reporter r = default_reporter;
  return r;
}
std::once_flag HOOK_ONCE;

void write_stderr(std::string_view text) {
  // Writes until the text is gone, resuming after partial writes. A failed or zero-length write
  // stops it silently.
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0)
      return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string exception_description() {
  const std::exception_ptr current = std::current_exception();
  if (!current)
    return "terminate called without an active exception";
  try {
    std::rethrow_exception(current);
  } catch (const std::exception& e) {
    // Only std::exception types yield a message. Anything else thrown gets the fixed text below.
    return e.what();
  } catch (...) {
    return "excepción desconocida";
  }
}

} // namespace

void default_reporter(const FatalInfo& info) {
  char name[32] = "<unnamed>";
  // Falls back to "<unnamed>" both when the name cannot be read and when it is empty.
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0')
    std::snprintf(name, sizeof name, "<unnamed>");
  std::string text = "thread '" + std::string(name) + "' panicked at " + info.where.file_name() +
                     ":" + std::to_string(info.where.line()) + ":\n" + info.message + "\n";
  write_stderr(text);
}

Reporter swap_reporter(Reporter fresh) {
  std::lock_guard lock(REPORTER_MUTEX);
  Reporter old = std::move(reporter());
  reporter() = std::move(fresh);
  // Never returns an empty reporter, so install_fatal_hook's wrapper always has one to call first.
  return old ? old : Reporter(default_reporter);
}

void install_fatal_hook() {
  std::call_once(HOOK_ONCE, [] {
    Reporter previous = swap_reporter({});
    swap_reporter([previous](const FatalInfo& info) {
      previous(info);
      // Exits at once after reporting, so fatal's abort after the reporter call is not reached
      // once the hook is installed.
      std::_Exit(kFatalCode);
    });
    std::set_terminate([] { fatal(exception_description(), std::source_location::current()); });
    // The libraries below the runtime stop on a broken invariant by aborting, after writing
    // their own report; that is a fatal error like any other.
    struct sigaction action {};
    // Uses _exit inside the signal handler, so no atexit handlers or destructors run.
    action.sa_handler = [](int) { _exit(kFatalCode); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
  });
}

void fatal(std::string_view message, std::source_location where) {
  Reporter r;
  {
    std::lock_guard lock(REPORTER_MUTEX);
    // Copied so the report runs without the mutex held.
    r = reporter();
  }
  r(FatalInfo{std::string(message), where});
  std::abort();
}

} // namespace tavok_ui
