// The accessibility layer on Linux: the tree published on the accessibility bus (AT-SPI)
// through ATK's bridge, served from a thread of its own that runs the bridge's GLib loop.
//
// That thread is detached by design: ATK's bridge can be set up only once per process and
// lives as long as it. It touches only the bridge's record, which is never destroyed, GLib's
// default context, its own connection to the session bus and, under the record's locks, the
// tree other threads hand it and the sender of the latest adapter (which owns its queue
// through a shared reference and fails quietly once the queue is closed). Other threads hand
// it trees without calling into GLib.
//
// The bridge registers the application as soon as it is up, so that a reader starting later
// finds it, but trees are built only while the desktop's accessibility status says an
// assistive technology listens (status_watch.h).
#pragma once

#include "a11y/adapter.h"
#include <tavok_ui/user_event.h>

#include <functional>
#include <memory>

namespace tavok_ui::a11y {

// The layer for the main window, or none when no session bus names an accessibility bus or the
// bridge cannot reach it. The bridge is brought up once per process; a later adapter replaces
// the tree of an earlier one. Through `send`, on the bridge's thread: actions, the request for
// the first tree when an assistive technology starts listening (at once when one already
// does), and Disabled when none listens any more.
std::shared_ptr<Adapter> create_atk_adapter(std::function<void(AccessibilityEvent)> send);

} // namespace tavok_ui::a11y
