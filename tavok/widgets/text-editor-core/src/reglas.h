#pragma once

#include "tavok_widget_text_editor_core/sintaxis.h"

namespace tavok_widget_text_editor_core::sintaxis {

// Used only through json and ron, which recolour keys after lexing.
extern const Reglas JSON, RON;

} // namespace tavok_widget_text_editor_core::sintaxis
