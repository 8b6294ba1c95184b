#pragma once
// The layer probe: while on, every paint reports how deep its layers nested and how many
// images it met, and at most once a second the figures gathered are written as one line to
// standard error and appended to the log "/tmp/tavok-capas.txt". It is on when
// TAVOK_DEBUG_CAPAS is set (to anything but "0") or while the marker file "/tmp/tavok-capas"
// exists. Both paths lie in the shared temp folder: the marker counts only as a regular file
// owned by this user, and the log is opened without following links, owner-only, and never
// written when someone else owns it.

#include <cstddef>

namespace tavok_compositor::render::medicion {

// Whether the probe is on; touches the file system at most once a second.
[[nodiscard]] bool sonda_capas_activa();

// One finished paint: its deepest layer count, images drawn, images present, and the number
// of nodes of its range (the record's key).
void reportar_capas(std::size_t prof, std::size_t img_pintadas, std::size_t img_total,
                    std::size_t nodos);

}  // namespace tavok_compositor::render::medicion
