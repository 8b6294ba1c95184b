#pragma once
// Pieces of JSON text that other readers and writers of the program share.

#include <cstdint>
#include <optional>

namespace platform::json {

// The value of a hexadecimal digit of either case; none for anything else (a byte of a
// wider character, or the end of a text given as a negative number).
[[nodiscard]] constexpr std::optional<std::uint8_t> hex_digit(int c) {
  if (c >= '0' && c <= '9')
    return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f')
    return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F')
    return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

} // namespace platform::json
