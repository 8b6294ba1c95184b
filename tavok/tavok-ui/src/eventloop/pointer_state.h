// What the main window's pointer handling keeps between events: the hovered node, the last
// tap, the drag cursor, the text selection and the wheel that waits for a tree; and the record
// of a drag in progress with its velocity samples and spring hover, whose move and end steps
// are shared with the secondary windows.
#pragma once

#include "eventloop/gestures.h"
#include "eventloop/pending_gestures.h"

#include <tavok_compositor/callbacks.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tavok_ui::eventloop {

// The handler of the node a drag started on, with what it is called with.
struct DragHandlerKind {
  enum class Kind : std::uint8_t {
    Delta,   // (phase, dx, dy)
    At,      // (phase, dx, dy, press x, press y in node space)
    Fling,   // (phase, dx, dy); at the end the release velocity
    Gesture, // the node's gesture record, made at the press
  };
  Kind kind = Kind::Delta;
  tavok_compositor::DragHandler delta; // Delta and Fling
  tavok_compositor::DragAtHandler at;
  float lx = 0, ly = 0; // At: the press point in node space
  // Gesture: the record the node's gesture made at the press; it goes with the drag.
  std::shared_ptr<tavok_compositor::GestureRecord> gesture;
};

// A drag in progress, from its press to the left release or a focus loss.
struct DragState {
  std::optional<std::uint64_t> clave; // a keyed drag looks for drop targets
  gestures::Samples muestras;         // Fling only
  DragHandlerKind manejador;
  gestures::Spring resorte;
  gestures::Point ultima;                    // the pointer at the last step
  tavok_compositor::SharedDragPayload carga; // dropped once handed to the desktop
  bool sobre_destino = false;
};

// The drag's handler for a pointer step of (dx, dy); a fling also keeps the step as a sample.
inline tavok_compositor::AnyMsg move_drag(DragState& d, float dx, float dy, Instant now) {
  using tavok_compositor::DragPhase;
  const auto& m = d.manejador;
  switch (m.kind) {
  case DragHandlerKind::Kind::Delta:
    return (*m.delta)(DragPhase::Move, dx, dy);
  case DragHandlerKind::Kind::At:
    return (*m.at)(DragPhase::Move, dx, dy, m.lx, m.ly);
  case DragHandlerKind::Kind::Fling:
    d.muestras.add({now, dx, dy});
    return (*m.delta)(DragPhase::Move, dx, dy);
  case DragHandlerKind::Kind::Gesture:
    return m.gesture->move(dx, dy);
  }
  return {};
}

// Calls the drag's handler at its end: with the release velocity for a fling, (0, 0) when
// `with_speed` is off.
inline tavok_compositor::AnyMsg drag_end(const DragState& d, Instant now, bool with_speed) {
  using tavok_compositor::DragPhase;
  const auto& m = d.manejador;
  switch (m.kind) {
  case DragHandlerKind::Kind::Delta:
    return (*m.delta)(DragPhase::End, 0, 0);
  case DragHandlerKind::Kind::At:
    return (*m.at)(DragPhase::End, 0, 0, m.lx, m.ly);
  case DragHandlerKind::Kind::Fling: {
    const auto [vx, vy] = with_speed ? gestures::compute_drag_velocity(d.muestras.view(), now)
                                     : std::pair<float, float>{0, 0};
    return (*m.delta)(DragPhase::End, vx, vy);
  }
  case DragHandlerKind::Kind::Gesture:
    return m.gesture->release();
  }
  return {};
}

// A drag across a selectable text: byte offsets into the node's text (on character
// boundaries when made) of where it started and where it is now.
struct Selection {
  std::size_t ancla = 0;
  std::size_t foco = 0;
  std::uint64_t clave = 0; // the node's selectable key
  bool arrastrando = false;
};

// Wheel steps summed, in lines, while no tree exists to scroll.
struct PendingWheel {
  bool pending = false;
  float dx = 0, dy = 0;
};

struct PointerInput {
  std::optional<std::size_t> hover; // in the tree clicks look at
  // A wheel step moved the tree under the pointer, or a move found no tree to hit-test: the
  // frame paints whatever is under the pointer then, and the stored hover must follow it.
  bool hover_pending = false;
  DoubleTap double_tap;
  std::optional<std::uint8_t> drag_cursor; // the last cursor the drag set
  bool delivered = false; // the drag's files went to the desktop; cleared at release
  PendingWheel wheel;
};

} // namespace tavok_ui::eventloop
