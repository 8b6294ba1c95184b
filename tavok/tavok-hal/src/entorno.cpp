/*
 * Reads environment variables. An unset value or invalid UTF-8 gives nothing, and leer trims
 * Unicode white space and lowers ASCII letters, so "  GL " reads as "gl".
 */
#include "entorno.h"

#include <platform/unicode/utf8.h>

#include <cstdlib>

namespace tavok_hal::entorno {

std::optional<std::string> leer_crudo(const char* nombre) {
  const char* valor = std::getenv(nombre);
  if (valor == nullptr || !platform::unicode::valid_utf8(valor))
    return std::nullopt;
  return std::string(valor);
}

std::string recortar(std::string_view texto) {
  return std::string(platform::unicode::trim_white_space(texto));
}

std::string minusculas_ascii(std::string texto) {
  // Only A to Z change. Every byte of a UTF-8 multibyte sequence is 0x80 or above, so those
  // sequences pass through intact.
  for (char& c : texto) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return texto;
}

std::optional<std::string> leer(const char* nombre) {
  auto crudo = leer_crudo(nombre);
  if (!crudo)
    return std::nullopt;
  return minusculas_ascii(recortar(*crudo));
}

} // namespace tavok_hal::entorno
