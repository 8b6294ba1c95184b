// The event loop on SDL. SDL's own queue is bounded, so user events travel in the runtime's
// queue (queue.h) and SDL only carries one coalesced wake-up. The platform input method stays
// off (SDL turns text input on by default), key text comes from the key itself, and touch does
// not also arrive as mouse events. On drivers that show nothing the loop keeps its own wait;
// there an event another thread pushes is queued by the loop's filter, and SDL_PushEvent
// reports it as filtered (0).
#pragma once

#include "eventloop/platform.h"
#include <tavok_ui/queue.h>

#include <expected>
#include <memory>
#include <string>

namespace tavok_ui::eventloop {

class SdlLoop {
public:
  // Fails, with the layer's text, when no display can be reached or when a loop was already
  // created in this process.
  static std::expected<std::unique_ptr<SdlLoop>, std::string> create();
  // SDL's core alone, ahead of create: it connects to the session bus, loading that library.
  // Called before another thread starts a long library load, its own load does not queue
  // behind that one's hold on the dynamic loader, and create's video set-up (no further loads)
  // runs beside it. create works without it.
  static void start_core();
  ~SdlLoop();

  // Posts one wake-up event into SDL's queue; false when SDL refused it (queue full).
  std::shared_ptr<Waker> waker() const;

  // Runs until the runtime asks to exit; the error's text when the loop itself failed.
  std::expected<void, std::string> run(Handler& handler);

private:
  struct Impl;
  explicit SdlLoop(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

} // namespace tavok_ui::eventloop
