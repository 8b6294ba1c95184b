// The platform's logical key as the toolkit's Key.
#pragma once

#include <tavok_entrada/key.h>
#include <tavok_ui/eventloop/plataforma.h>

namespace tavok_ui {

// Character text is copied; named keys outside the toolkit's set (Super, AltGraph, NumLock,
// F13 and above, …), dead keys and unidentified keys become Unidentified.
tavok_entrada::Key tecla_de_ventana(const eventloop::TeclaLogica& logica);

} // namespace tavok_ui
