// The program's accessibility tree, read as a screen reader reads it, over an accessibility bus
// that this process starts for the programs it launches.
#pragma once

#include "velmorin_e2e/session.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorin_e2e::accessible {

// The address of this process's own accessibility bus, started on first use and ended with
// the process; none (said once on standard error) when it cannot be started.
std::optional<std::string> bus_address();

// The tree of the window of the program whose process is `pid`, depth first; empty while the
// program has published none.
std::vector<AccessibleNode> tree_of(int pid);

} // namespace velmorin_e2e::accessible
