#pragma once
// The built-in theme table: the main themes first, in cycling order, then the others.

#include "tavok_theme/theme.h"

#include <cstddef>
#include <span>

namespace tavok_theme::detail {

inline constexpr std::size_t kMainThemeCount = 7;

[[nodiscard]] std::span<const Theme> built_in_themes();
[[nodiscard]] std::span<const Theme> main_themes();

} // namespace tavok_theme::detail
