// What the runtime keeps for the main window, and the pending gestures and key repeat that
// the idle handler fires.
#pragma once

#include "a11y/adapter.h"
#include "eventloop/graphics.h"
#include "eventloop/pending_gestures.h"
#include "eventloop/platform.h"
#include "eventloop/pointer_state.h"
#include "tavok_ui/desktop_bridges.h"

#include <tavok_compositor/any_msg.h>
#include <tavok_compositor/callbacks.h>

#include <tavok_compositor/anim/enter_exit.h>
#include <tavok_compositor/anim/size_anim.h>
#include <tavok_compositor/hero.h>
#include <tavok_compositor/mounted.h>
#include <tavok_compositor/render/cache.h>
#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/render/retenido.h>
#include <tavok_compositor/ripple.h>
#include <tavok_compositor/sugerencia.h>
#include <tavok_text/typesetter.h>

#include <platform/vector/scene.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace tavok_ui {

using eventloop::Instant;

inline constexpr std::chrono::milliseconds kFirstRepeat{600};
inline constexpr std::chrono::milliseconds kRepeat{40};

// The runtime's own key repeat: the held key as the platform delivered it, when the next
// repeat is due, and whether the loop already polled once for it.
struct KeyRepeat {
  std::optional<eventloop::PlatformKey> key;
  std::optional<Instant> deadline; // absent: disarmed
  bool due = false;

  void arm(eventloop::PlatformKey t, Instant now) {
    key = std::move(t);
    deadline = now + kFirstRepeat;
    due = false;
  }
  void disarm() {
    key.reset();
    deadline.reset();
    due = false;
  }
};

// The overlay tree of the last full frame.
struct OverlayCache {
  std::optional<std::size_t> hover; // the overlay node under the pointer with a hover fill
  tavok_compositor::Mounted mounted;
  tavok_compositor::ComputedLayout computed_layout;
};

// The last full frame of the main window, kept while nothing has changed: input is hit-tested
// against it and the accessibility tree is built from it.
struct RenderCache {
  std::optional<std::size_t> drop_target; // under the pointer during a keyed drag
  std::optional<OverlayCache> overlay;
  tavok_compositor::Mounted mounted;
  tavok_compositor::ComputedLayout computed_layout;
};

// The fingerprint of the last full frame's main scene and the frame size it was made for.
struct SceneFingerprint {
  std::uint64_t scene_hash = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const SceneFingerprint&) const = default;
};

// What the frame pipeline keeps of the main window, whatever the application.
struct WindowState {
  eventloop::PlatformWindow window;
  eventloop::GraphicsPtr graphics; // absent on a platform without native windows
  std::unique_ptr<tavok_text::Typesetter> typesetter;

  tavok_compositor::LayoutTree layout;
  tavok_compositor::LayoutTree overlay_layout;
  std::optional<tavok_compositor::render::retenido::RetainedLayout> retained;
  // The last frame's main tree between a message and the next frame, for its re-use.
  std::optional<tavok_compositor::Mounted> mounted;
  std::optional<tavok_compositor::ComputedLayout> computed_layout;
  std::optional<RenderCache> render_cache;

  // Repainted by every full frame and kept, so an unchanged frame is presented again.
  platform::vector::Scene scene;
  tavok_compositor::render::cache::RepaintCache repaint_cache;
  tavok_compositor::render::memo::MemoRegistry memo;
  tavok_compositor::anim::AnimRegistry anims;
  tavok_compositor::anim::SizeAnimRegistry size_anims;
  tavok_compositor::hero::HeroRegistry heroes;
  tavok_compositor::ripple::RippleRegistry ripples;
  // Present only while TAVOK_BOUNDARY_HINT is on.
  std::optional<tavok_compositor::sugerencia::DetectorBoundaries> boundary_detector;

  std::pair<std::uint32_t, std::uint32_t> last_size{0, 0};
  bool last_animating = false;
  bool last_ripples = false;
  bool last_overlay = false;
  std::optional<bool> last_gpu_work; // absent until a full frame, and after a GPU rebuild
  std::uint32_t acquire_failures = 0;
  std::optional<SceneFingerprint> scene_fingerprint;
  bool device_lost = false;

  // The drag in progress: the pointer steps it, the frame looks for its drop target and
  // paints the ghost of its payload.
  std::optional<eventloop::DragState> drag;
  double cursor_x = 0, cursor_y = 0;

  // Pointer, selection and wheel state of the input handlers; the frame paints the
  // selection.
  eventloop::PointerInput pointer;
  std::optional<eventloop::Selection> selection;

  // The platform's accessibility layer for the window; absent where there is none.
  std::shared_ptr<a11y::Adapter> a11y;
  std::uint64_t a11y_tree_id = 0;
};

// Everything tied to the main window: built at once by `resumed`, dropped at once by
// `suspended` (the model is the application adapter's and outlives it).
struct RuntimeState : WindowState {
  tavok_entrada::Modifiers modifiers;
  KeyRepeat repeat;
  // Set for good once the platform delivers its own repeats.
  bool platform_repeat = false;

  LongPress long_press;
  PendingClick pending_click;
  PendingClick pending_right_click; // has no deadline: the idle handler leaves it alone
  std::optional<std::uint64_t> focus;
  bool left_button = false; // held, by the mouse or the emulating finger
  bool fullscreen = false;
  // Where files dragged out of the window go; nothing in this system creates one.
  std::optional<file_drop::Puente> puente;
};

} // namespace tavok_ui
