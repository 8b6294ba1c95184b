#pragma once
// The fonts compiled into the program and the font configuration that registers them.

#include <cstdint>
#include <span>
#include <string_view>

namespace tavok_text {

struct EmbeddedFont {
  std::string_view file_name; // name it is written under in the private font folder
  std::string_view family;    // its family name
  std::span<const std::uint8_t> bytes;
};

// Inter Regular, DejaVu Sans Book, Liberation Mono Regular, Liberation Mono Bold.
[[nodiscard]] std::span<const EmbeddedFont> embedded_fonts();

// Makes the process-wide font configuration now (the embedded fonts written out and
// registered with the system's), so that it can be done while another thread works; the
// first Typesetter then finds it made. Made once per process, whoever asks first.
void prepare_fonts();

} // namespace tavok_text
