#pragma once
// The suite's own applications: the built-in table and the keys seeded as files.

#include <array>
#include <string_view>

namespace app_bus::builtin {

struct Row {
  std::string_view key;
  std::string_view label;
  std::string_view glyph;
  std::string_view command;
  std::string_view category;               // kesvra, tolvin, drimel or maruvel
  std::array<std::string_view, 4> handles; // MIME types or prefixes; empty slots unused
};

extern const std::array<Row, 39> table;
extern const std::array<std::string_view, 11> seed_keys;

} // namespace app_bus::builtin
