#include "entorno.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tavok_hal::entorno {
namespace {

struct Decodificado {
  char32_t punto = 0;
  std::size_t largo = 0; // 0: not valid UTF-8
};

Decodificado decodificar(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80)
    return {b0, 1};
  std::size_t largo = 0;
  char32_t punto = 0;
  char32_t minimo = 0;
  if ((b0 & 0xE0) == 0xC0) {
    largo = 2, punto = b0 & 0x1F, minimo = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    largo = 3, punto = b0 & 0x0F, minimo = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    largo = 4, punto = b0 & 0x07, minimo = 0x10000;
  } else {
    return {};
  }
  if (i + largo > s.size())
    return {};
  for (std::size_t k = 1; k < largo; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80)
      return {};
    punto = (punto << 6) | (b & 0x3F);
  }
  if (punto < minimo || punto > 0x10FFFF || (punto >= 0xD800 && punto <= 0xDFFF))
    return {};
  return {punto, largo};
}

// Unicode's White_Space property.
bool es_espacio(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool utf8_valido(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto d = decodificar(s, i);
    if (d.largo == 0)
      return false;
    i += d.largo;
  }
  return true;
}

} // namespace

std::optional<std::string> leer_crudo(const char* nombre) {
  const char* valor = std::getenv(nombre);
  if (valor == nullptr || !utf8_valido(valor))
    return std::nullopt;
  return std::string(valor);
}

std::string recortar(std::string_view texto) {
  std::vector<std::pair<std::size_t, Decodificado>> puntos;
  for (std::size_t i = 0; i < texto.size();) {
    auto d = decodificar(texto, i);
    if (d.largo == 0)
      d = {0xFFFD, 1};
    puntos.emplace_back(i, d);
    i += d.largo;
  }
  std::size_t inicio = 0, fin = puntos.size();
  while (inicio < fin && es_espacio(puntos[inicio].second.punto))
    ++inicio;
  while (fin > inicio && es_espacio(puntos[fin - 1].second.punto))
    --fin;
  if (inicio == fin)
    return {};
  const std::size_t desde = puntos[inicio].first;
  const std::size_t hasta = puntos[fin - 1].first + puntos[fin - 1].second.largo;
  return std::string(texto.substr(desde, hasta - desde));
}

std::string minusculas_ascii(std::string texto) {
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
