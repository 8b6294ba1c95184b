#pragma once
// Reading an application file with the reason it was refused, for the registry's report.

#include <expected>
#include <string>
#include <string_view>

#include "app_bus/entry.h"

namespace app_bus {

// `parse_entry`, with toml++'s message (and its line and column) when the text is not TOML;
// an empty reason when it is TOML but declares no valid entry.
[[nodiscard]] std::expected<AppEntry, std::string> read_entry_file(std::string_view source);

} // namespace app_bus
