// Standard output captured into a pipe while a OutputCapture lives.
#pragma once

#include <tavok_prueba/output_capture.h>

namespace tavok_ui::prueba {
using tavok_prueba::OutputCapture;
} // namespace tavok_ui::prueba
