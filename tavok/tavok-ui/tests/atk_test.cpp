// The tree on the accessibility bus, read back as a screen reader does: the test runs its own
// session bus (which starts the accessibility bus on demand), says there that a screen reader
// listens as one does, publishes a tree through ATK's bridge, and runs itself again as a
// libatspi client that walks the tree and clicks a node.
#include "a11y/atk.h"

#include <tavok_compositor/render/montaje.h>

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavok_ui::a11y {
namespace {

using tavok_compositor::pt;
using V = tavok_compositor::View<std::string>;

constexpr const char* kReader = "TAVOK_LECTOR_ATSPI";
constexpr const char* kCycle = "TAVOK_CICLO_ATSPI";
constexpr const char* kTitle = "ventana de prueba a11y";
// The line a reader child writes once it listens.
constexpr const char* kReady = "READY\n";

// One line per node, depth first: depth, role name, name, child count, action names.
void dump(AtspiAccessible* a, int depth, std::string& output, AtspiAccessible** click) {
  GError* e = nullptr;
  gchar* role = atspi_accessible_get_role_name(a, &e);
  gchar* name = atspi_accessible_get_name(a, &e);
  const int n = atspi_accessible_get_child_count(a, &e);
  std::string actions;
  if (AtspiAction* act = atspi_accessible_get_action_iface(a)) {
    const int k = atspi_action_get_n_actions(act, &e);
    for (int i = 0; i < k; ++i) {
      gchar* an = atspi_action_get_action_name(act, i, &e);
      actions += std::string(an ? an : "?") + ",";
      g_free(an);
    }
    if (std::string(name ? name : "") == "Guardar")
      *click = a;
    g_object_unref(act);
  }
  std::string value;
  if (AtspiValue* val = atspi_accessible_get_value_iface(a)) {
    gchar* t = atspi_value_get_text(val, &e);
    value = t ? t : "";
    g_free(t);
    g_object_unref(val);
  }
  output += "NODO " + std::to_string(depth) + "|" + (role ? role : "") + "|" + (name ? name : "") +
            "|" + std::to_string(n) + "|" + actions + "|" + value + "\n";
  g_free(role);
  g_free(name);
  for (int i = 0; i < n; ++i)
    if (AtspiAccessible* h = atspi_accessible_get_child_at_index(a, i, &e))
      dump(h, depth + 1, output, click);
}

// The application of the process that started this one, as a reader finds it on the desktop;
// none when it does not show within a few seconds (it registers when its bridge comes up).
AtspiAccessible* parents_application() {
  if (atspi_init() != 0)
    return nullptr;
  const auto parent = static_cast<guint>(getppid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < apps; ++i) {
      AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (app && atspi_accessible_get_process_id(app, nullptr) == parent)
        return app;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// The screen reader's side, run only in the child process: the window's tree, one line a node,
// and a click on "Guardar".
TEST(AtspiReader, Dump) {
  if (!std::getenv(kReader) || std::getenv(kCycle))
    GTEST_SKIP() << "runs inside AtkBridge only";
  AtspiAccessible* app = parents_application();
  ASSERT_TRUE(app);
  AtspiAccessible* window = atspi_accessible_get_child_at_index(app, 0, nullptr);
  ASSERT_TRUE(window);
  std::string output;
  AtspiAccessible* click = nullptr;
  dump(window, 0, output, &click);
  if (click) {
    AtspiAction* act = atspi_accessible_get_action_iface(click);
    atspi_action_do_action(act, 0, nullptr);
  }
  std::fputs(output.c_str(), stdout);
  std::fflush(stdout);
}

// A reader's look before it says it listens: the application and how many children it shows.
TEST(AtspiReader, Application) {
  if (!std::getenv(kReader) || std::getenv(kCycle))
    GTEST_SKIP() << "runs inside AtkBridge only";
  AtspiAccessible* app = parents_application();
  ASSERT_TRUE(app);
  std::printf("APPLICATION %d\n", atspi_accessible_get_child_count(app, nullptr));
  std::fflush(stdout);
}

// What the reader of AtspiReader.Changes hears: its events, one line each, named by the node
// they come from.
struct Heard {
  AtspiAccessible* window = nullptr;
  std::vector<AtspiAccessible*> widgets; // ids 1001, 1002, …
  std::vector<std::string> lines;
  bool done = false;

  std::string name_of(AtspiAccessible* a) const {
    if (a == window)
      return "window";
    const auto it = std::find(widgets.begin(), widgets.end(), a);
    return it == widgets.end() ? "other" : std::to_string(1001 + (it - widgets.begin()));
  }
};

// The states a reader says of a widget, those a view change can turn.
std::string states_said(AtspiAccessible* a) {
  static constexpr std::pair<AtspiStateType, const char*> kSaid[] = {
      {ATSPI_STATE_CHECKABLE, "checkable"},   {ATSPI_STATE_CHECKED, "checked"},
      {ATSPI_STATE_EXPANDABLE, "expandable"}, {ATSPI_STATE_EXPANDED, "expanded"},
      {ATSPI_STATE_FOCUSABLE, "focusable"},   {ATSPI_STATE_FOCUSED, "focused"},
      {ATSPI_STATE_READ_ONLY, "read-only"},   {ATSPI_STATE_REQUIRED, "required"}};
  AtspiStateSet* set = atspi_accessible_get_state_set(a);
  std::string said;
  for (const auto& [state, name] : kSaid)
    if (atspi_state_set_contains(set, state))
      said += std::string(said.empty() ? "" : ",") + name;
  g_object_unref(set);
  return said;
}

// The reader's side of AViewChangeTellsTheReaderWhatEachIdNowIs, run only in the child process:
// it learns the window's widgets, listens to role and state changes, says it is ready, and
// once the window's name changes (the parent's last step) writes what it heard and what the
// widgets now are.
TEST(AtspiReader, Changes) {
  if (!std::getenv(kReader) || std::getenv(kCycle))
    GTEST_SKIP() << "runs inside AtkBridge only";
  AtspiAccessible* app = parents_application();
  ASSERT_TRUE(app);
  Heard heard;
  heard.window = atspi_accessible_get_child_at_index(app, 0, nullptr);
  ASSERT_TRUE(heard.window);
  AtspiAccessible* panel = atspi_accessible_get_child_at_index(heard.window, 0, nullptr);
  ASSERT_TRUE(panel);
  const int n = atspi_accessible_get_child_count(panel, nullptr);
  for (int i = 0; i < n; ++i) {
    heard.widgets.push_back(atspi_accessible_get_child_at_index(panel, i, nullptr));
    // Read as a reader that has shown the widget, so that what it keeps must be told again.
    g_free(atspi_accessible_get_role_name(heard.widgets.back(), nullptr));
    states_said(heard.widgets.back());
  }

  AtspiEventListener* listener = atspi_event_listener_new(
      [](AtspiEvent* e, void* data) {
        auto& h = *static_cast<Heard*>(data);
        const std::string type = e->type ? e->type : "";
        const std::string source = h.name_of(e->source);
        if (type == "object:property-change:accessible-name" && source == "window")
          h.done = true;
        else if (type == "object:property-change:accessible-role")
          h.lines.push_back(source + " role");
        else if (type.rfind("object:state-changed:", 0) == 0)
          h.lines.push_back(source + " " + type.substr(21) + " " + std::to_string(e->detail1));
        g_boxed_free(ATSPI_TYPE_EVENT, e);
      },
      &heard, nullptr);
  const char* const kinds[] = {"object:property-change:accessible-role",
                               "object:property-change:accessible-name", "object:state-changed"};
  for (const char* kind : kinds)
    ASSERT_TRUE(atspi_event_listener_register(listener, kind, nullptr)) << kind;
  // The registry tells the application of the listeners before it answers; a call to the
  // application after that reaches it after the registry's word, so once answered, the
  // application sends these events.
  AtspiComponent* component = atspi_accessible_get_component_iface(heard.window);
  ASSERT_TRUE(component);
  g_free(atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr));
  g_object_unref(component);
  std::fputs(kReady, stdout);
  std::fflush(stdout);

  // A tick wakes the loop now and then, so that the limit ends the wait should the window's
  // name never change.
  const guint tick = g_timeout_add(
      100, [](gpointer) { return gboolean(G_SOURCE_CONTINUE); }, nullptr);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!heard.done && std::chrono::steady_clock::now() < limit)
    g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  EXPECT_TRUE(heard.done);

  for (const auto& line : heard.lines)
    std::printf("EVENT %s\n", line.c_str());
  for (AtspiAccessible* w : heard.widgets) {
    gchar* role = atspi_accessible_get_role_name(w, nullptr);
    std::printf("NOW %s %s|%s\n", heard.name_of(w).c_str(), role ? role : "",
                states_said(w).c_str());
    g_free(role);
  }
  std::fflush(stdout);
  for (const char* kind : kinds)
    atspi_event_listener_deregister(listener, kind, nullptr);
  g_object_unref(listener);
}

// The first line a command prints.
std::string first_line(FILE* f) {
  char line[512] = {};
  if (!std::fgets(line, sizeof line, f))
    return {};
  std::string s(line);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
    s.pop_back();
  return s;
}

bool bus_tools_installed() {
  return access("/usr/bin/dbus-daemon", X_OK) == 0 && access("/usr/bin/dbus-send", X_OK) == 0 &&
         access("/usr/libexec/at-spi-bus-launcher", X_OK) == 0;
}

// A private session bus for this process and the children it starts; the accessibility bus
// is started on demand through it. Ended however the test ends; the accessibility bus it
// started goes with it.
class PrivateBus {
public:
  PrivateBus() {
    // The accessibility bus keeps its socket in the runtime folder, named after the display;
    // a folder of its own keeps tests that run at once apart.
    std::string runtime = (std::filesystem::temp_directory_path() / "tavok-atspi-XXXXXX").string();
    if (!mkdtemp(runtime.data()))
      return;
    m_runtime = runtime;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The accessibility bus's address is also published on the X display's root window,
    // which tests running at once share: without a display (here, and in the launcher the bus
    // starts with this environment) each finds its own bus.
    unsetenv("DISPLAY");
    // The bus's launcher keeps the accessibility status in GSettings: in memory, a reader
    // saying it listens here leaves the user's settings alone.
    FILE* f = popen("GSETTINGS_BACKEND=memory "
                    "dbus-daemon --session --fork --print-address=1 --print-pid=1",
                    "r");
    if (!f)
      return;
    m_address = first_line(f);
    m_pid = static_cast<pid_t>(std::atol(first_line(f).c_str()));
    pclose(f);
    if (!up())
      return;
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
  }
  ~PrivateBus() {
    // The forked daemon leads a process group of its own, which the accessibility bus and
    // registry it started share: ended together, none is left behind should one miss the
    // others' going.
    if (m_pid > 0)
      kill(-m_pid, SIGTERM);
    std::error_code ignored;
    if (!m_runtime.empty())
      std::filesystem::remove_all(m_runtime, ignored);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  bool up() const { return !m_address.empty() && m_pid > 0; }

  // Sets a property of the desktop's accessibility status ("IsEnabled",
  // "ScreenReaderEnabled") as a screen reader does when it starts or stops; what went wrong,
  // empty when it is set.
  std::string set_status(const std::string& property, bool on) const {
    const std::string command =
        "dbus-send --bus='" + m_address +
        "' --print-reply --dest=org.a11y.Bus /org/a11y/bus "
        "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:" +
        property + " variant:boolean:" + (on ? "true" : "false") + " 2>&1";
    FILE* f = popen(command.c_str(), "r");
    if (!f)
      return "cannot run dbus-send";
    std::string output;
    char chunk[512];
    while (const std::size_t n = std::fread(chunk, 1, sizeof chunk, f))
      output.append(chunk, n);
    return pclose(f) == 0 ? std::string() : "dbus-send failed: " + output;
  }

private:
  std::string m_runtime;
  std::string m_address;
  pid_t m_pid = 0;
};

// Runs this program again with only `filter`, `variable` set to 1 and `extra` added to the
// environment; returns its exit status and what it wrote to standard output (and to standard
// error when `with_errors`). `on_ready` runs once, while the child goes on, when the child
// writes the line kReady.
std::pair<int, std::string> run_self(const char* filter, const char* variable,
                                     const std::vector<std::pair<const char*, const char*>>& extra,
                                     bool with_errors,
                                     const std::function<void()>& on_ready = nullptr) {
  int fds[2];
  if (pipe(fds) != 0)
    return {-1, {}};
  const pid_t child = fork();
  if (child == 0) {
    dup2(fds[1], STDOUT_FILENO);
    if (with_errors)
      dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    setenv(variable, "1", 1);
    for (const auto& [name, value] : extra)
      setenv(name, value, 1);
    std::string option = std::string("--gtest_filter=") + filter;
    char* args[] = {const_cast<char*>("/proc/self/exe"), option.data(), nullptr};
    execv("/proc/self/exe", args);
    _exit(127);
  }
  close(fds[1]);
  std::string output;
  char chunk[4096];
  ssize_t n;
  bool ready = false;
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
    output.append(chunk, static_cast<std::size_t>(n));
    if (on_ready && !ready && output.find(kReady) != std::string::npos) {
      ready = true;
      on_ready();
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return {status, output};
}

// The bridge's side: skipped inside the child processes it starts; runs on a bus of its own.
class AtkBridge : public ::testing::Test {
protected:
  void SetUp() override {
    if (std::getenv(kReader) || std::getenv(kCycle))
      GTEST_SKIP();
    if (!bus_tools_installed())
      GTEST_SKIP() << "dbus-daemon, dbus-send or at-spi2-core is not installed";
    m_bus.emplace();
    ASSERT_TRUE(m_bus->up());
  }

  std::optional<PrivateBus> m_bus;
};

// What the layer sends the runtime, from the bridge's thread, for the test to wait on.
class Received {
public:
  std::function<void(AccessibilityEvent)> sender() {
    return [this](AccessibilityEvent e) {
      std::lock_guard lock(m_mutex);
      m_events.push_back(std::move(e));
      m_arrived.notify_all();
    };
  }
  int count(AccessibilityEvent::Kind kind) {
    std::lock_guard lock(m_mutex);
    return count_held(kind);
  }
  // Whether an event of `kind` has arrived within 20 s.
  bool wait_for(AccessibilityEvent::Kind kind) {
    return wait_until([&] { return count_held(kind) > 0; });
  }
  // Whether a click on `node` has arrived within 20 s.
  bool wait_for_click(std::uint64_t node) {
    return wait_until([&] {
      return std::any_of(m_events.begin(), m_events.end(), [&](const AccessibilityEvent& e) {
        return e.kind == AccessibilityEvent::Kind::Action && e.node == node &&
               e.action == AccessibilityEvent::Action::Click;
      });
    });
  }

private:
  // With `m_mutex` held.
  int count_held(AccessibilityEvent::Kind kind) const {
    return static_cast<int>(std::count_if(m_events.begin(), m_events.end(),
                                          [&](const auto& e) { return e.kind == kind; }));
  }
  template <class Done> bool wait_until(Done done) {
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::seconds(20), done);
  }

  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<AccessibilityEvent> m_events;
};

// Returns once the bridge's loop has handled every tree handed to it before: a call queued
// on its context after the tree's wake runs after the wake's publish. GLib hands the call over
// under locks the thread sanitizer cannot see, so the promise crosses under a mutex of ours;
// holding it while the promise is set also keeps the promise alive until the call is done.
bool bridge_caught_up() {
  static std::mutex handover;
  static std::promise<void>* waiting = nullptr;
  std::promise<void> done;
  auto caught_up = done.get_future();
  {
    std::lock_guard lock(handover);
    waiting = &done;
  }
  g_main_context_invoke(
      g_main_context_default(),
      [](gpointer) -> gboolean {
        std::lock_guard lock(handover);
        if (waiting != nullptr) {
          waiting->set_value();
          waiting = nullptr;
        }
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const bool ready = caught_up.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  std::lock_guard lock(handover);
  waiting = nullptr;
  return ready;
}

// The window of a tool bar with a button, a check box and a slider at `volume`, built as the
// runtime builds it from the mounted view.
Update toolbar_window(const std::string& volume) {
  tavok_compositor::LayoutTree tree;
  std::vector<V> children;
  children.push_back(V{}.size(pt(80), pt(20)).role(0).aria_label("Guardar").on_click("g"));
  children.push_back(V{}.size(pt(80), pt(20)).role(3).aria_label("Activa").aria_checked(true));
  children.push_back(V{}.size(pt(80), pt(20)).role(9).aria_label("Volumen").aria_value(volume));
  const auto mounted = tavok_compositor::render::montaje::mount(
      tree, V{}.column().aria_label("panel").role(12).children(std::move(children)));
  tavok_text::Typesetter ts;
  const auto layout = tree.compute_with_measure_reciclando(
      mounted.root, 200, 100, tavok_compositor::render::montaje::LeafMeasure{ts, mounted},
      std::nullopt);
  if (!layout) {
    ADD_FAILURE() << "no layout";
    return {};
  }
  return build_tree(mounted, *layout, std::nullopt, kTitle, 1);
}

// The reader's lines for the tool bar window with the slider at `volume`.
std::vector<std::string> toolbar_lines(const std::string& volume) {
  const std::string window = std::string("0|frame|") + kTitle + "|1||";
  return {window, "1|tool bar|panel|3||", "2|push button|Guardar|0|click,|",
          "2|check box|Activa|0||", "2|slider|Volumen|0||" + volume};
}

// The lines of `output` that start with `prefix`, without it.
std::vector<std::string> lines_of(const std::string& output, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind(prefix, 0) == 0)
      found.push_back(l.substr(prefix.size()));
  return found;
}

// The tree a reader reads: the "NODO" lines of a Dump run.
std::vector<std::string> read_tree(const std::string& output) {
  return lines_of(output, "NODO ");
}

// Nothing is built while no reader listens, though the application is on the bus for one to
// find. A reader that then says it listens (as Orca does) gets the tree at once, reads it,
// clicks in it and reads its changes; once no one listens, nothing is built again.
TEST_F(AtkBridge, AReaderStartingLaterGetsTheTreeAndItsChanges) {
  Received received;
  auto adapter = create_atk_adapter(received.sender());
  ASSERT_TRUE(adapter);
  int builds = 0;
  const auto counted = [&builds](const std::string& volume) {
    return [&builds, volume] {
      ++builds;
      return toolbar_window(volume);
    };
  };
  adapter->update_if_active(counted("7"));
  const auto [looked, application] = run_self("AtspiReader.Application", kReader, {}, false);
  EXPECT_TRUE(WIFEXITED(looked) && WEXITSTATUS(looked) == 0) << application;
  EXPECT_NE(application.find("APPLICATION 0"), std::string::npos) << application;
  adapter->update_if_active(counted("7"));
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(received.count(AccessibilityEvent::Kind::InitialTree), 0);

  ASSERT_EQ(m_bus->set_status("ScreenReaderEnabled", true), "");
  ASSERT_TRUE(received.wait_for(AccessibilityEvent::Kind::InitialTree));
  adapter->update_if_active(counted("7"));
  EXPECT_EQ(builds, 1);
  ASSERT_TRUE(bridge_caught_up());
  const auto [state, output] = run_self("AtspiReader.Dump", kReader, {}, false);
  EXPECT_EQ(read_tree(output), toolbar_lines("7")) << output;
  EXPECT_TRUE(WIFEXITED(state) && WEXITSTATUS(state) == 0) << output;
  // The reader's call may give up waiting on a loaded machine before the bridge carries it out.
  EXPECT_TRUE(received.wait_for_click(1001));

  adapter->update_if_active(counted("8"));
  ASSERT_TRUE(bridge_caught_up());
  const auto [state_after, output_after] = run_self("AtspiReader.Dump", kReader, {}, false);
  EXPECT_EQ(read_tree(output_after), toolbar_lines("8")) << output_after;

  // The bus's launcher turns "IsEnabled" on with "ScreenReaderEnabled" but not off with it.
  ASSERT_EQ(m_bus->set_status("ScreenReaderEnabled", false), "");
  ASSERT_EQ(m_bus->set_status("IsEnabled", false), "");
  ASSERT_TRUE(received.wait_for(AccessibilityEvent::Kind::Disabled));
  adapter->update_if_active(counted("9"));
  EXPECT_EQ(builds, 2);
}

// A window of five widgets, ids 1001 to 1005, before and after a view change that keeps every
// name but makes each id stand for a widget of another kind, or in another state: a label
// turns check box, another turns tree item, a text field turns read-only and required and
// stops taking the focus, and a plain box turns the focused button.
Update reused_ids_window(bool changed, const std::string& title = "ventana") {
  Update a;
  a.tree_id = 7;
  Node root;
  root.id = kRootId;
  root.role = Role::Window;
  root.label = title;
  root.children = {kMountedBase};
  a.nodes.push_back(root);
  Node panel;
  panel.id = kMountedBase;
  panel.role = Role::Group;
  for (std::uint64_t k = 1; k <= 5; ++k)
    panel.children.push_back(kMountedBase + k);
  a.nodes.push_back(panel);
  auto widget = [&](std::uint64_t k, Role role, const char* label) -> Node& {
    Node n;
    n.id = kMountedBase + k;
    n.role = role;
    n.label = label;
    return a.nodes.emplace_back(std::move(n));
  };
  widget(1, Role::Button, "Guardar").actions = kClick;
  if (changed)
    widget(2, Role::CheckBox, "Nota").toggled = false;
  else
    widget(2, Role::Label, "Nota");
  if (changed)
    widget(3, Role::TreeItem, "Rama").expanded = false;
  else
    widget(3, Role::Label, "Rama");
  Node& field = widget(4, Role::TextField, "Nombre");
  if (changed) {
    field.read_only = true;
    field.required = true;
  } else {
    field.actions = kFocus;
  }
  if (changed)
    widget(5, Role::Button, "Enviar").actions = kClick | kFocus;
  else
    widget(5, Role::Container, "Enviar");
  a.focus = changed ? kMountedBase + 5 : kMountedBase + 1;
  return a;
}

// Ids are positions, so after a view change an object a reader has read may stand for another
// widget: the reader hears each new role, each state that differs (also one that was absent,
// as checkable and expandable are for a node without a checked or expanded state), and the
// old focus losing the focus before the new one gains it; and reads the new values back.
TEST_F(AtkBridge, AViewChangeTellsTheReaderWhatEachIdNowIs) {
  Received received;
  auto adapter = create_atk_adapter(received.sender());
  ASSERT_TRUE(adapter);
  ASSERT_EQ(m_bus->set_status("ScreenReaderEnabled", true), "");
  ASSERT_TRUE(received.wait_for(AccessibilityEvent::Kind::InitialTree));
  adapter->update_if_active([] { return reused_ids_window(false); });
  ASSERT_TRUE(bridge_caught_up());

  // Each tree is published before the next is handed over: a newer one would replace it.
  const auto [state, output] = run_self("AtspiReader.Changes", kReader, {}, false, [&] {
    adapter->update_if_active([] { return reused_ids_window(true); });
    EXPECT_TRUE(bridge_caught_up());
    adapter->update_if_active([] { return reused_ids_window(true, "fin"); });
  });
  EXPECT_TRUE(WIFEXITED(state) && WEXITSTATUS(state) == 0) << output;
  EXPECT_EQ(lines_of(output, "EVENT "),
            (std::vector<std::string>{"1002 role", "1002 checkable 1", "1003 role",
                                      "1003 expandable 1", "1004 focusable 0", "1004 required 1",
                                      "1004 read-only 1", "1005 role", "1005 focusable 1",
                                      "1001 focused 0", "1005 focused 1"}))
      << output;
  EXPECT_EQ(lines_of(output, "NOW "),
            (std::vector<std::string>{"1001 push button|", "1002 check box|checkable",
                                      "1003 tree item|expandable", "1004 entry|read-only,required",
                                      "1005 push button|focusable,focused"}))
      << output;
}

// A window whose panel holds two fixed buttons and, every other update, a toast: the node of
// the toast comes and goes as it does when a toast appears and expires.
Update window_with_toast(bool toast) {
  Update a;
  a.tree_id = 7;
  Node root;
  root.id = kRootId;
  root.role = Role::Window;
  root.label = "ventana";
  root.children = {kMountedBase};
  Node panel;
  panel.id = kMountedBase;
  panel.role = Role::Group;
  panel.children = {kMountedBase + 1, kMountedBase + 2};
  std::vector<Node> leaves;
  for (std::uint64_t k = 1; k <= 3; ++k) {
    if (k == 3 && !toast)
      break;
    Node n;
    n.id = kMountedBase + k;
    n.role = k == 3 ? Role::Alert : Role::Button;
    n.label = k == 3 ? "aviso" : "boton " + std::to_string(k);
    leaves.push_back(std::move(n));
  }
  if (toast)
    panel.children.push_back(kMountedBase + 3);
  a.nodes.push_back(std::move(root));
  a.nodes.push_back(std::move(panel));
  for (auto& n : leaves)
    a.nodes.push_back(std::move(n));
  return a;
}

// GLib's CRITICAL and WARNING messages, from any thread.
std::atomic<int> g_glib_complaints{0};

// Runs only in the child process that NodesComeAndGoWithoutFreedObjects starts, where a
// reader listens before the application starts.
TEST(AtspiCycle, ToastsComeAndGo) {
  if (!std::getenv(kCycle))
    GTEST_SKIP() << "runs inside AtkBridge only";
  g_log_set_default_handler(
      [](const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))
          g_glib_complaints.fetch_add(1);
        std::fprintf(stderr, "glib %s: %s\n", domain ? domain : "", message);
      },
      nullptr);
  Received received;
  auto adapter = create_atk_adapter(received.sender());
  ASSERT_TRUE(adapter);
  ASSERT_TRUE(received.wait_for(AccessibilityEvent::Kind::InitialTree));
  // Each tree published before the next is handed over, so that every one comes and goes.
  int builds = 0;
  for (int i = 0; i < 40; ++i) {
    adapter->update_if_active([i, &builds] {
      ++builds;
      return window_with_toast(i % 2 == 1);
    });
    ASSERT_TRUE(bridge_caught_up());
  }
  EXPECT_EQ(builds, 40);
  EXPECT_EQ(g_glib_complaints.load(), 0);
}

// Each freed object is returned to the allocator at once (not kept in GLib's slices), so a
// use after free is a report in the sanitizer build and a GLib complaint in any build.
TEST_F(AtkBridge, NodesComeAndGoWithoutFreedObjects) {
  ASSERT_EQ(m_bus->set_status("ScreenReaderEnabled", true), "");
  const auto [status, output] =
      run_self("AtspiCycle.*", kCycle, {{"G_SLICE", "always-malloc"}}, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
} // namespace tavok_ui::a11y
