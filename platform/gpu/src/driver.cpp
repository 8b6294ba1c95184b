/*
 * Finds the file of the software GL driver `swrast_dri.so`. It looks in the first folder of
 * `LIBGL_DRIVERS_PATH` when that variable is set and non-empty. Otherwise it looks in a `dri`
 * folder beside the SDL library that is loaded.
 */
#include <platform/gpu/driver.h>

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>

namespace platform::gpu {

namespace {

constexpr std::string_view kDriver = "swrast_dri.so";

// Asks the dynamic loader which file holds `SDL_Init`, giving the folder SDL was loaded from. It
// returns an empty path when the loader cannot tell.
std::filesystem::path folder_of_sdl() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || info.dli_fname == nullptr)
    return {};
  return std::filesystem::path(info.dli_fname).parent_path();
}

} // namespace

std::optional<std::filesystem::path> driver_library(std::optional<std::string_view> driver_paths,
                                                    const std::filesystem::path& lib_folder) {
  if (driver_paths && !driver_paths->empty()) {
    // Only the first colon-separated entry counts. For example "/a:/b" gives "/a/swrast_dri.so",
    // while a leading colon gives nullopt with no fallback to SDL's folder.
    const auto first = driver_paths->substr(0, driver_paths->find(':'));
    if (first.empty())
      return std::nullopt;
    return std::filesystem::path(first) / kDriver;
  }
  // With no SDL folder known there is nothing to search.
  if (lib_folder.empty())
    return std::nullopt;
  return lib_folder / "dri" / kDriver;
}

std::optional<std::filesystem::path> driver_library() {
  const char* paths = std::getenv("LIBGL_DRIVERS_PATH");
  return driver_library(paths ? std::optional<std::string_view>(paths) : std::nullopt,
                        folder_of_sdl());
}

} // namespace platform::gpu
