// Seeding the wheel-direction policy from the suite configuration, once per process before
// the event loop exists, and keeping it current while the configuration files change.
#pragma once

#include <tavok_entrada/rueda.h>

namespace nurel_config {
struct NurelConfig;
}

namespace tavok_ui::rueda {

// True when XDG_CURRENT_DESKTOP names, in one of its colon-separated segments (trimmed, ASCII
// case-insensitive), the desktop compositor that applies the user's wheel direction itself.
bool la_sesion_ya_aplica_la_rueda();

// Natural for a source when the configuration's "entrada" section asks for it.
tavok_entrada::PoliticaRueda de_config(const nurel_config::NurelConfig& config);

// At most once per process: classic in a session that applies the direction itself;
// otherwise the configured policy, then a watcher that stores each reloaded configuration's
// policy for the rest of the process. A watcher that cannot start is ignored silently.
void sembrar_politica_rueda();

} // namespace tavok_ui::rueda
