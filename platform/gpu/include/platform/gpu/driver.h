// Mesa's GL driver library. The first GL context loads it, and a software driver brings a
// whole compiler with it; all of Mesa's drivers are one library under several names, so the
// software driver's name finds whichever one a context loaded.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::gpu {

// The driver library: the first folder of `driver_paths` (LIBGL_DRIVERS_PATH's form, folders
// separated by ':') when given, else the "dri" folder beside `lib_folder`; none when neither
// gives a folder.
[[nodiscard]] std::optional<std::filesystem::path>
driver_library(std::optional<std::string_view> driver_paths, const std::filesystem::path& lib_folder);

// The same for this process: LIBGL_DRIVERS_PATH, else the folder of the windowing library,
// beside which the system's GL lives.
[[nodiscard]] std::optional<std::filesystem::path> driver_library();

} // namespace platform::gpu
