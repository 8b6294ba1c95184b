// The press gestures whose outcome waits: a click until its release (and its double-tap
// window), a long press until its deadline, and a double tap until its second tap. Each is
// a small state with the steps the pointer and the idle handler take on it; the runtime
// applies what a step returns.
#pragma once

#include "eventloop/gestures.h"
#include "eventloop/platform.h"

#include <tavok_compositor/any_msg.h>
#include <tavok_compositor/callbacks.h>

#include <optional>
#include <utility>
#include <variant>

namespace tavok_ui {

// A gesture's outcome: a stored message, or a handler called with the node-local position and
// the node's size.
struct GestureResolved {
  std::variant<tavok_compositor::AnyMsg, tavok_compositor::PointHandler> what;
  float x = 0, y = 0, w = 0, h = 0;

  tavok_compositor::AnyMsg resolver() const {
    if (const auto* m = std::get_if<tavok_compositor::AnyMsg>(&what))
      return *m;
    return (*std::get<tavok_compositor::PointHandler>(what))(x, y, w, h);
  }
};

struct PendingLongPress {
  eventloop::Instant vence;          // the deadline
  GestureResolved gesto;             // what fires when it is due
  eventloop::gestures::Point origen; // the press; a move of more than 8 px drops it
};

// A long press: armed at a press on a node that takes one, fired by the idle step 500 ms later
// unless the pointer moved off or the button came up first.
struct LongPress {
  std::optional<PendingLongPress> pending;

  void press(eventloop::Instant now, GestureResolved outcome, eventloop::gestures::Point p) {
    pending = PendingLongPress{now + eventloop::gestures::kLongPress, std::move(outcome), p};
  }
  void move(eventloop::gestures::Point p) {
    if (pending &&
        eventloop::gestures::distance(p, pending->origen) > eventloop::gestures::kLongPressSlop)
      pending.reset();
  }
  void release() { pending.reset(); }
  // The outcome once due; it fires once.
  std::optional<GestureResolved> idle(eventloop::Instant now) {
    if (!pending || now < pending->vence)
      return std::nullopt;
    return std::exchange(pending, std::nullopt)->gesto;
  }
  std::optional<eventloop::Instant> wake_at() const {
    return pending ? std::optional(pending->vence) : std::nullopt;
  }
};

// Empty, or a message with or without a deadline; fires at the deadline while armed.
struct PendingClick {
  std::optional<eventloop::Instant> vence; // the deadline, while the double-tap window runs
  bool armado = false;                     // set at the release; the idle step fires it when due
  tavok_compositor::AnyMsg mensaje;
  eventloop::gestures::Point origen; // the press; a move of more than 6 px drops it

  // A pointer that wandered off the press drops the click.
  void move(eventloop::gestures::Point p) {
    if (mensaje && eventloop::gestures::distance(p, origen) > eventloop::gestures::kClickCancelSlop)
      *this = {};
  }
  // The release: the message to apply now, or none while the click waits for its double-tap
  // window (it is armed for the idle step then).
  tavok_compositor::AnyMsg release(eventloop::Instant now) {
    if (!mensaje)
      return {};
    if (vence && now < *vence) {
      armado = true;
      return {};
    }
    return std::exchange(*this, {}).mensaje;
  }
  // The message once an armed click is due; it fires once.
  tavok_compositor::AnyMsg idle(eventloop::Instant now) {
    if (!vence || !armado || now < *vence)
      return {};
    return std::exchange(*this, {}).mensaje;
  }
  std::optional<eventloop::Instant> wake_at() const { return armado ? vence : std::nullopt; }
};

// The taps on double-tap nodes: the first is remembered, a second within 400 ms and 16 px
// completes the double tap and is forgotten with it.
struct DoubleTap {
  std::optional<eventloop::gestures::Touch> last;

  // True when this press completes a double tap.
  bool press(eventloop::Instant now, eventloop::gestures::Point p) {
    if (eventloop::gestures::double_tap_qualifies(last, now, p)) {
      last.reset();
      return true;
    }
    last = eventloop::gestures::Touch{now, p};
    return false;
  }
};

} // namespace tavok_ui
