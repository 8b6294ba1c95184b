/*
 * Checks a file name's last extension, case-sensitively.
 */
#include "files.h"

namespace app_bus::files {

bool has_extension(std::string_view file_name, std::string_view extension) {
  const std::size_t dot = file_name.rfind('.');
  // No dot, or only a leading dot as in ".desktop", means no extension.
  if (dot == std::string_view::npos || dot == 0)
    return false;
  return file_name.substr(dot + 1) == extension;
}

} // namespace app_bus::files
