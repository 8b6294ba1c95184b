#pragma once
// Trimming of characters with the Unicode White_Space property from UTF-8 text.

#include <string_view>

namespace nurel_config::detail {

[[nodiscard]] std::string_view trim_unicode(std::string_view s);

} // namespace nurel_config::detail
