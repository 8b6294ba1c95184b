// Hooks that let tests reach states a healthy machine never shows: a lost device, a swapchain
// that reports outdated or lost, configurations and surface creations that fail, and what a
// surface presented.
#pragma once

#include <platform/gpu/gpu.h>
#include <platform/gpu/readback.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::gpu::testing {

// Loses the device as a GPU reset would: the device-lost callback runs with reason Unknown
// and this message, once.
void lose_device(const Device& device, const std::string& message);
// Programs the device has linked so far, on its own thread or its compile thread.
std::uint64_t program_links(const Device& device);
// Texture storages made so far on the device's compile thread.
std::uint64_t textures_made_ahead(const Device& device);
// Devices of the process not yet destroyed, each with its context and compile thread: none may
// be left once their owners are gone, as nothing may tear one down after main returns.
std::size_t live_devices();
// True when the device's context was made with reset notification (robust access).
bool is_robust(const Device& device);
// Reads the GL reset status; a reset loses the device as above. Returns whether it is lost.
bool check_reset_status(const Device& device);

// The next get_current_texture calls answer these statuses in order (Good and Suboptimal
// carry a texture as usual), before the surface is asked again.
void queue_surface_statuses(const Surface& surface, std::vector<SurfaceStatus> statuses);
// The next `count` configure calls on the surface fail with a validation error `message`.
void fail_next_configures(const Surface& surface, int count, const std::string& message);
// The next `count` create_surface calls on the instance fail with `message`.
void fail_next_surface_creations(const Instance& instance, int count, const std::string& message);
// What get_capabilities reports from now on for this surface.
void override_capabilities(const Surface& surface, const SurfaceCapabilities& capabilities);

// When on, every present first reads the surface's image back; last_presented returns it
// (RGBA, top row first).
void capture_presents(const Surface& surface, bool on);
std::optional<Image> last_presented(const Surface& surface);
// The configuration last applied to the surface, if any.
std::optional<SurfaceConfiguration> current_configuration(const Surface& surface);
// How many times the surface has presented, and the swap interval it last applied.
int present_count(const Surface& surface);
std::optional<int> swap_interval(const Surface& surface);

} // namespace platform::gpu::testing
