#include "environment.h"

#include <platform/unicode/utf8.h>

#include <cstdlib>

namespace tavok_hal::environment {

std::optional<std::string> read_raw(const char* nombre) {
  const char* value = std::getenv(nombre);
  if (value == nullptr || !platform::unicode::valid_utf8(value))
    return std::nullopt;
  return std::string(value);
}

std::string trim(std::string_view texto) {
  return std::string(platform::unicode::trim_white_space(texto));
}

std::string ascii_lowercase(std::string texto) {
  for (char& c : texto) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return texto;
}

std::optional<std::string> leer(const char* nombre) {
  auto raw = read_raw(nombre);
  if (!raw)
    return std::nullopt;
  return ascii_lowercase(trim(*raw));
}

} // namespace tavok_hal::environment
