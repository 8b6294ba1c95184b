// Secondary windows: any number besides the main one, each with its own surface on the main
// window's GPU context, its own scene, text engine, layout tree and input state, and the
// application's single model. Input is reduced: hover, pointer-move handlers, left-button
// clicks, the three drag forms with drop targets, the wheel and keys through App::on_key.
//
// The application may supply a window's view with `view_secondary(model, id)`; without it a
// secondary window shows the empty view, an opaque black frame.
#pragma once

#include "eventloop/graphics.h"
#include "eventloop/platform.h"
#include "eventloop/pointer_state.h"
#include "runtime_state.h"

#include <tavok_compositor/mounted.h>
#include <tavok_compositor/view.h>
#include <tavok_text/typesetter.h>

#include <platform/gpu/readback.h>
#include <platform/vector/scene.h>

#include <memory>
#include <vector>

namespace tavok_ui::eventloop::secondary {

struct SecondarySurface;
struct DeleteSecondarySurface {
  void operator()(SecondarySurface* s) const noexcept;
};
using SecondarySurfacePtr = std::unique_ptr<SecondarySurface, DeleteSecondarySurface>;

struct SecRenderCache {
  tavok_compositor::Mounted mounted;
  tavok_compositor::ComputedLayout layout;
};

struct SecondaryState {
  std::uint64_t id = 0;
  PlatformWindow window;
  SecondarySurfacePtr surface; // absent on a platform without native windows
  platform::vector::Scene scene;
  std::unique_ptr<tavok_text::Typesetter> typesetter;
  std::unique_ptr<tavok_compositor::LayoutTree> layout;
  std::optional<SecRenderCache> last_frame;
  std::optional<std::size_t> hover;
  std::optional<DragState> drag; // the main window's drag state; no spring hover here
  double cursor_x = 0, cursor_y = 0;
  tavok_entrada::Modifiers modifiers;
};

// A new window with its surface on the main window's context; a notice and none on failure.
std::optional<SecondaryState> create(ActiveLoop& loop, const WindowState& principal,
                                     const std::string& title, std::uint64_t id,
                                     std::uint32_t width, std::uint32_t height);

// Mounts, lays out, paints, renders and presents the window's view; a frame the surface
// cannot give skips the render and schedules another (a lost device goes to the main window).
void paint(SecondaryState& s, WindowState& principal, ActiveLoop& loop,
           tavok_compositor::ViewNode view);

// After the main window's GPU rebuild: a surface on the new context, the last frame dropped
// and a render; when the surface cannot be made, a notice, and the window keeps its old one.
void rebuild_surface(SecondaryState& s, WindowState& principal, ActiveLoop& loop);

void resize(SecondaryState& s, std::uint32_t width, std::uint32_t height);

// What an input event asks for: messages to apply in order, and whether to render after.
struct Reaction {
  std::vector<tavok_compositor::AnyMsg> messages;
  bool render = false;
};
Reaction cursor_moved(SecondaryState& s, double x, double y, Instant now);
Reaction left_button(SecondaryState& s, bool pressed, Instant now);
std::vector<tavok_compositor::AnyMsg> wheel(const SecondaryState& s, const ev::Wheel& r);

namespace test_hooks {
// The window's last frame as drawn, read back from its surface.
std::expected<platform::gpu::Image, std::string> read_frame(SecondaryState& s,
                                                            const WindowState& principal);
} // namespace test_hooks

} // namespace tavok_ui::eventloop::secondary
