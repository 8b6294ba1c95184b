/*
 * Prints the message and a newline to stderr, flushes it, then aborts the process.
 */
#include "velmorin_core/fatal.h"

#include <cstdio>
#include <cstdlib>

namespace velmorin_core {

void fatal(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

} // namespace velmorin_core
