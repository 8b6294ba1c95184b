#pragma once

#include <string_view>

namespace velmorin_core {

// A broken precondition of the simulation core (a programming error, never bad input):
// prints the message to standard error and aborts.
[[noreturn]] void fatal(std::string_view message);

} // namespace velmorin_core
