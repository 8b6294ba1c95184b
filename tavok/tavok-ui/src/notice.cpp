/*
 * Forwards error notices unchanged to the platform layer's line writer.
 */
#include "tavok_ui/notice.h"

#include <tavok_hal/aviso.h>

namespace tavok_ui {

void aviso_error(std::string_view text) {
  tavok_hal::aviso::write_line(text);
}

} // namespace tavok_ui
