// The tree on the accessibility bus, read back as a screen reader does: the test runs its own
// session bus (which starts the accessibility bus on demand), publishes a tree through ATK's
// bridge, and runs itself again as a libatspi client that walks the tree and clicks a node.
#ifdef TAVOK_UI_ATSPI
#include "a11y/atk.h"

#include <tavok_compositor/render/montaje.h>

#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The screen reader's side, run only in the child process.
TEST(AtspiReader, Dump) {
  if (!std::getenv(kReader) || std::getenv(kCycle))
    GTEST_SKIP() << "runs inside AtkBridge only";
  ASSERT_EQ(atspi_init(), 0);
  AtspiAccessible* window = nullptr;
  // The application registers when its bridge comes up; look for it a bounded number of times.
  for (int attempt = 0; attempt < 100 && !window; ++attempt) {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int apps = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < apps && !window; ++i) {
      AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
      if (!app || atspi_accessible_get_child_count(app, nullptr) < 1)
        continue;
      AtspiAccessible* v = atspi_accessible_get_child_at_index(app, 0, nullptr);
      gchar* name = v ? atspi_accessible_get_name(v, nullptr) : nullptr;
      if (name && std::string(name) == kTitle)
        window = v;
      g_free(name);
    }
    if (!window)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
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
  return access("/usr/bin/dbus-daemon", X_OK) == 0 &&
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
    FILE* f = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!f)
      return;
    m_address = first_line(f);
    m_pid = static_cast<pid_t>(std::atol(first_line(f).c_str()));
    pclose(f);
    if (!up())
      return;
    setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    // The accessibility bus's address is also published on the X display's root window,
    // which tests running at once share: without a display each finds its own bus.
    unsetenv("DISPLAY");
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

private:
  std::string m_runtime;
  std::string m_address;
  pid_t m_pid = 0;
};

// Runs this program again with only `filter`, `variable` set to 1 and `extra` added to the
// environment; returns its exit status and what it wrote to standard output (and to standard
// error when `with_errors`).
std::pair<int, std::string> run_self(const char* filter, const char* variable,
                                     const std::vector<std::pair<const char*, const char*>>& extra,
                                     bool with_errors) {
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
  while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
    output.append(chunk, static_cast<std::size_t>(n));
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
      GTEST_SKIP() << "dbus-daemon or at-spi2-core is not installed";
    m_bus.emplace();
    ASSERT_TRUE(m_bus->up());
  }

private:
  std::optional<PrivateBus> m_bus;
};

TEST_F(AtkBridge, AScreenReaderReadsTheTreeAndClicks) {
  std::mutex m;
  std::vector<AccessibilityEvent> received;
  auto adapter = create_atk_adapter([&](AccessibilityEvent e) {
    std::lock_guard lock(m);
    received.push_back(std::move(e));
  });
  ASSERT_TRUE(adapter);

  tavok_compositor::LayoutTree tree;
  std::vector<V> children;
  children.push_back(V{}.size(pt(80), pt(20)).role(0).aria_label("Guardar").on_click("g"));
  children.push_back(V{}.size(pt(80), pt(20)).role(3).aria_label("Activa").aria_checked(true));
  children.push_back(V{}.size(pt(80), pt(20)).role(9).aria_label("Volumen").aria_value("7"));
  const auto mounted = tavok_compositor::render::montaje::mount(
      tree, V{}.column().aria_label("panel").role(12).children(std::move(children)));
  tavok_text::Typesetter ts;
  const auto layout = tree.compute_with_measure_reciclando(
      mounted.root, 200, 100, tavok_compositor::render::montaje::LeafMeasure{ts, mounted},
      std::nullopt);
  ASSERT_TRUE(layout);
  adapter->update_if_active([&] { return build_tree(mounted, *layout, std::nullopt, kTitle, 1); });

  // The reader: this program again, running only the reader's test.
  const auto [state, output] = run_self("AtspiReader.*", kReader, {}, false);

  std::vector<std::string> nodes;
  std::istringstream lines(output);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("NODO ", 0) == 0)
      nodes.push_back(l.substr(5));
  EXPECT_EQ(nodes, (std::vector<std::string>{
                       std::string("0|frame|") + kTitle + "|1||",
                       "1|tool bar|panel|3||",
                       "2|push button|Guardar|0|click,|",
                       "2|check box|Activa|0||",
                       "2|slider|Volumen|0||7",
                   }))
      << output;
  EXPECT_TRUE(WIFEXITED(state) && WEXITSTATUS(state) == 0) << output;
  // The reader's call may give up waiting on a loaded machine before the bridge carries it out.
  const auto clicked = [&] {
    std::lock_guard lock(m);
    return std::any_of(received.begin(), received.end(), [](const AccessibilityEvent& e) {
      return e.kind == AccessibilityEvent::Kind::Action && e.node == 1001 &&
             e.action == AccessibilityEvent::Action::Click;
    });
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!clicked() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(clicked());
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

// Runs only in the child process that NodesComeAndGoWithoutFreedObjects starts.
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
  auto adapter = create_atk_adapter([](AccessibilityEvent) {});
  ASSERT_TRUE(adapter);
  for (int i = 0; i < 40; ++i)
    adapter->update_if_active([i] { return window_with_toast(i % 2 == 1); });
  // Queued behind the updates on the bridge's own loop: when it runs, they have all run.
  std::promise<void> done;
  g_main_context_invoke(
      g_main_context_default(),
      [](gpointer p) -> gboolean {
        static_cast<std::promise<void>*>(p)->set_value();
        return G_SOURCE_REMOVE;
      },
      &done);
  ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_EQ(g_glib_complaints.load(), 0);
}

// Each freed object is returned to the allocator at once (not kept in GLib's slices), so a
// use after free is a report in the sanitizer build and a GLib complaint in any build.
TEST_F(AtkBridge, NodesComeAndGoWithoutFreedObjects) {
  const auto [status, output] =
      run_self("AtspiCycle.*", kCycle, {{"G_SLICE", "always-malloc"}}, true);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
} // namespace tavok_ui::a11y
#endif
