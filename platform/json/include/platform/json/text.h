#pragma once
// Pieces of JSON text that other readers and writers of the program share: quoting a
// string, in the JSON form or in the debug form of messages, and hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::json {

enum class QuoteStyle {
  // A JSON string literal: \" \\ \n \r \t \b \f, the other controls as \u00XX, every
  // other byte as it is.
  Json,
  // The form messages quote names in: \" \\ \n \r \t \0, the other controls, DEL, the C1
  // controls and the line and paragraph separators as \u{X}, and the bytes that are not
  // UTF-8 as \xNN, so a name that someone else chose cannot forge a message line.
  Debug,
};

// `s` in double quotes, escaped as the style says.
[[nodiscard]] std::string quote(std::string_view s, QuoteStyle style = QuoteStyle::Json);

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
