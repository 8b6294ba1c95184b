/*
 * Reads the X CLIPBOARD selection as UTF-8 text by asking its owner directly, on a connection of
 * its own. read_clipboard_selection checks for an owner, makes a 1x1 window, asks for a conversion
 * into a property on it, then await_notify polls for the SelectionNotify while running the
 * caller's pump. The answer is read, deleted and sorted into text, incremental or none.
 * CloseDisplay closes the connection on every return.
 */
#include "x11_selection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <memory>
#include <optional>

namespace tavok_clipboard::detail {

namespace {

struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

// Waits for the owner's answer to a conversion requested for `window`.
std::optional<XSelectionEvent> await_notify(Display* d, Window window,
                                            const std::function<void()>& pump,
                                            std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  XEvent event;
  for (;;) {
    if (XCheckTypedWindowEvent(d, window, SelectionNotify, &event))
      return event.xselection;
    if (std::chrono::steady_clock::now() >= deadline)
      return std::nullopt;
    pump();
    // Blocks at most 2 ms per turn, so `pump` keeps running even while the server stays silent.
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    (void)poll(&fd, 1, 2);
  }
}

} // namespace

SelectionText read_clipboard_selection(const std::function<void()>& pump,
                                       std::chrono::milliseconds timeout) {
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display)
    return {};
  Display* d = display.get();
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom property = XInternAtom(d, "TAVOK_CLIPBOARD", False);
  if (XGetSelectionOwner(d, clipboard) == None)
    return {};
  // The window lives only as long as this connection, which closing destroys.
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XConvertSelection(d, clipboard, utf8, property, window, CurrentTime);
  // Without the flush the request can sit in Xlib's buffer and no owner sees it before the
  // deadline.
  XFlush(d);
  const std::optional<XSelectionEvent> answer = await_notify(d, window, pump, timeout);
  if (!answer || answer->property == None)
    return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  // True deletes the property once read; a nonzero `left` means a partial read, which is not taken
  // as text.
  if (XGetWindowProperty(d, window, answer->property, 0, 0x1FFFFFFF, True, AnyPropertyType, &type,
                         &format, &count, &left, &data) != Success)
    return {};
  SelectionText read;
  if (type == utf8 && format == 8 && left == 0) {
    // Zero bytes still make Text with an empty string, which sets an empty selection apart from
    // none.
    read.kind = SelectionText::Kind::Text;
    if (count > 0)
      read.text.assign(reinterpret_cast<const char*>(data), count);
  } else if (type == XInternAtom(d, "INCR", False)) {
    // Any other type or format leaves the default kind None.
    read.kind = SelectionText::Kind::Incremental;
  }
  if (data != nullptr)
    XFree(data);
  return read;
}

} // namespace tavok_clipboard::detail
