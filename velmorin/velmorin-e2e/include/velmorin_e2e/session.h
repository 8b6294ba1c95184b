// The real program in a real X window, driven from outside as a person would.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmorin_e2e {

// A window's pixels, 0xRRGGBB each, row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// Share of the pixels of `area` that `test` accepts (0 for an empty area).
double share(const Image& image, Rect area, const std::function<bool(std::uint32_t)>& test);
// Share of the pixels of `area` that differ between two images of one size, by more than
// `tolerance` in some channel (blending over a backdrop may shift a colour by a step or two).
double difference(const Image& a, const Image& b, Rect area, int tolerance = 0);

// Writes the image as a binary PPM, to look at a failing step; false when it cannot be written.
bool write_ppm(const Image& image, const std::filesystem::path& path);

bool is_green(std::uint32_t rgb);
bool is_blue(std::uint32_t rgb);
bool is_dark(std::uint32_t rgb);

// Places in the program's window, for a window `width` × `height` pixels.
// The status line, under the menubar.
Rect status_line(int width);
// Everything under the menubar's top strip: the map and the side panel.
Rect canvas(int width, int height);
// The default world on screen: land and water both present in the canvas.
bool shows_world(const Image& image);

// The environment a program started here inherits: this process's, without the variables
// that choose the display, the session and accessibility buses, the folders (the runtime
// folder excepted) and the language.
std::vector<std::string> inherited_environment();

// A program run to its end: its exit status (none when it did not end in time and was killed)
// and everything it wrote on standard output and error, in the order written.
struct Ended {
  std::optional<int> status;
  std::string output;
};
// Runs `program` with exactly `env` as its environment, its output kept in `log`.
Ended run_to_end(const std::filesystem::path& program, const std::vector<std::string>& env,
                 const std::filesystem::path& log, std::chrono::milliseconds deadline);

// What the program finds of a desktop's accessibility.
enum class Accessibility {
  // No session bus nor accessibility bus is named to it: its accessibility bridge stays down.
  Off,
  // A session bus of this process's own, with the accessibility bus its launcher starts, where
  // no screen reader listens: the bridge comes up but no tree is built.
  Quiet,
  // The same where a screen reader has said it listens, as one does when it starts: the
  // program publishes its tree, which Session::accessible_nodes reads.
  Reader,
};

struct LaunchOptions {
  std::filesystem::path program;
  std::string display;             // e.g. ":57"
  std::filesystem::path home;      // HOME and the XDG folders live under it
  std::optional<std::string> lang; // LANG; unset when empty
  std::vector<std::pair<std::string, std::string>> extra_env;
  // Launching fails (standard error says why) when the bus this asks for cannot be started.
  Accessibility accessibility = Accessibility::Off;
};

// A node of the program's accessibility tree, as a screen reader reads it.
struct AccessibleNode {
  std::string role; // the role's name, e.g. "push button"
  std::string name;
  Rect bounds; // in window pixels
};

// One run of the program. The destructor kills it if it is still running.
class Session {
public:
  static std::unique_ptr<Session> launch(const LaunchOptions& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Waits for the program's top-level window; false when it does not appear in time.
  bool wait_for_window(std::chrono::milliseconds deadline);
  int width() const;
  int height() const;
  // Where the window lies on its screen (with no window manager its parent is the screen)
  // and its size, as the last look at it found them.
  Rect placement() const;

  Image screenshot();
  // Only `area` of the window, in an image of the area's size.
  Image screenshot(Rect area);
  // Polls screenshots until `ok` holds; the last image taken, or nothing on timeout.
  std::optional<Image> wait_for(const std::function<bool(const Image&)>& ok,
                                std::chrono::milliseconds deadline);

  // Input, in window coordinates.
  void move(int x, int y);
  void click(int x, int y, int button = 1);
  void drag(int x0, int y0, int x1, int y1, int steps = 8);
  // Presses (down) or releases a mouse button where the pointer is.
  void button(int button, bool down);
  void wheel(int x, int y, int notches); // > 0 scrolls up (away from the user)
  void key(const std::string& keysym, bool shift = false);
  // `keysym` pressed while `modifier` (a keysym such as "Control_L") is held.
  void chord(const std::string& modifier, const std::string& keysym);
  // Types `text` key by key; only lower-case letters, digits, '-' and ' ' are known.
  void type(const std::string& text);

  // The window's accessibility tree, depth first, as the program last published it; empty
  // while it has published none, or when launched without Accessibility::Reader.
  std::vector<AccessibleNode> accessible_nodes();
  // Polls the tree until a node that `ok` accepts shows: that node, or nothing on timeout.
  std::optional<AccessibleNode> wait_for_node(const std::function<bool(const AccessibleNode&)>& ok,
                                              std::chrono::milliseconds deadline);

  // Asks the window to close as a window manager would.
  void close_window();
  // The exit status once the program has ended, or nothing when it is still running.
  std::optional<int> wait_exit(std::chrono::milliseconds deadline);
  bool running();
  int pid() const { return m_pid; }
  // Everything the program wrote on stdout and stderr so far.
  std::string output() const;

private:
  Session() = default;
  struct X;
  std::unique_ptr<X> m_x;
  int m_pid = -1;
  bool m_accessible = false;
  std::optional<int> m_status;
  bool m_end_reported = false;
  std::filesystem::path m_log;
};

} // namespace velmorin_e2e
