// A desktop's accessibility for the programs this process launches: a session bus of this
// process's own, with the accessibility bus its launcher starts, where a screen reader says it
// listens or not; and the program's accessibility tree, read there as a screen reader reads it.
#pragma once

#include "velmorin_e2e/session.h"

#include <optional>
#include <string>
#include <vector>

namespace velmorin_e2e::accessible {

// What a program needs to find a desktop bus: its environment entries, "NAME=value".
struct Addresses {
  std::string session; // DBUS_SESSION_BUS_ADDRESS=…
  std::string a11y;    // AT_SPI_BUS_ADDRESS=…
};

// The desktop bus for `mode` (Quiet or Reader; each has a bus of its own), started on first
// use and ended with the process; none (said once on standard error) when it cannot be
// started.
std::optional<Addresses> desktop_bus(Accessibility mode);

// The tree of the window of the program whose process is `pid`, depth first, on the Reader bus;
// empty while the program has published none.
std::vector<AccessibleNode> tree_of(int pid);

} // namespace velmorin_e2e::accessible
