#pragma once

#include <string>

namespace solvu_localize {

// Why a locale's bundle could not be built, or a locale not made current.
struct LocalizeError {
  enum class Kind {
    NotCatalogued, // "locale '{locale}' no está catalogado"
    Parse,         // "parseando catálogo de '{locale}': {detail}"
    InvalidLocale, // "identificador de locale inválido '{locale}': {detail}"
  };
  Kind kind = Kind::NotCatalogued;
  std::string locale;
  // Parse: every syntax error of the catalog, joined by "; ". InvalidLocale: the language-tag
  // parser's description. Empty for NotCatalogued.
  std::string detail;

  [[nodiscard]] std::string display() const;
};

} // namespace solvu_localize
