// The toolkit's one writer of console notices: one line each on standard output. When the
// reader of standard output goes away (a broken pipe) the writer falls silent for the rest of
// the process; other write errors lose only the notice at hand.
#pragma once

#include <sstream>
#include <string>
#include <string_view>

namespace tavok_hal::aviso {

// True once a notice met a broken pipe; it never turns false again.
bool enmudecido();

// Writes `line` and one line feed, under the standard-output lock, in one write.
void write_line(std::string_view line);

// Formats the parts (each through operator<<) only when the writer is not muted, then writes
// them as one line.
template <typename... Parts> void escribir(const Parts&... parts) {
  if (enmudecido())
    return;
  std::ostringstream text;
  (text << ... << parts);
  write_line(text.str());
}

// Makes SIGPIPE ignored for the process, so that writing into a closed pipe fails with EPIPE
// instead of ending the program. Called once at start-up by the runtime; the writer itself
// does not depend on it.
void ignore_sigpipe();

} // namespace tavok_hal::aviso
