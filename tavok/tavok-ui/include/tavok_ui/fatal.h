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

inline constexpr int kCodigoFatal = 101;

struct InfoFatal {
  std::string mensaje;
  std::source_location donde;
};
using Reportero = std::function<void(const InfoFatal&)>;

// The default reporter: "thread '<name>' panicked at <file>:<line>:\n<message>" on stderr.
void reportero_por_defecto(const InfoFatal& info);

// Takes the installed reporter (the default one when none was set) and installs `nuevo`.
Reportero tomar_reportero(Reportero nuevo);

// Installs, once, a reporter that calls the previous one and then ends the process with 101,
// and routes uncaught exceptions through it.
void instalar_hook_fatal();

// Reports and ends the process: with 101 after `instalar_hook_fatal`, by abort before.
[[noreturn]] void fatal(std::string_view mensaje,
                        std::source_location donde = std::source_location::current());

} // namespace tavok_ui
