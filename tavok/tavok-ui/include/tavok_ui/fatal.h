// Fatal errors: a broken invariant or an error nothing can recover from, on any thread. The
// installed reporter describes it on standard error; once `run` has installed its hook, the
// process then ends with exit code 101 (without running destructors, from the failing
// thread). Uncaught exceptions, in a worker job as well, take the same road, and so does an
// abort by a library below the runtime after its own report.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace tavok_ui {

inline constexpr int kFatalCode = 101;

struct FatalInfo {
  std::string message;
  std::source_location where;
};
using Reporter = std::function<void(const FatalInfo&)>;

// The default reporter: "thread '<name>' panicked at <file>:<line>:\n<message>" on stderr.
void default_reporter(const FatalInfo& info);

// Takes the installed reporter (the default one when none was set) and installs `fresh`.
Reporter swap_reporter(Reporter fresh);

// Installs, once, a reporter that calls the previous one and then ends the process with 101,
// and routes uncaught exceptions through it.
void install_fatal_hook();

// Reports and ends the process: with 101 after `install_fatal_hook`, by abort before.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location where = std::source_location::current());

} // namespace tavok_ui
