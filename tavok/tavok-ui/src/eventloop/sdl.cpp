#include "eventloop/sdl.h"

#include "a11y/atk.h"

#include "keyboard_xkb.h"

#include "eventloop/display.h"
#include "eventloop/gestures.h"

#include <SDL.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tavok_ui::eventloop {
namespace {

std::atomic<bool> LOOP_CREATED{false};

// The own wait's bell: an eventfd, so a ring stays pending until the loop takes it, whether the
// loop sleeps already or has yet to. One per process, as is the loop, and never closed, so a
// signal handler still running on another thread never writes into a reused descriptor.
int bell() {
  static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  return fd;
}
// Async-signal-safe.
void ring_bell() {
  const std::uint64_t one = 1;
  (void)!write(bell(), &one, sizeof one);
}
// Queued before the ring, so the loop the ring wakes finds it.
bool queue_and_ring(SDL_Event* e) {
  if (SDL_PeepEvents(e, 1, SDL_ADDEVENT, 0, 0) != 1)
    return false;
  ring_bell();
  return true;
}
void take_rings() {
  std::uint64_t rings = 0;
  (void)!read(bell(), &rings, sizeof rings);
}
// Until a ring, or until `deadline` when it has one; a signal may end it early.
void sleep_on_bell(std::optional<Instant> deadline) {
  pollfd p{bell(), POLLIN, 0};
  if (!deadline) {
    (void)poll(&p, 1, -1);
    return;
  }
  const auto left = std::max(*deadline - std::chrono::steady_clock::now(), Instant::duration{});
  const auto seconds = std::chrono::floor<std::chrono::seconds>(left);
  const timespec limit{static_cast<time_t>(seconds.count()),
                       static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
  (void)ppoll(&p, 1, &limit, nullptr);
}

// SIGINT and SIGTERM under the own wait: SDL's handler only marks a quit for its next pump,
// which a sleeping loop never reaches; this one also rings.
std::atomic<bool> TERMINATION_ASKED{false};
void on_termination(int) {
  const int saved = errno;
  TERMINATION_ASKED.store(true);
  ring_bell();
  errno = saved;
}

class SdlWaker : public Waker {
public:
  SdlWaker(Uint32 kind, bool rings) : m_kind(kind), m_rings(rings) {}
  bool wake() override {
    SDL_Event e{};
    e.type = m_kind;
    return m_rings ? queue_and_ring(&e) : SDL_PushEvent(&e) == 1;
  }

private:
  Uint32 m_kind;
  bool m_rings;
};

tavok_entrada::Modifiers modifiers_of(Uint16 mod) {
  return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0,
          (mod & KMOD_GUI) != 0};
}

// A key when no keymap could be compiled: the layout SDL reports, without text for
// modified keys.
PlatformKey key_without_keymap(const SDL_KeyboardEvent& k) {
  PlatformKey t;
  t.pressed = k.state == SDL_PRESSED;
  t.repeat = k.repeat != 0;
  const SDL_Keycode sym = k.keysym.sym;
  if (sym > 0x20 && sym < 0x7f) {
    t.logical = {LogicalKey::Kind::Character, std::string(1, static_cast<char>(sym))};
    if ((k.keysym.mod & KMOD_CTRL) == 0)
      t.text = t.logical.value;
  }
  return t;
}

// Drivers that draw nowhere a person can see.
bool is_invisible(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// Whether the video driver is named in `requested`, SDL_VIDEODRIVER's comma-separated list.
bool asked_for(std::string_view requested, std::string_view driver) {
  std::string_view rest(requested);
  for (;;) {
    const auto comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    if (name.size() == driver.size() &&
        SDL_strncasecmp(name.data(), driver.data(), driver.size()) == 0)
      return true;
    if (comma == std::string_view::npos)
      return false;
    rest.remove_prefix(comma + 1);
  }
}

} // namespace

struct SdlLoop::Impl : ActiveLoop {
  Uint32 wake_kind = 0;
  std::shared_ptr<SdlWaker> waker;
  std::optional<XkbKeyboard> keyboard;
  Handler* handler = nullptr;
  std::vector<WindowId> windows; // in creation order; the first is the main window
  std::set<WindowId> redraws;
  tavok_entrada::Modifiers last_mods;
  bool quitting = false;

  // Drivers with no blocking wait of their own (offscreen, dummy) would make SDL poll every
  // millisecond; there the loop sleeps on the bell. SDL calls its watchers and filter before it
  // queues an event, so a ring from there could wake the loop before the event is in the queue
  // and be spent on finding nothing. Events pushed from other threads are therefore queued by
  // the filter itself, then rung; SDL is told to drop its own copy. The loop's own pushes are
  // queued before it next looks.
  bool waiting_own = false;
  const std::thread::id loop_thread = std::this_thread::get_id();
  std::array<std::pair<int, struct sigaction>, 2> sdl_handlers{};

  static int admit_event(void* data, SDL_Event* e) {
    if (std::this_thread::get_id() == static_cast<Impl*>(data)->loop_thread)
      return 1;
    (void)queue_and_ring(e);
    return 0;
  }

  void wait_on_bell() {
    waiting_own = true;
    // Setting it empties SDL's queue: nothing the loop reads has been queued yet.
    SDL_SetEventFilter(admit_event, this);
    // The handlers SDL set are taken over; a signal ignored or left to its default stays so.
    sdl_handlers = {{{SIGINT, {}}, {SIGTERM, {}}}};
    for (auto& [sig, previous] : sdl_handlers) {
      if (sigaction(sig, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
          previous.sa_handler == SIG_DFL || previous.sa_handler == SIG_IGN) {
        sig = 0;
        continue;
      }
      struct sigaction own {};
      own.sa_handler = on_termination;
      sigemptyset(&own.sa_mask);
      own.sa_flags = SA_RESTART;
      sigaction(sig, &own, nullptr);
    }
  }

  // The platform cursors, made on first use.
  std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors{};
  std::optional<SDL_SystemCursor> cursor_set;

  ~Impl() override {
    for (SDL_Cursor* c : cursors)
      if (c != nullptr)
        SDL_FreeCursor(c);
    if (waiting_own) {
      SDL_SetEventFilter(nullptr, nullptr);
      // Given back before SDL_Quit, which restores the default only over its own handler.
      for (const auto& [sig, previous] : sdl_handlers)
        if (sig != 0)
          sigaction(sig, &previous, nullptr);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
  }

  // --- ActiveLoop
  std::expected<PlatformWindow, std::string> create_window(std::string_view title, double width,
                                                           double height) override {
    const std::string t(title);
    ScreenRect at{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                  static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height))};
    // Centred on a screen smaller than the window, its menubar and its bottom would lie off
    // screen where no window manager moves it back. A driver that shows nothing has no screen.
    SDL_Rect usable{};
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && !is_invisible(driver) && SDL_GetDisplayUsableBounds(0, &usable) == 0)
      at = place_window(at.w, at.h, {usable.x, usable.y, usable.w, usable.h}).value_or(at);
    SDL_Window* w = SDL_CreateWindow(t.c_str(), at.x, at.y, at.w, at.h,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE |
                                         SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (w == nullptr)
      return std::unexpected(std::string(SDL_GetError()));
    const WindowId id = SDL_GetWindowID(w);
    windows.push_back(id);
    return PlatformWindow{id, tavok_hal::Window(w, SDL_DestroyWindow)};
  }
  void show(WindowId id) override {
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      SDL_ShowWindow(w);
  }
  std::pair<std::uint32_t, std::uint32_t> physical_size(WindowId id) override {
    int w = 0, h = 0;
    if (SDL_Window* v = SDL_GetWindowFromID(id))
      SDL_GL_GetDrawableSize(v, &w, &h);
    return {static_cast<std::uint32_t>(std::max(w, 0)), static_cast<std::uint32_t>(std::max(h, 0))};
  }
  void request_redraw(WindowId id) override { redraws.insert(id); }
  // Posted messages wake the loop through SDL's queue, so it holds them too.
  bool work_waiting() override {
    return !redraws.empty() || TERMINATION_ASKED.load() ||
           SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
  }
  void minimize(WindowId id, bool minimized) override {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) {
      if (minimized) {
        SDL_MinimizeWindow(w);
      } else {
        SDL_RestoreWindow(w);
      }
    }
  }
  void fullscreen(WindowId id, bool enable) override {
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      SDL_SetWindowFullscreen(w, enable ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  }
  void before_present(WindowId) override {}
  // SDL has one pointer for all windows; the toolkit's 21 codes map onto its 12 system shapes.
  void set_cursor(WindowId, std::uint8_t code) override {
    static_assert(static_cast<int>(gestures::SystemCursor::Hand) == SDL_SYSTEM_CURSOR_HAND);
    const auto shape = static_cast<SDL_SystemCursor>(gestures::system_cursor(code));
    if (cursor_set == shape)
      return;
    SDL_Cursor*& c = cursors[shape];
    if (c == nullptr)
      c = SDL_CreateSystemCursor(shape);
    if (c == nullptr)
      return;
    SDL_SetCursor(c);
    cursor_set = shape;
  }
  void copy_to_clipboard(const std::string& text) override {
    (void)SDL_SetClipboardText(text.c_str());
  }
  std::shared_ptr<a11y::Adapter>
  create_a11y_adapter(WindowId, std::function<void(AccessibilityEvent)> send) override {
    return a11y::create_atk_adapter(std::move(send));
  }
  void focus_window(WindowId id) override {
    if (SDL_Window* w = SDL_GetWindowFromID(id))
      SDL_RaiseWindow(w);
  }
  void quit() override { quitting = true; }
  Instant now() override { return std::chrono::steady_clock::now(); }

  // --- translation
  double scale_of(WindowId id) {
    SDL_Window* v = SDL_GetWindowFromID(id);
    if (v == nullptr)
      return 1.0;
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(v, &w, &h);
    SDL_GL_GetDrawableSize(v, &pw, &ph);
    return w > 0 ? static_cast<double>(pw) / w : 1.0;
  }
  WindowId main_window() {
    std::erase_if(windows, [](WindowId id) { return SDL_GetWindowFromID(id) == nullptr; });
    return windows.empty() ? 0 : windows.front();
  }
  void to_window(WindowId id, WindowEvent user_event) {
    if (id == 0)
      id = main_window();
    if (id != 0)
      handler->window_event(*this, id, std::move(user_event));
  }

  void key(const SDL_KeyboardEvent& k) {
    const auto mods = modifiers_of(k.keysym.mod);
    if (mods != last_mods) {
      last_mods = mods;
      to_window(k.windowID, ev::ModifiersChanged{mods});
    }
    PlatformKey t;
    if (keyboard) {
      ModifierState m{(k.keysym.mod & KMOD_SHIFT) != 0, (k.keysym.mod & KMOD_CTRL) != 0,
                      (k.keysym.mod & KMOD_CAPS) != 0, (k.keysym.mod & KMOD_NUM) != 0,
                      (k.keysym.mod & KMOD_MODE) != 0};
      t = keyboard->translate(evdev_from_hid(static_cast<std::uint32_t>(k.keysym.scancode)), m,
                              k.state == SDL_PRESSED, k.repeat != 0);
    } else {
      t = key_without_keymap(k);
    }
    to_window(k.windowID, ev::KeyPress{std::move(t)});
  }

  void handle_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
      // Also what SIGINT and SIGTERM become: a close request of the main window.
      if (main_window() != 0) {
        to_window(0, ev::CloseRequested{});
      } else {
        quitting = true;
      }
      return;
    case SDL_WINDOWEVENT: {
      const WindowId id = e.window.windowID;
      switch (e.window.event) {
      case SDL_WINDOWEVENT_SIZE_CHANGED: {
        const auto [w, h] = physical_size(id);
        SDL_Window* v = SDL_GetWindowFromID(id);
        const bool enable = v != nullptr && (SDL_GetWindowFlags(v) & SDL_WINDOW_FULLSCREEN) != 0;
        to_window(id, ev::Resized{w, h, enable});
        return;
      }
      case SDL_WINDOWEVENT_EXPOSED:
        request_redraw(id);
        return;
      case SDL_WINDOWEVENT_CLOSE:
        to_window(id, ev::CloseRequested{});
        return;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        to_window(id, ev::Focus{true});
        return;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        to_window(id, ev::Focus{false});
        return;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        to_window(id, ev::ScaleChanged{scale_of(id)});
        return;
      default:
        return;
      }
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      key(e.key);
      return;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID)
        return;
      to_window(e.motion.windowID, ev::CursorMoved{e.motion.x * scale_of(e.motion.windowID),
                                                   e.motion.y * scale_of(e.motion.windowID)});
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID)
        return;
      MouseButton b = MouseButton::Other;
      if (e.button.button == SDL_BUTTON_LEFT)
        b = MouseButton::Left;
      if (e.button.button == SDL_BUTTON_RIGHT)
        b = MouseButton::Right;
      if (e.button.button == SDL_BUTTON_MIDDLE)
        b = MouseButton::Middle;
      to_window(e.button.windowID, ev::Button{b, e.type == SDL_MOUSEBUTTONDOWN});
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID)
        return;
      const double sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
      to_window(e.wheel.windowID,
                ev::Wheel{false, sign * e.wheel.preciseX, sign * e.wheel.preciseY});
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const WindowId id = e.tfinger.windowID != 0 ? e.tfinger.windowID : main_window();
      const auto [w, h] = physical_size(id);
      const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Started
                               : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                        : TouchPhase::Motion;
      to_window(id, ev::Touch{static_cast<std::uint64_t>(e.tfinger.fingerId), phase,
                              e.tfinger.x * w, e.tfinger.y * h});
      return;
    }
    case SDL_DROPFILE:
      if (e.drop.file != nullptr) {
        std::filesystem::path file_path(e.drop.file);
        SDL_free(e.drop.file);
        to_window(e.drop.windowID, ev::FileDropped{std::move(file_path)});
      }
      return;
    default:
      return; // the wake-up and everything else: the queue is drained after each batch
    }
  }

  // Rings are taken before the queue is looked at: whatever is queued later rings later, and
  // that ring ends the sleep below at once.
  bool wait_own(const Flow& flow, bool may_sleep, SDL_Event& e) {
    take_rings();
    if (termination(e) || SDL_PollEvent(&e) == 1)
      return true;
    if (!may_sleep)
      return false;
    sleep_on_bell(flow.kind == Flow::Kind::Until ? std::optional(flow.until) : std::nullopt);
    return termination(e) || SDL_PollEvent(&e) == 1;
  }

  // The quit event SDL would have made of the signal.
  static bool termination(SDL_Event& e) {
    if (!TERMINATION_ASKED.exchange(false))
      return false;
    e = SDL_Event{};
    e.type = SDL_QUIT;
    e.quit.timestamp = SDL_GetTicks();
    return true;
  }

  // Waits as `flow` says, never longer while a redraw is pending; true when `e` holds one.
  std::expected<bool, std::string> wait_event(const Flow& flow, SDL_Event& e) {
    const bool no_wait = !redraws.empty() || flow.kind == Flow::Kind::Poll;
    if (waiting_own)
      return wait_own(flow, !no_wait, e);
    if (no_wait)
      return SDL_PollEvent(&e) == 1;
    if (flow.kind == Flow::Kind::Until) {
      const auto remaining = flow.until - now();
      if (remaining <= Instant::duration::zero())
        return SDL_PollEvent(&e) == 1;
      // Rounded up, so the loop never wakes just before a deadline and spins on it.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
      // A zero here means the time ran out (SDL reports errors the same way, but the next
      // wait without a limit would report a broken queue).
      return SDL_WaitEventTimeout(&e, static_cast<int>(std::min<long long>(ms, INT_MAX))) == 1;
    }
    if (SDL_WaitEvent(&e) == 1)
      return true;
    return std::unexpected(std::string(SDL_GetError()));
  }

  std::expected<void, std::string> run() {
    handler->resumed(*this);
    Flow flow;
    while (!quitting) {
      SDL_Event e;
      auto waited = wait_event(flow, e);
      if (!waited)
        return std::unexpected(waited.error());
      bool got_event = *waited;
      while (got_event && !quitting) {
        handle_event(e);
        got_event = SDL_PollEvent(&e) == 1;
      }
      if (quitting)
        break;
      handler->user_events(*this);
      if (quitting)
        break;
      const std::set<WindowId> pending = std::exchange(redraws, {});
      for (WindowId id : pending) {
        if (SDL_GetWindowFromID(id) != nullptr)
          handler->window_event(*this, id, ev::RedrawRequested{});
        if (quitting)
          break;
      }
      if (quitting)
        break;
      flow = handler->about_to_wait(*this);
    }
    handler->exiting(*this);
    return {};
  }
};

SdlLoop::SdlLoop(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
SdlLoop::~SdlLoop() = default;

void SdlLoop::start_core() {
  // Its failure is create's to report: SDL_Init with the video flags tries again.
  (void)SDL_Init(0);
}

std::expected<std::unique_ptr<SdlLoop>, std::string> SdlLoop::create() {
  if (LOOP_CREATED.exchange(true))
    return std::unexpected(std::string("el event loop ya se creó una vez en este proceso"));
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const std::string requested = named != nullptr ? named : "";
  // Asked for no driver, SDL tries each in turn, Wayland's too; libwayland-client, finding no
  // runtime folder to look for a compositor in, prints an error of its own before failing.
  // There it is left out of the turn.
  const bool without_wayland =
      requested.empty() &&
      !wayland_reachable(std::getenv("WAYLAND_SOCKET"), std::getenv("WAYLAND_DISPLAY"),
                         std::getenv("XDG_RUNTIME_DIR"));
  if (without_wayland) {
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
      drivers.emplace_back(SDL_GetVideoDriver(i));
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers_without(drivers, "wayland").c_str());
  }
  const int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (without_wayland)
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (started != 0) {
    std::string error = SDL_GetError();
    SDL_Quit();
    return std::unexpected(std::move(error));
  }
  // With no display to reach, SDL falls back to a driver that shows nothing, and the program
  // would run unseen for ever. Such a driver is taken only when asked for by name.
  if (const char* chosen = SDL_GetCurrentVideoDriver();
      chosen != nullptr && is_invisible(chosen) && !asked_for(requested, chosen)) {
    std::string error =
        std::string("ningún display respondió; SDL solo ofrece el driver ") + chosen;
    SDL_Quit();
    return std::unexpected(std::move(error));
  }
  // The runtime never enables the platform input method; SDL starts with it on.
  SDL_StopTextInput();
  const Uint32 kind = SDL_RegisterEvents(1);
  if (kind == static_cast<Uint32>(-1)) {
    SDL_Quit();
    return std::unexpected(std::string("SDL_RegisterEvents: sin tipos de evento libres"));
  }
  auto impl = std::make_unique<Impl>();
  impl->wake_kind = kind;
  const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  // On X11 the keymap follows the server's keyboard layout; elsewhere the environment's.
  std::optional<XkbKeyboard::Names> names;
  if (driver == "x11")
    names = x_server_names();
  impl->keyboard = XkbKeyboard::create(names.value_or(XkbKeyboard::Names{}));
  // Without a bell, SDL's own wait, polling, still misses nothing.
  if ((driver == "offscreen" || driver == "dummy") && bell() >= 0)
    impl->wait_on_bell();
  impl->waker = std::make_shared<SdlWaker>(kind, impl->waiting_own);
  return std::unique_ptr<SdlLoop>(new SdlLoop(std::move(impl)));
}

std::shared_ptr<Waker> SdlLoop::waker() const {
  return m_impl->waker;
}

std::expected<void, std::string> SdlLoop::run(Handler& handler) {
  m_impl->handler = &handler;
  auto r = m_impl->run();
  m_impl->handler = nullptr;
  return r;
}

} // namespace tavok_ui::eventloop
