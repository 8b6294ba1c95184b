#include "tavok_clipboard/system_clipboard.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// After gtest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using tavok_clipboard::SystemClipboard;

// Run with SDL_VIDEODRIVER=offscreen (the test sets it when no driver is named), whose
// clipboard is SDL's own in-process one.
class SystemClipboardTest : public ::testing::Test {
protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

TEST_F(SystemClipboardTest, SetThenGet) {
  SystemClipboard clip;
  ASSERT_TRUE(clip.is_open());
  EXPECT_FALSE(clip.get()); // nothing written yet
  clip.set("héllo\nworld");
  EXPECT_EQ(clip.get(), "héllo\nworld");
  EXPECT_EQ(clip.get(), "héllo\nworld");
  clip.set(""); // handed over, not skipped: the old text is gone
  EXPECT_FALSE(clip.get());
}

TEST_F(SystemClipboardTest, CloneOpensItsOwnHandle) {
  auto original = std::make_unique<SystemClipboard>();
  SystemClipboard copy(*original);
  ASSERT_TRUE(copy.is_open());
  original.reset(); // dropping one leaves the other working
  copy.set("x");
  EXPECT_EQ(copy.get(), "x");
}

TEST(SystemClipboardClosed, InertWhenTheFacilityCannotOpen) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  SystemClipboard clip;
  EXPECT_FALSE(clip.is_open());
  clip.set("x");
  EXPECT_FALSE(clip.get());
  tavok_widget_text_editor_core::Clipboard& as_interface = clip;
  EXPECT_FALSE(as_interface.get());
}

namespace {

// Another program's clipboard: owns the CLIPBOARD selection on its own connection and serves
// it from a thread until dropped. `text` none: it offers an image only.
class ForeignOwner {
public:
  ForeignOwner(const char* screen, std::optional<std::string> text)
      : m_display(XOpenDisplay(screen)), m_text(std::move(text)) {
    if (m_display == nullptr)
      return;
    m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(m_display, atom("CLIPBOARD"), m_window, CurrentTime);
    XSync(m_display, False);
    m_owns = XGetSelectionOwner(m_display, atom("CLIPBOARD")) == m_window;
    m_server = std::jthread([this](std::stop_token stop) { serve(stop); });
  }
  ~ForeignOwner() {
    m_server = {};
    if (m_display != nullptr)
      XCloseDisplay(m_display);
  }
  ForeignOwner(const ForeignOwner&) = delete;
  ForeignOwner& operator=(const ForeignOwner&) = delete;
  [[nodiscard]] bool owns() const { return m_owns; }

private:
  Atom atom(const char* name) { return XInternAtom(m_display, name, False); }

  void serve(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == SelectionRequest)
          answer(event.xselectionrequest);
      }
      pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
      (void)poll(&fd, 1, 5);
    }
  }

  void answer(const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None; // refused unless set below
    const Atom offered = m_text ? atom("UTF8_STRING") : atom("image/png");
    if (request.target == atom("TARGETS")) {
      const Atom targets[] = {atom("TARGETS"), offered};
      XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 2);
      reply.xselection.property = request.property;
    } else if (m_text && request.target == offered) {
      XChangeProperty(m_display, request.requestor, request.property, offered, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(m_text->data()),
                      static_cast<int>(m_text->size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(m_display, request.requestor, False, 0, &reply);
    XFlush(m_display);
  }

  Display* m_display;
  std::optional<std::string> m_text;
  Window m_window = None;
  bool m_owns = false;
  std::jthread m_server;
};

void clear_owner(const char* screen) {
  Display* d = XOpenDisplay(screen);
  ASSERT_NE(d, nullptr);
  XSetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False), None, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

} // namespace

// The path a desktop user takes: SDL's x11 driver on a real X server. One case, since the
// CLIPBOARD selection belongs to the server and this binary's cases run in parallel.
TEST(SystemClipboardX11, TellsAnEmptyTextFromNoText) {
  const char* screen = std::getenv("VELMORIN_TEST_X_DISPLAY");
  if (screen == nullptr || *screen == '\0')
    GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is unset";
  setenv("DISPLAY", screen, 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  ASSERT_NO_FATAL_FAILURE(clear_owner(screen));
  SystemClipboard clip;
  ASSERT_TRUE(clip.is_open());
  EXPECT_EQ(clip.get(), std::nullopt) << "no owner";

  // This process owns the selection: SDL holds the text.
  clip.set("");
  EXPECT_EQ(clip.get(), "");
  clip.set("x");
  EXPECT_EQ(clip.get(), "x");
  clip.set("");
  EXPECT_EQ(clip.get(), "") << "the old text is gone";

  struct Case {
    const char* name;
    std::optional<std::string> offered;
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {"empty_text", "", ""},
      {"text", "héllo", "héllo"},
      {"image_only", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    ForeignOwner owner(screen, c.offered);
    ASSERT_TRUE(owner.owns()) << c.name;
    EXPECT_EQ(clip.get(), c.read) << c.name;
  }
  ASSERT_NO_FATAL_FAILURE(clear_owner(screen));
  EXPECT_EQ(clip.get(), std::nullopt) << "owner gone";
  unsetenv("DISPLAY");
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
}
