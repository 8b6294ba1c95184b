#pragma once
// The message catalogs compiled into the program, in table order: es-PE (the default),
// qu-PE, en-US.

#include <array>
#include <string_view>

namespace solvu_localize {

struct Catalog {
  std::string_view locale; // exact id, "es-PE"
  std::string_view text;   // the whole Fluent text, UTF-8
};

extern const std::array<Catalog, 3> CATALOGS;

} // namespace solvu_localize
