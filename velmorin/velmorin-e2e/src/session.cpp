/*
 * Drives the program under test from outside through Xlib and XTest. launch prepares a home folder
 * and an environment stripped of the caller's display, bus, folder and language variables, then
 * spawns the program with both output streams in a log under that home. wait_for_window must find
 * the program's viewable top-level window, matched by _NET_WM_PID, before screenshots and input
 * can act; until then, screenshots come back empty. running() reaps the child without blocking and
 * caches its status, and the destructor, wait_for and wait_exit all rely on that cache. Free
 * functions measure pixel shares and differences over rectangles clipped to the image.
 */
#include "velmorin_e2e/session.h"

#include "accessible.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// This is the POSIX process environment, walked by inherited_environment.
extern char** environ;

namespace velmorin_e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Pixels are 0xRRGGBB, so 0x3a7f20 gives red 58, green 127 and blue 32.
int red(std::uint32_t c) {
  return static_cast<int>((c >> 16) & 0xff);
}
int green(std::uint32_t c) {
  return static_cast<int>((c >> 8) & 0xff);
}
int blue(std::uint32_t c) {
  return static_cast<int>(c & 0xff);
}

// This is a prefix test, so "XDG_" matches every XDG variable and "LC_" matches every locale
// category.
bool starts_with(const char* s, const char* prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

// Variables the child must not inherit: they choose the display, the buses its accessibility
// bridge comes up on (only those a launch asks for), the folders and the language. The runtime
// folder stays: it is the desktop session's, not the home's, and holds its session bus (without
// one, libdbus under SDL forks at start-up to launch one).
bool replaced(const char* entry) {
  // The runtime folder is checked first; otherwise the "XDG_" prefix below would drop it too.
  if (starts_with(entry, "XDG_RUNTIME_DIR="))
    return false;
  for (const char* name :
       {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "DBUS_SESSION_BUS_ADDRESS=",
        "AT_SPI_BUS_ADDRESS=", "HOME=", "XDG_", "LANG=", "LANGUAGE=", "LC_"})
    if (starts_with(entry, name))
      return true;
  return false;
}

// Xlib's default handler ends the process on any error. A window listed by XQueryTree may be
// gone before its properties are read (the program makes and drops windows while starting):
// such a request simply yields nothing.
int ignore_x_error(Display*, XErrorEvent*) {
  // Returning 0 lets Xlib carry on, and the failed request's result is simply not used.
  return 0;
}

// Starts `program` with exactly `env`, its standard output and error both into `log`.
std::optional<pid_t> spawn_logged(const std::filesystem::path& program,
                                  std::vector<std::string> env, const std::filesystem::path& log) {
  // envp points into env's own strings; env is taken by value, so the pointers stay valid through
  // posix_spawn.
  std::vector<char*> envp;
  for (auto& entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File descriptor 1 is opened on the log, truncated, with mode 0600.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Standard error becomes a duplicate of descriptor 1, so both streams share one file offset and
  // appear in the order written.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string path = program.string();
  // The program gets its path as argv[0] and no other arguments.
  char* argv[] = {path.data(), nullptr};
  pid_t pid = -1;
  // posix_spawn returns an error number instead of setting errno; any nonzero value gives nullopt.
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return std::nullopt;
  return pid;
}

// An unreadable or missing log yields an empty string.
std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

std::vector<std::string> inherited_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!replaced(*e))
      env.emplace_back(*e);
  return env;
}

Ended run_to_end(const std::filesystem::path& program, const std::vector<std::string>& env,
                 const std::filesystem::path& log, std::chrono::milliseconds deadline) {
  Ended ended;
  const auto pid = spawn_logged(program, env, log);
  if (!pid)
    return ended;
  const auto end = Clock::now() + deadline;
  int status = 0;
  // Polls every 20 ms; waitpid with WNOHANG returns the pid only once the child has ended.
  while (waitpid(*pid, &status, WNOHANG) != *pid) {
    if (Clock::now() >= end) {
      // The child is killed and then reaped with a blocking wait; status stays empty, which is how
      // a timeout is marked.
      kill(*pid, SIGKILL);
      waitpid(*pid, &status, 0);
      ended.output = read_all(log);
      return ended;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A death by signal maps to 128 plus the signal number, so SIGKILL gives 137.
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ended.output = read_all(log);
  return ended;
}

double share(const Image& image, Rect area, const std::function<bool(std::uint32_t)>& test) {
  std::size_t hits = 0, total = 0;
  // The loops clip the area to the image: area {-10, 0, 20, 5} on a 15-pixel-wide image covers x 0
  // to 9, which is 50 pixels.
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, image.height); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, image.width); ++x) {
      ++total;
      hits += test(image.at(x, y)) ? 1 : 0;
    }
  return total == 0 ? 0.0 : static_cast<double>(hits) / static_cast<double>(total);
}

double difference(const Image& a, const Image& b, Rect area, int tolerance) {
  // A pixel differs if any channel differs by more than tolerance: 0x102030 against 0x112030 with
  // tolerance 1 counts as equal.
  const auto differ = [tolerance](std::uint32_t p, std::uint32_t q) {
    return std::abs(red(p) - red(q)) > tolerance || std::abs(green(p) - green(q)) > tolerance ||
           std::abs(blue(p) - blue(q)) > tolerance;
  };
  // Images of different sizes count as wholly different.
  if (a.width != b.width || a.height != b.height)
    return 1.0;
  std::size_t diff = 0, total = 0;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, a.height); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, a.width); ++x) {
      ++total;
      diff += differ(a.at(x, y), b.at(x, y)) ? 1 : 0;
    }
  return total == 0 ? 0.0 : static_cast<double>(diff) / static_cast<double>(total);
}

bool write_ppm(const Image& image, const std::filesystem::path& path) {
  std::ofstream out(path, std::ios::binary);
  // The P6 header is width, height and maximum 255, followed by three bytes per pixel, row by row.
  out << "P6\n" << image.width << ' ' << image.height << "\n255\n";
  for (const auto c : image.pixels) {
    const char rgb[3] = {static_cast<char>(red(c)), static_cast<char>(green(c)),
                         static_cast<char>(blue(c))};
    out.write(rgb, 3);
  }
  // Returns false if the file could not be opened or any write failed.
  return static_cast<bool>(out);
}

bool is_green(std::uint32_t c) {
  // Example: 0x308a40 has green 138, which is over 110, over 48 + 30 and over 64 + 30, so it
  // counts as green.
  return green(c) > 110 && green(c) > red(c) + 30 && green(c) > blue(c) + 30;
}
bool is_blue(std::uint32_t c) {
  return blue(c) > 110 && blue(c) > red(c) + 40 && blue(c) > green(c) + 15;
}
bool is_dark(std::uint32_t c) {
  return red(c) < 32 && green(c) < 32 && blue(c) < 32;
}

Rect status_line(int width) {
  // These offsets are fixed whatever the height: the status line covers rows 28 to 45, and the
  // canvas starts at row 24.
  return {0, 28, width, 18};
}
Rect canvas(int width, int height) {
  return {0, 24, width, height - 24};
}
bool shows_world(const Image& image) {
  const Rect area = canvas(image.width, image.height);
  // Needs more than 5% of the canvas green and more than 5% blue.
  return share(image, area, is_green) > 0.05 && share(image, area, is_blue) > 0.05;
}

// Holds the display connection, the window found for the program and its last known placement; the
// display closes with the session.
struct Session::X {
  Display* display = nullptr;
  Window window = 0;
  Rect placement;
  ~X() {
    if (display != nullptr)
      XCloseDisplay(display);
  }
};

std::unique_ptr<Session> Session::launch(const LaunchOptions& options) {
  std::unique_ptr<Session> session(new Session());
  session->m_x = std::make_unique<X>();
  // The error handler is process-wide and installed before the first X request, so errors from
  // every session are ignored.
  XSetErrorHandler(ignore_x_error);
  session->m_x->display = XOpenDisplay(options.display.c_str());
  // A display that cannot be opened fails the launch before anything is spawned.
  if (session->m_x->display == nullptr)
    return nullptr;

  const auto& home = options.home;
  // The folders are created up front, so the XDG paths passed below exist.
  std::filesystem::create_directories(home / ".config");
  std::filesystem::create_directories(home / ".local/share");
  std::filesystem::create_directories(home / ".local/state");
  std::filesystem::create_directories(home / ".cache");
  std::vector<std::string> env = inherited_environment();
  // These entries are appended after the stripped inherited ones, so each appears once, unless
  // extra_env below repeats a name; entries are not de-duplicated.
  env.push_back("DISPLAY=" + options.display);
  env.push_back("SDL_VIDEODRIVER=x11");
  env.push_back("HOME=" + home.string());
  env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
  env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
  env.push_back("XDG_STATE_HOME=" + (home / ".local/state").string());
  env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
  if (options.lang)
    env.push_back("LANG=" + *options.lang);
  for (const auto& [name, value] : options.extra_env)
    env.push_back(name + "=" + value);
  if (options.accessibility != Accessibility::Off) {
    // The bus is started on first use and shared by every later session of the same mode.
    const auto bus = accessible::desktop_bus(options.accessibility);
    if (!bus)
      return nullptr;
    env.push_back(bus->session);
    env.push_back(bus->a11y);
    // Only Reader sessions read the tree; Quiet sessions get a bus but no tree.
    session->m_accessible = options.accessibility == Accessibility::Reader;
  }
  // The log lives under the home folder and is truncated at each launch.
  session->m_log = home / "output.log";
  const auto pid = spawn_logged(options.program, env, session->m_log);
  if (!pid)
    return nullptr;
  session->m_pid = *pid;
  return session;
}

Session::~Session() {
  // Only a child not yet reaped is killed; the blocking wait then reaps it. If launch failed,
  // m_pid is still -1 and nothing is signalled.
  if (m_pid > 0 && !m_status) {
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
}

bool Session::wait_for_window(std::chrono::milliseconds deadline) {
  Display* d = m_x->display;
  const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", False);
  const auto end = Clock::now() + deadline;
  // Every 50 ms, scans only the root's direct children, and gives up early once the program has
  // ended.
  while (Clock::now() < end && running()) {
    Window root_back = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (XQueryTree(d, DefaultRootWindow(d), &root_back, &parent, &children, &n) != 0) {
      // The scan stops at the first match.
      for (unsigned int i = 0; i < n && m_x->window == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // Reads one CARDINAL item; Xlib hands back 32-bit-format items as longs, hence the
        // unsigned long cast below.
        if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data != nullptr && items == 1) {
          XWindowAttributes attributes;
          if (static_cast<int>(*reinterpret_cast<unsigned long*>(data)) == m_pid &&
              XGetWindowAttributes(d, children[i], &attributes) != 0 &&
              attributes.map_state == IsViewable) {
            m_x->window = children[i];
            m_x->placement = {attributes.x, attributes.y, attributes.width, attributes.height};
          }
        }
        if (data != nullptr)
          XFree(data);
      }
      if (children != nullptr)
        XFree(children);
    }
    // The found window is kept, so a later call returns true after one pass as long as the program
    // still runs.
    if (m_x->window != 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

int Session::width() const {
  // Width and height are 0 until a window has been found.
  return m_x->placement.w;
}
int Session::height() const {
  return m_x->placement.h;
}
Rect Session::placement() const {
  return m_x->placement;
}

Image Session::screenshot() {
  // A 65536-pixel square is clamped below to the whole window.
  return screenshot({0, 0, 1 << 16, 1 << 16});
}

Image Session::screenshot(Rect area) {
  Image image;
  XWindowAttributes attributes;
  if (m_x->window == 0 || XGetWindowAttributes(m_x->display, m_x->window, &attributes) == 0)
    return image;
  // Placement is refreshed on each shot, so width() and height() follow resizes.
  m_x->placement = {attributes.x, attributes.y, attributes.width, attributes.height};
  // Another program's window on the same display may cover ours, and covered pixels read back
  // as whatever is on top.
  XRaiseWindow(m_x->display, m_x->window);
  // XSync makes the server apply the raise before the pixels are read.
  XSync(m_x->display, False);
  // Example: for an 800×600 window and area {700, 550, 200, 100}, the result is x0 700, y0 550, w
  // 100 and h 50.
  const int x0 = std::clamp(area.x, 0, attributes.width);
  const int y0 = std::clamp(area.y, 0, attributes.height);
  const int w = std::min(area.w, attributes.width - x0);
  const int h = std::min(area.h, attributes.height - y0);
  if (w <= 0 || h <= 0)
    return image;
  XImage* x = XGetImage(m_x->display, m_x->window, x0, y0, static_cast<unsigned>(w),
                        static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (x == nullptr)
    return image;
  image.width = w;
  image.height = h;
  image.pixels.resize(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int xx = 0; xx < w; ++xx)
      image.pixels[static_cast<std::size_t>(y) * w + xx] =
          static_cast<std::uint32_t>(XGetPixel(x, xx, y) & 0xffffff);
  XDestroyImage(x);
  return image;
}

std::optional<Image> Session::wait_for(const std::function<bool(const Image&)>& ok,
                                       std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end && running()) {
    auto image = screenshot();
    // An empty screenshot, with width 0, is never passed to ok.
    if (image.width > 0 && ok(image))
      return image;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // A wait cut short by the program's end shows only as a failed wait: say why, once.
  if (!running() && !m_end_reported) {
    m_end_reported = true;
    std::cerr << "velmorin ended with status " << *m_status << " while a test waited; its output:\n"
              << output() << '\n';
  }
  return std::nullopt;
}

void Session::move(int x, int y) {
  Display* d = m_x->display;
  XRaiseWindow(d, m_x->window);
  int rx = 0, ry = 0;
  Window child = 0;
  // XTest motion uses screen coordinates, so window coordinates are translated through the root.
  XTranslateCoordinates(d, m_x->window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
  XFlush(d);
}

void Session::click(int x, int y, int button) {
  move(x, y);
  // Press and release are sent back to back, with no pause between them.
  XTestFakeButtonEvent(m_x->display, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(m_x->display, static_cast<unsigned>(button), False, CurrentTime);
  XFlush(m_x->display);
}

void Session::drag(int x0, int y0, int x1, int y1, int steps) {
  move(x0, y0);
  XTestFakeButtonEvent(m_x->display, 1, True, CurrentTime);
  XFlush(m_x->display);
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // Intermediate points use integer division: from 0 to 100 in 8 steps, step 3 lands at 37, and
    // the last step lands exactly on the target.
    move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  XTestFakeButtonEvent(m_x->display, 1, False, CurrentTime);
  XFlush(m_x->display);
}

void Session::button(int button, bool down) {
  XTestFakeButtonEvent(m_x->display, static_cast<unsigned>(button), down ? True : False,
                       CurrentTime);
  XFlush(m_x->display);
}

void Session::wheel(int x, int y, int notches) {
  move(x, y);
  // Buttons 4 and 5 are X's scroll-up and scroll-down buttons; zero notches only moves the
  // pointer.
  const unsigned button = notches > 0 ? 4 : 5;
  for (int i = 0; i < std::abs(notches); ++i) {
    XTestFakeButtonEvent(m_x->display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_x->display, button, False, CurrentTime);
  }
  XFlush(m_x->display);
}

void Session::key(const std::string& keysym, bool shift) {
  Display* d = m_x->display;
  // Focus is set before every key, so keys reach the program's window.
  XSetInputFocus(d, m_x->window, RevertToParent, CurrentTime);
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  const KeyCode shift_code = XKeysymToKeycode(d, XK_Shift_L);
  // An unknown keysym gives keycode 0, and then nothing is sent.
  if (code == 0)
    return;
  if (shift)
    XTestFakeKeyEvent(d, shift_code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shift)
    XTestFakeKeyEvent(d, shift_code, False, CurrentTime);
  XFlush(d);
}

void Session::chord(const std::string& modifier, const std::string& keysym) {
  Display* d = m_x->display;
  XSetInputFocus(d, m_x->window, RevertToParent, CurrentTime);
  const KeyCode held = XKeysymToKeycode(d, XStringToKeysym(modifier.c_str()));
  const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
  if (held == 0 || code == 0)
    return;
  XTestFakeKeyEvent(d, held, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XTestFakeKeyEvent(d, held, False, CurrentTime);
  XFlush(d);
}

void Session::type(const std::string& text) {
  for (const char c : text) {
    // Any other character is used as its own one-character keysym name, so 'a' becomes "a" and '7'
    // becomes "7".
    const std::string keysym = c == '-' ? "minus" : c == ' ' ? "space" : std::string(1, c);
    key(keysym);
  }
}

std::vector<AccessibleNode> Session::accessible_nodes() {
  // Without Reader, or once the program has ended, this returns empty without asking the bus.
  if (!m_accessible || !running())
    return {};
  return accessible::tree_of(m_pid);
}

std::optional<AccessibleNode>
Session::wait_for_node(const std::function<bool(const AccessibleNode&)>& ok,
                       std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // For a session without Reader, the loop never runs and nothing comes back at once.
  while (m_accessible && Clock::now() < end && running()) {
    for (auto& node : accessible_nodes())
      if (ok(node))
        return std::move(node);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

void Session::close_window() {
  Display* d = m_x->display;
  XEvent event{};
  // This is the WM_DELETE_WINDOW protocol message, sent with an empty event mask, so it goes to
  // the client that created the window.
  event.xclient.type = ClientMessage;
  event.xclient.window = m_x->window;
  event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, m_x->window, False, NoEventMask, &event);
  XFlush(d);
}

bool Session::running() {
  // The cached status is returned first: after a child has been reaped, waitpid on its pid no
  // longer reports it.
  if (m_status)
    return false;
  int status = 0;
  if (waitpid(m_pid, &status, WNOHANG) == m_pid)
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return !m_status;
}

std::optional<int> Session::wait_exit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  // Polls every 50 ms; returns nothing if the program is still running at the deadline.
  while (running() && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return m_status;
}

std::string Session::output() const {
  // Rereads the whole log on each call.
  return read_all(m_log);
}

} // namespace velmorin_e2e
