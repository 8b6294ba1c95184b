/*
 * Gives tests read access to a surface's intermediate textures, its platform surface and its
 * pending-loss flag. One Access struct has static members that read those members directly, and
 * free functions forward to it. For a window surface, reading the target or the overlay first
 * adopts the intermediates made ahead, so the surface changes even though it is passed by const
 * reference. A raw surface has no such step.
 */
#include <tavok_hal/test_hooks.h>

namespace tavok_hal::test_hooks {

struct Access {
  // A test may look before the first acquire: the intermediates made ahead are taken then.
  static const gpu::Texture& target(const WindowSurface& s) {
    const_cast<WindowSurface&>(s).take_intermediates();
    return s.m_first.texture;
  }
  static const gpu::Texture& overlay(const WindowSurface& s) {
    const_cast<WindowSurface&>(s).take_intermediates();
    return s.m_second.texture;
  }
  static const gpu::Texture& target(const RawSurface& s) { return s.m_first.texture; }
  static const std::optional<gpu::Surface>& surface(const WindowSurface& s) { return s.m_surface; }
  static const gpu::Surface& surface(const RawSurface& s) { return s.m_surface; }
  static bool lost_pending(const WindowSurface& s) { return s.m_lost_pending; }
};

const gpu::Texture& target_texture(const WindowSurface& surface) {
  return Access::target(surface);
}
const gpu::Texture& overlay_texture(const WindowSurface& surface) {
  return Access::overlay(surface);
}
const gpu::Texture& target_texture(const RawSurface& surface) {
  return Access::target(surface);
}
const std::optional<gpu::Surface>& platform_surface(const WindowSurface& surface) {
  return Access::surface(surface);
}
const gpu::Surface& platform_surface(const RawSurface& surface) {
  return Access::surface(surface);
}
bool lost_pending(const WindowSurface& surface) {
  return Access::lost_pending(surface);
}

} // namespace tavok_hal::test_hooks
