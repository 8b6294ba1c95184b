// Standard output captured into a pipe while a CapturaSalida lives.
#pragma once

#include <tavok_prueba/captura.h>

namespace tavok_ui::prueba {
using tavok_prueba::CapturaSalida;
} // namespace tavok_ui::prueba
