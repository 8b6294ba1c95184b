#include "tavok_ui/notice.h"

#include <tavok_hal/aviso.h>

namespace tavok_ui {

void aviso_error(std::string_view texto) {
  tavok_hal::aviso::write_line(texto);
}

} // namespace tavok_ui
