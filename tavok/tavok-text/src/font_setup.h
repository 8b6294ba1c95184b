#pragma once
// The process-wide font configuration: the embedded fonts written once to a private
// per-user folder and registered, with the system's fonts behind them.

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavok_text::detail {

struct FontSetup {
  FcConfig* config = nullptr; // lives for the process
  std::filesystem::path folder;
  // Family each embedded font yielded, in embedded_fonts() order; empty when it yielded none.
  std::vector<std::string> families;
};

// Made on first use; later calls return the same.
[[nodiscard]] const FontSetup& font_setup();

// Whether a font of `config` covers emoji (fontconfig's "und-zsye" language). The generic
// "emoji" family is no answer: the configuration appends the sans-serif fallbacks to it,
// which every system has and which draw no emoji.
[[nodiscard]] bool hay_fuente_de_emoji(FcConfig* config);

// Writes `bytes` to `path` unless the file already holds exactly them; the file is
// replaced atomically. False on an I/O error.
[[nodiscard]] bool write_if_changed(const std::filesystem::path& path, const void* bytes,
                                    std::size_t size);

} // namespace tavok_text::detail
