// One-line notices for the user of the program, on standard error.
#pragma once

#include <string_view>

namespace tavok_ui {

// The text as one notice line.
void aviso_error(std::string_view text);

} // namespace tavok_ui
