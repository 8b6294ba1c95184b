// The platform's logical key as the toolkit's Key.
#pragma once

#include <tavok_entrada/key.h>
#include "eventloop/platform.h"

#include <cstdint>
#include <string>

namespace tavok_ui {

// Character text is copied; named keys outside the toolkit's set (Super, AltGraph, NumLock,
// F13 and above, …), dead keys and unidentified keys become Unidentified.
tavok_entrada::Key tecla_de_ventana(const eventloop::LogicalKey& logical);

// A character key whose text starts with c; ASCII letters match in either case.
bool key_is_char(const tavok_entrada::Key& key, char c);

// The key probe: TAVOK_DEBUG_KEY set to anything but "0", read once per process.
bool sonda_teclas_activa();
// The probe's line for one platform key event, at that wall-clock time.
std::string probe_line(const eventloop::PlatformKey& t, const tavok_entrada::Modifiers& m,
                           std::int64_t epoch_ms);
// Prints the probe's line when the probe is on.
void depurar_tecla(const eventloop::PlatformKey& t, const tavok_entrada::Modifiers& m);

} // namespace tavok_ui
