// How the toolkit's environment switches are read: unset or not valid UTF-8 counts as unset;
// a set value is trimmed of Unicode whitespace and compared in ASCII lower case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavok_hal::environment {

// The value as it stands, when set and valid UTF-8.
std::optional<std::string> read_raw(const char* name);
std::string trim(std::string_view text);
std::string ascii_lowercase(std::string text);
// Trimmed and lower-cased; absent when unset.
std::optional<std::string> read_switch(const char* name);

} // namespace tavok_hal::environment
