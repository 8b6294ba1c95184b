// Test hooks: states that a healthy machine never shows, reached on purpose.
#include <platform/gpu/testing.h>

#include "internal.h"

namespace platform::gpu::testing {

// Uses the same lose path as a detected reset, with reason Unknown.
void lose_device(const Device& device, const std::string& message) {
  device.m_impl->lose(DeviceLostReason::Unknown, message);
}

std::uint64_t program_links(const Device& device) {
  return device.m_impl->program_links.load();
}

std::uint64_t textures_made_ahead(const Device& device) {
  return device.m_impl->textures_ahead.load();
}

std::size_t live_devices() {
  return detail::live_devices();
}

bool is_robust(const Device& device) {
  return device.m_impl->context->robust;
}

// Only a robust context can report a reset, and glGetGraphicsResetStatus needs that context to be
// current, hence make_current first. A guilty reset means this context caused it; any other
// nonzero status gets the plain message. The result is the lost flag, so a device lost any other
// way also returns true, and a non-robust device returns it without a query.
bool check_reset_status(const Device& device) {
  auto& impl = *device.m_impl;
  if (impl.context->robust) {
    impl.make_current();
    const GLenum status = glGetGraphicsResetStatus();
    if (status != GL_NO_ERROR) {
      impl.lose(DeviceLostReason::Unknown, status == GL_GUILTY_CONTEXT_RESET
                                               ? "GL context reset (guilty)"
                                               : "GL context reset");
    }
  }
  return impl.lost.load();
}

// Appends, so calls add up; get_current_texture takes the statuses from the front.
void queue_surface_statuses(const Surface& surface, std::vector<SurfaceStatus> statuses) {
  auto& queued = surface.m_impl->queued_statuses;
  queued.insert(queued.end(), statuses.begin(), statuses.end());
}

// Replaces any pending count rather than adding to it; configure uses up one per call.
void fail_next_configures(const Surface& surface, int count, const std::string& message) {
  surface.m_impl->failing_configures = count;
  surface.m_impl->failing_configure_message = message;
}

// Locked because create_surface reads and decrements these under the same mutex.
void fail_next_surface_creations(const Instance& instance, int count, const std::string& message) {
  std::lock_guard lock(instance.m_impl->mutex);
  instance.m_impl->failing_surface_creations = count;
  instance.m_impl->failing_surface_message = message;
}

void override_capabilities(const Surface& surface, const SurfaceCapabilities& capabilities) {
  surface.m_impl->capabilities_override = capabilities;
}

void capture_presents(const Surface& surface, bool on) {
  surface.m_impl->capture = on;
}

std::optional<Image> last_presented(const Surface& surface) {
  return surface.m_impl->last_presented;
}

std::optional<SurfaceConfiguration> current_configuration(const Surface& surface) {
  return surface.m_impl->config;
}

int present_count(const Surface& surface) {
  return surface.m_impl->presents;
}

// effective_interval is written by present each time the wanted interval changes; the value 1000
// is reported as no interval.
std::optional<int> swap_interval(const Surface& surface) {
  if (surface.m_impl->effective_interval == 1000)
    return std::nullopt;
  return surface.m_impl->effective_interval;
}

} // namespace platform::gpu::testing
