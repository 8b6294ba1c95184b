// The left press on the topmost clickable node, decided in one place for the main window and
// the secondary ones: which drag starts (fling, gesture, positional, delta) and what becomes
// of the click's message.
#pragma once

#include "eventloop/gestures.h"
#include "eventloop/hits.h"
#include "eventloop/pointer_state.h"

#include <tavok_compositor/any_msg.h>

#include <optional>

namespace tavok_ui::eventloop::press {

// What a window knows of the press besides its node.
struct PressRules {
  // The main window's clicks wait for their release, where a pointer that wandered off drops
  // them and a double tap may still claim them; a secondary window keeps no pending click and
  // applies every click at the press.
  bool clicks_wait = true;
  bool suppressed = false;        // a double tap took this press's click
  bool double_tap_window = false; // the click waits for a double tap's deadline
};

struct PressOutcome {
  std::optional<DragState> drag;
  tavok_compositor::AnyMsg now;     // to apply at the press
  tavok_compositor::AnyMsg pending; // the pending click, for the release
};

// The press answered as tavok_compositor::press decides (fling, gesture, positional drag, plain
// click, delta drag), made into the window's drag and click. A gesture's or positional drag's
// click is taken at the press when nothing may still claim it (no drag key, no double-tap
// window): a text field places its caret before the drag that selects.
PressOutcome decide(const hits::ClickHit& c, gestures::Point pointer, const PressRules& rules);

} // namespace tavok_ui::eventloop::press
