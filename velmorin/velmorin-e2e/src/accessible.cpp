#include "accessible.h"

#include <iostream>

#ifdef VELMORIN_E2E_GIO
#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

namespace velmorin_e2e::accessible {

#ifndef VELMORIN_E2E_GIO

std::optional<std::string> bus_address() {
  static const bool said = [] {
    std::cerr << "velmorin_e2e: built without GIO (libglib2.0-dev): no accessibility tree\n";
    return true;
  }();
  (void)said;
  return std::nullopt;
}

std::vector<AccessibleNode> tree_of(int) {
  return {};
}

#else

namespace {

constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
constexpr const char* kRegistry = "/usr/libexec/at-spi2-registryd";
constexpr const char* kConfig = "/usr/share/defaults/at-spi2/accessibility.conf";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";
constexpr int kCallTimeoutMs = 10000;

// Starts `argv` with `env` as a child that the kernel ends should this process die, its
// output discarded.
pid_t spawn_tied(std::vector<std::string> argv, std::vector<std::string> env) {
  std::vector<char*> args, envp;
  for (auto& a : argv)
    args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(1);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  if (null_fd >= 0)
    close(null_fd);
  return pid;
}

void end(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, const char* reply) {
  return g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                     G_VARIANT_TYPE(reply), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                     kCallTimeoutMs, nullptr, nullptr);
}

// An accessibility bus of this process's own: a dbus-daemon with the accessibility bus's
// configuration listening in a folder of its own, and the registry that lists the programs on
// it. Both are children of this process, ended when it exits and by the kernel should it die
// first (so it is made on the thread that lives as long as the process).
class Bus {
public:
  Bus() {
    if (access(kDaemon, X_OK) != 0 || access(kRegistry, X_OK) != 0 ||
        !std::filesystem::exists(kConfig)) {
      std::cerr << "velmorin_e2e: no accessibility bus: dbus and at-spi2-core are not installed\n";
      return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmorin-a11y-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
      return;
    m_folder = folder;
    const std::string address = "unix:path=" + folder + "/bus";
    std::vector<std::string> env;
    for (const auto& entry : inherited_environment())
      if (!entry.starts_with("AT_SPI_BUS_ADDRESS=") &&
          !entry.starts_with("DBUS_SESSION_BUS_ADDRESS="))
        env.push_back(entry);
    env.push_back("AT_SPI_BUS_ADDRESS=" + address);
    m_daemon = spawn_tied(
        {kDaemon, std::string("--config-file=") + kConfig, "--address=" + address, "--nofork"},
        env);
    m_bus = connect(address);
    if (m_bus == nullptr) {
      std::cerr << "velmorin_e2e: the accessibility bus did not start\n";
      return;
    }
    // Started here rather than on demand by the bus, so that it is this process's child too.
    m_registry = spawn_tied({kRegistry}, env);
    if (!has_owner(kRegistryName)) {
      std::cerr << "velmorin_e2e: the accessibility registry did not start\n";
      return;
    }
    m_address = address;
  }
  ~Bus() {
    if (m_bus != nullptr)
      g_object_unref(m_bus);
    end(m_registry);
    end(m_daemon);
    std::error_code ignored;
    if (!m_folder.empty())
      std::filesystem::remove_all(m_folder, ignored);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  const std::optional<std::string>& address() const { return m_address; }
  GDBusConnection* connection() const { return m_address ? m_bus : nullptr; }

private:
  // The daemon listens a moment after it starts: tries for a few seconds.
  static GDBusConnection* connect(const std::string& address) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      auto flags =
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
      if (GDBusConnection* c = g_dbus_connection_new_for_address_sync(address.c_str(), flags,
                                                                      nullptr, nullptr, nullptr))
        return c;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
  }

  bool has_owner(const char* name) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      if (GVariant* r =
              call(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "NameHasOwner", g_variant_new("(s)", name), "(b)")) {
        gboolean owned = FALSE;
        g_variant_get(r, "(b)", &owned);
        g_variant_unref(r);
        if (owned)
          return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  pid_t m_daemon = -1, m_registry = -1;
  std::filesystem::path m_folder;
  GDBusConnection* m_bus = nullptr;
  std::optional<std::string> m_address;
};

Bus& bus() {
  static Bus b;
  return b;
}

// The unique name on the bus of the connection that process `pid` holds, if any.
std::optional<std::string> name_of_process(GDBusConnection* c, int pid) {
  GVariant* names = call(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ListNames", nullptr, "(as)");
  if (names == nullptr)
    return std::nullopt;
  std::optional<std::string> found;
  GVariantIter* it = nullptr;
  const gchar* name = nullptr;
  g_variant_get(names, "(as)", &it);
  while (!found && g_variant_iter_next(it, "&s", &name)) {
    if (name[0] != ':')
      continue;
    if (GVariant* r =
            call(c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)")) {
      guint32 owner = 0;
      g_variant_get(r, "(u)", &owner);
      g_variant_unref(r);
      if (static_cast<int>(owner) == pid)
        found = name;
    }
  }
  g_variant_iter_free(it);
  g_variant_unref(names);
  return found;
}

struct Object {
  std::string name, path;
};

std::vector<Object> children_of(GDBusConnection* c, const Object& o) {
  std::vector<Object> children;
  GVariant* r = call(c, o.name.c_str(), o.path.c_str(), "org.a11y.atspi.Accessible", "GetChildren",
                     nullptr, "(a(so))");
  if (r == nullptr)
    return children;
  GVariantIter* it = nullptr;
  const gchar *name = nullptr, *path = nullptr;
  g_variant_get(r, "(a(so))", &it);
  while (g_variant_iter_next(it, "(&s&o)", &name, &path))
    children.push_back({name, path});
  g_variant_iter_free(it);
  g_variant_unref(r);
  return children;
}

std::string text_of(GVariant* r, const char* format) {
  std::string s;
  if (r != nullptr) {
    const gchar* text = nullptr;
    g_variant_get(r, format, &text);
    s = text != nullptr ? text : "";
    g_variant_unref(r);
  }
  return s;
}

void walk(GDBusConnection* c, const Object& o, std::vector<AccessibleNode>& out) {
  const char* name = o.name.c_str();
  const char* path = o.path.c_str();
  AccessibleNode n;
  n.role = text_of(call(c, name, path, "org.a11y.atspi.Accessible", "GetRoleName", nullptr, "(s)"),
                   "(&s)");
  GVariant* label = call(c, name, path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"), "(v)");
  if (label != nullptr) {
    GVariant* inner = nullptr;
    g_variant_get(label, "(v)", &inner);
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_STRING))
      n.name = g_variant_get_string(inner, nullptr);
    g_variant_unref(inner);
    g_variant_unref(label);
  }
  // Coordinates relative to the window (ATSPI_COORD_TYPE_WINDOW).
  if (GVariant* r = call(c, name, path, "org.a11y.atspi.Component", "GetExtents",
                         g_variant_new("(u)", 1u), "((iiii))")) {
    g_variant_get(r, "((iiii))", &n.bounds.x, &n.bounds.y, &n.bounds.w, &n.bounds.h);
    g_variant_unref(r);
  }
  out.push_back(std::move(n));
  for (const auto& child : children_of(c, o))
    walk(c, child, out);
}

} // namespace

std::optional<std::string> bus_address() {
  return bus().address();
}

std::vector<AccessibleNode> tree_of(int pid) {
  std::vector<AccessibleNode> nodes;
  GDBusConnection* c = bus().connection();
  if (c == nullptr)
    return nodes;
  const auto program = name_of_process(c, pid);
  if (!program)
    return nodes;
  // The program's root is the application; its first child the window.
  const auto windows = children_of(c, {*program, kRoot});
  if (!windows.empty())
    walk(c, windows.front(), nodes);
  return nodes;
}

#endif

} // namespace velmorin_e2e::accessible
