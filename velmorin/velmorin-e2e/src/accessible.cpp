#include "accessible.h"

#include <iostream>

#ifdef VELMORIN_E2E_DBUS
#include <dbus/dbus.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <expected>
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

std::optional<Addresses> desktop_bus(Accessibility) {
  static const bool said = [] {
    std::cerr << "velmorin_e2e: built without libdbus (libdbus-1-dev): no desktop bus\n";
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
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kRoot = "/org/a11y/atspi/accessible/root";
constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kStatusOwner = "org.a11y.Bus";
constexpr const char* kStatusPath = "/org/a11y/bus";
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
  // Written by the child should it not become the program: made here, as the child may only
  // call what is safe after a fork.
  const std::string cannot_run = "velmorin_e2e: cannot start " + argv[0] + ": ";
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
      _exit(1);
    // Standard error goes to /dev/null below; the failure is told on the one kept here, which
    // the program does not inherit.
    const int said = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    execve(args[0], args.data(), envp.data());
    if (said >= 0) {
      // strerrordesc_np reads a constant table: no locale, no allocation, safe after a fork.
      const char* why = strerrordesc_np(errno);
      const auto ignored = [](ssize_t) {};
      ignored(write(said, cannot_run.data(), cannot_run.size()));
      ignored(write(said, why, std::strlen(why)));
      ignored(write(said, "\n", 1));
    }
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
// A call's reply, or why there is none: the D-Bus error's name and message.
using Reply = std::expected<Message, std::string>;

std::string text_of(const DBusError& error) {
  return std::string(error.name) + ": " + error.message;
}

// Sends `request` and waits for a reply of `signature`. libdbus waits for the reply on this
// thread, so every message stays on the thread that made it.
Reply exchange(DBusConnection* bus, DBusMessage* request, const char* signature) {
  DBusError error;
  dbus_error_init(&error);
  Message reply(dbus_connection_send_with_reply_and_block(bus, request, kCallTimeoutMs, &error));
  if (!reply) {
    std::string why = text_of(error);
    dbus_error_free(&error);
    return std::unexpected(why);
  }
  if (!dbus_message_has_signature(reply.get(), signature))
    return std::unexpected(std::string("a reply of signature \"") +
                           dbus_message_get_signature(reply.get()) + "\", not \"" + signature +
                           "\"");
  return reply;
}

// A method call with libdbus's (type, pointer) pairs as `args`, answered with a reply of
// `signature`. Never starts a service: what it reads is there or not.
template <class... Args>
Reply call(DBusConnection* bus, const char* name, const char* path, const char* interface,
           const char* method, const char* signature, Args... args) {
  Message request(dbus_message_new_method_call(name, path, interface, method));
  if (!request || !dbus_message_append_args(request.get(), args..., DBUS_TYPE_INVALID))
    return std::unexpected("out of memory");
  dbus_message_set_auto_start(request.get(), FALSE);
  return exchange(bus, request.get(), signature);
}

// Says on the accessibility status that a screen reader listens, as one does when it starts
// (starting the status's owner, the accessibility bus's launcher, when it is not running yet).
Reply say_a_reader_listens(DBusConnection* bus) {
  Message request(dbus_message_new_method_call(kStatusOwner, kStatusPath,
                                               "org.freedesktop.DBus.Properties", "Set"));
  const char* interface = "org.a11y.Status";
  const char* property = "ScreenReaderEnabled";
  const dbus_bool_t on = TRUE;
  DBusMessageIter it, value;
  if (!request)
    return std::unexpected("out of memory");
  dbus_message_iter_init_append(request.get(), &it);
  if (!dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &interface) ||
      !dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &property) ||
      !dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &value) ||
      !dbus_message_iter_append_basic(&value, DBUS_TYPE_BOOLEAN, &on) ||
      !dbus_message_iter_close_container(&it, &value))
    return std::unexpected("out of memory");
  return exchange(bus, request.get(), "");
}

// The accessibility bus's address, from its launcher (started when it is not running yet).
std::expected<std::string, std::string> a11y_address(DBusConnection* bus) {
  Message request(
      dbus_message_new_method_call(kStatusOwner, kStatusPath, "org.a11y.Bus", "GetAddress"));
  if (!request)
    return std::unexpected("out of memory");
  const auto reply = exchange(bus, request.get(), "s");
  if (!reply)
    return std::unexpected(reply.error());
  const char* address = nullptr;
  dbus_message_get_args(reply->get(), nullptr, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID);
  return std::string(address);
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

// A connection to the bus at `address`, tried for a few seconds: a daemon listens a moment
// after it starts.
std::expected<DBusConnection*, std::string> connect(const std::string& address) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string why;
  do {
    DBusError error;
    dbus_error_init(&error);
    if (DBusConnection* c = dbus_connection_open_private(address.c_str(), &error)) {
      if (dbus_bus_register(c, &error))
        return c;
      dbus_connection_close(c);
      dbus_connection_unref(c);
    }
    why = text_of(error);
    dbus_error_free(&error);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return std::unexpected(why);
}

void disconnect(DBusConnection* c) {
  if (c != nullptr) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
  }
}

// A desktop's buses of this process's own: a session bus in a folder of its own, whose
// accessibility launcher (started on demand, as on a desktop) keeps the accessibility status
// and starts the accessibility bus, where a registry lists the programs. The session bus is
// this process's child, ended when it exits and by the kernel should it die first (so it is made
// on the thread that lives as long as the process); the launcher and the buses it started end
// with it.
class DesktopBus {
public:
  explicit DesktopBus(Accessibility mode) {
    if (access(kDaemon, X_OK) != 0 || access(kLauncher, X_OK) != 0) {
      std::cerr << "velmorin_e2e: no desktop bus: dbus and at-spi2-core are not installed\n";
      return;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "velmorin-a11y-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
      std::cerr << "velmorin_e2e: no desktop bus: cannot make " << folder << ": "
                << std::strerror(errno) << "\n";
      return;
    }
    m_folder = folder;
    const std::string address = "unix:path=" + folder + "/bus";
    // The launcher starts with the daemon's environment. It keeps the accessibility bus's socket
    // in the runtime folder, and the status in GSettings: in memory, the reader's status stays
    // out of the user's settings. Without a display it publishes no address on the X server's
    // root window, which every program on the display would read.
    std::vector<std::string> env;
    for (const auto& entry : inherited_environment())
      if (!entry.starts_with("XDG_RUNTIME_DIR=") && !entry.starts_with("GSETTINGS_BACKEND="))
        env.push_back(entry);
    env.push_back("XDG_RUNTIME_DIR=" + folder);
    env.push_back("GSETTINGS_BACKEND=memory");
    m_daemon = spawn_tied({kDaemon, "--session", "--address=" + address, "--nofork"}, env);
    if (m_daemon < 0)
      return;
    const auto session = connect(address);
    if (!session) {
      std::cerr << "velmorin_e2e: the session bus did not start: " << session.error() << "\n";
      return;
    }
    m_session = *session;
    if (mode == Accessibility::Reader) {
      if (const auto said = say_a_reader_listens(m_session); !said) {
        std::cerr << "velmorin_e2e: a reader cannot say it listens: " << said.error() << "\n";
        return;
      }
    }
    const auto a11y = a11y_address(m_session);
    if (!a11y) {
      std::cerr << "velmorin_e2e: the accessibility bus did not start: " << a11y.error() << "\n";
      return;
    }
    if (mode == Accessibility::Reader) {
      const auto reader = connect(*a11y);
      if (!reader) {
        std::cerr << "velmorin_e2e: the accessibility bus cannot be reached: " << reader.error()
                  << "\n";
        return;
      }
      m_reader = *reader;
    }
    m_addresses = Addresses{"DBUS_SESSION_BUS_ADDRESS=" + address, "AT_SPI_BUS_ADDRESS=" + *a11y};
  }
  ~DesktopBus() {
    disconnect(m_reader);
    disconnect(m_session);
    end(m_daemon);
    std::error_code ignored;
    if (!m_folder.empty())
      std::filesystem::remove_all(m_folder, ignored);
  }
  DesktopBus(const DesktopBus&) = delete;
  DesktopBus& operator=(const DesktopBus&) = delete;

  const std::optional<Addresses>& addresses() const { return m_addresses; }
  // The reader's connection to the accessibility bus; none on a bus where no reader listens.
  DBusConnection* reader() const { return m_addresses ? m_reader : nullptr; }

private:
  pid_t m_daemon = -1;
  std::filesystem::path m_folder;
  DBusConnection* m_session = nullptr;
  DBusConnection* m_reader = nullptr;
  std::optional<Addresses> m_addresses;
};

DesktopBus& bus(Accessibility mode) {
  if (mode == Accessibility::Reader) {
    static DesktopBus reader(Accessibility::Reader);
    return reader;
  }
  static DesktopBus quiet(Accessibility::Quiet);
  return quiet;
}

// The unique name on the bus of the connection that process `pid` holds, if any.
std::optional<std::string> name_of_process(DBusConnection* c, int pid) {
  const auto names = call(c, kBusName, kBusPath, kBusName, "ListNames", "as");
  if (!names)
    return std::nullopt;
  DBusMessageIter it;
  dbus_message_iter_init(names->get(), &it);
  for (const std::string& name : strings_of(&it)) {
    if (name[0] != ':')
      continue;
    const char* text = name.c_str();
    if (const auto r = call(c, kBusName, kBusPath, kBusName, "GetConnectionUnixProcessID", "u",
                            DBUS_TYPE_STRING, &text))
      if (static_cast<int>(first_of<dbus_uint32_t>(r->get())) == pid)
        return name;
  }
  return std::nullopt;
}

struct Object {
  std::string name, path;
};

std::vector<Object> children_of(DBusConnection* c, const Object& o) {
  std::vector<Object> children;
  const auto r =
      call(c, o.name.c_str(), o.path.c_str(), "org.a11y.atspi.Accessible", "GetChildren", "a(so)");
  if (!r)
    return children;
  DBusMessageIter it, array, pair;
  dbus_message_iter_init(r->get(), &it);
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
  if (const auto r = call(c, name, path, "org.a11y.atspi.Accessible", "GetRoleName", "s"))
    n.role = first_of<const char*>(r->get());
  const char* interface = "org.a11y.atspi.Accessible";
  const char* property = "Name";
  if (const auto r = call(c, name, path, "org.freedesktop.DBus.Properties", "Get", "v",
                          DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property)) {
    DBusMessageIter it, inner;
    dbus_message_iter_init(r->get(), &it);
    dbus_message_iter_recurse(&it, &inner);
    if (dbus_message_iter_get_arg_type(&inner) == DBUS_TYPE_STRING) {
      const char* label = nullptr;
      dbus_message_iter_get_basic(&inner, &label);
      n.name = label;
    }
  }
  // Coordinates relative to the window (ATSPI_COORD_TYPE_WINDOW).
  const dbus_uint32_t window = 1;
  if (const auto r = call(c, name, path, "org.a11y.atspi.Component", "GetExtents", "(iiii)",
                          DBUS_TYPE_UINT32, &window)) {
    DBusMessageIter it, box;
    dbus_message_iter_init(r->get(), &it);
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

std::optional<Addresses> desktop_bus(Accessibility mode) {
  if (mode == Accessibility::Off)
    return std::nullopt;
  return bus(mode).addresses();
}

std::vector<AccessibleNode> tree_of(int pid) {
  std::vector<AccessibleNode> nodes;
  DBusConnection* c = bus(Accessibility::Reader).reader();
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
