#include "accessible.h"

#include <iostream>

#ifdef VELMORIN_E2E_DBUS
#include <dbus/dbus.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#endif

namespace velmorin_e2e::accessible {

#ifndef VELMORIN_E2E_DBUS

std::optional<std::string> bus_address() {
  static const bool said = [] {
    std::cerr << "velmorin_e2e: built without libdbus (libdbus-1-dev): no accessibility tree\n";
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
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr int kCallTimeoutMs = 10000;

// Starts `argv` with `env` as a child that the kernel ends should this process die, its
// output discarded; -1 (said on standard error) when it cannot be started.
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
  const int fork_error = errno;
  if (null_fd >= 0)
    close(null_fd);
  if (pid < 0)
    std::cerr << "velmorin_e2e: cannot start " << argv[0] << ": " << std::strerror(fork_error)
              << "\n";
  return pid;
}

void end(pid_t pid) {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
}

struct MessageRelease {
  void operator()(DBusMessage* m) const { dbus_message_unref(m); }
};
using Message = std::unique_ptr<DBusMessage, MessageRelease>;

// A method call answered with a reply of `signature`; none on an error, a timeout or another
// reply. `args` are libdbus's (type, pointer) pairs. libdbus waits for the reply on this thread,
// so every message stays on the thread that made it.
template <class... Args>
Message call(DBusConnection* bus, const char* name, const char* path, const char* interface,
             const char* method, const char* signature, Args... args) {
  Message request(dbus_message_new_method_call(name, path, interface, method));
  if (!request)
    return nullptr;
  dbus_message_set_auto_start(request.get(), FALSE);
  if (!dbus_message_append_args(request.get(), args..., DBUS_TYPE_INVALID))
    return nullptr;
  DBusError error;
  dbus_error_init(&error);
  Message reply(
      dbus_connection_send_with_reply_and_block(bus, request.get(), kCallTimeoutMs, &error));
  dbus_error_free(&error);
  if (!reply || !dbus_message_has_signature(reply.get(), signature))
    return nullptr;
  return reply;
}

// The first argument of a reply that has exactly one of a basic type.
template <class T> T first_of(DBusMessage* reply) {
  T value{};
  DBusMessageIter it;
  dbus_message_iter_init(reply, &it);
  dbus_message_iter_get_basic(&it, &value);
  return value;
}

// The strings (or object paths) of an array, in order.
std::vector<std::string> strings_of(DBusMessageIter* array) {
  std::vector<std::string> out;
  DBusMessageIter it;
  dbus_message_iter_recurse(array, &it);
  for (; dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_INVALID; dbus_message_iter_next(&it)) {
    const char* text = nullptr;
    dbus_message_iter_get_basic(&it, &text);
    out.emplace_back(text);
  }
  return out;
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
    if (mkdtemp(folder.data()) == nullptr) {
      std::cerr << "velmorin_e2e: no accessibility bus: cannot make " << folder << ": "
                << std::strerror(errno) << "\n";
      return;
    }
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
    if (m_daemon < 0)
      return;
    m_bus = connect(address);
    if (m_bus == nullptr) {
      std::cerr << "velmorin_e2e: the accessibility bus did not start\n";
      return;
    }
    // Started here rather than on demand by the bus, so that it is this process's child too.
    m_registry = spawn_tied({kRegistry}, env);
    if (m_registry < 0)
      return;
    if (!has_owner(kRegistryName)) {
      std::cerr << "velmorin_e2e: the accessibility registry did not start\n";
      return;
    }
    m_address = address;
  }
  ~Bus() {
    if (m_bus != nullptr) {
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
    }
    end(m_registry);
    end(m_daemon);
    std::error_code ignored;
    if (!m_folder.empty())
      std::filesystem::remove_all(m_folder, ignored);
  }
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;

  const std::optional<std::string>& address() const { return m_address; }
  DBusConnection* connection() const { return m_address ? m_bus : nullptr; }

private:
  // The daemon listens a moment after it starts: tries for a few seconds.
  static DBusConnection* connect(const std::string& address) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      DBusError error;
      dbus_error_init(&error);
      if (DBusConnection* c = dbus_connection_open_private(address.c_str(), &error)) {
        if (dbus_bus_register(c, &error))
          return c;
        dbus_connection_close(c);
        dbus_connection_unref(c);
      }
      dbus_error_free(&error);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return nullptr;
  }

  bool has_owner(const char* name) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      if (const Message r = call(m_bus, kBusName, kBusPath, kBusName, "NameHasOwner", "b",
                                 DBUS_TYPE_STRING, &name))
        if (first_of<dbus_bool_t>(r.get()))
          return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }

  pid_t m_daemon = -1, m_registry = -1;
  std::filesystem::path m_folder;
  DBusConnection* m_bus = nullptr;
  std::optional<std::string> m_address;
};

Bus& bus() {
  static Bus b;
  return b;
}

// The unique name on the bus of the connection that process `pid` holds, if any.
std::optional<std::string> name_of_process(DBusConnection* c, int pid) {
  const Message names = call(c, kBusName, kBusPath, kBusName, "ListNames", "as");
  if (!names)
    return std::nullopt;
  DBusMessageIter it;
  dbus_message_iter_init(names.get(), &it);
  for (const std::string& name : strings_of(&it)) {
    if (name[0] != ':')
      continue;
    const char* text = name.c_str();
    if (const Message r = call(c, kBusName, kBusPath, kBusName, "GetConnectionUnixProcessID", "u",
                               DBUS_TYPE_STRING, &text))
      if (static_cast<int>(first_of<dbus_uint32_t>(r.get())) == pid)
        return name;
  }
  return std::nullopt;
}

struct Object {
  std::string name, path;
};

std::vector<Object> children_of(DBusConnection* c, const Object& o) {
  std::vector<Object> children;
  const Message r =
      call(c, o.name.c_str(), o.path.c_str(), "org.a11y.atspi.Accessible", "GetChildren", "a(so)");
  if (!r)
    return children;
  DBusMessageIter it, array, pair;
  dbus_message_iter_init(r.get(), &it);
  dbus_message_iter_recurse(&it, &array);
  for (; dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT;
       dbus_message_iter_next(&array)) {
    const char *name = nullptr, *path = nullptr;
    dbus_message_iter_recurse(&array, &pair);
    dbus_message_iter_get_basic(&pair, &name);
    dbus_message_iter_next(&pair);
    dbus_message_iter_get_basic(&pair, &path);
    children.push_back({name, path});
  }
  return children;
}

void walk(DBusConnection* c, const Object& o, std::vector<AccessibleNode>& out) {
  const char* name = o.name.c_str();
  const char* path = o.path.c_str();
  AccessibleNode n;
  if (const Message r = call(c, name, path, "org.a11y.atspi.Accessible", "GetRoleName", "s"))
    n.role = first_of<const char*>(r.get());
  const char* interface = "org.a11y.atspi.Accessible";
  const char* property = "Name";
  if (const Message r = call(c, name, path, "org.freedesktop.DBus.Properties", "Get", "v",
                             DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property)) {
    DBusMessageIter it, inner;
    dbus_message_iter_init(r.get(), &it);
    dbus_message_iter_recurse(&it, &inner);
    if (dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_STRING) {
      const char* label = nullptr;
      dbus_message_iter_get_basic(&inner, &label);
      n.name = label;
    }
  }
  // Coordinates relative to the window (ATSPI_COORD_TYPE_WINDOW).
  const dbus_uint32_t window = 1;
  if (const Message r = call(c, name, path, "org.a11y.atspi.Component", "GetExtents", "(iiii)",
                             DBUS_TYPE_UINT32, &window)) {
    DBusMessageIter it, box;
    dbus_message_iter_init(r.get(), &it);
    dbus_message_iter_recurse(&it, &box);
    for (int* field : {&n.bounds.x, &n.bounds.y, &n.bounds.w, &n.bounds.h}) {
      dbus_int32_t v = 0;
      dbus_message_iter_get_basic(&box, &v);
      *field = v;
      dbus_message_iter_next(&box);
    }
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
  DBusConnection* c = bus().connection();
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
