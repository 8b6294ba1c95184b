#include "a11y/status_watch.h"

#include <platform/log/log.h>

#include <dbus/dbus.h>
#include <glib.h>
// After GLib and libdbus, whose types it uses without including them.
#include <atspi/atspi-gmain.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

namespace tavok_ui::a11y {
namespace {

constexpr const char* kStatusOwner = "org.a11y.Bus";
constexpr const char* kStatusPath = "/org/a11y/bus";
constexpr const char* kStatusInterface = "org.a11y.Status";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kChangesRule =
    "type='signal',sender='org.a11y.Bus',path='/org/a11y/bus',"
    "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
    "arg0='org.a11y.Status'";

// Where libdbus looks for the session bus, short of launching one: a bus launched from here
// would be one no screen reader knows.
std::optional<std::string> session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const auto socket = std::filesystem::path(runtime) / "bus";
    std::error_code ignored;
    if (std::filesystem::is_socket(socket, ignored))
      return "unix:path=" + socket.string();
  }
  return std::nullopt;
}

std::string text_of(const DBusError& error) {
  return std::string(error.name ? error.name : "") + ": " + (error.message ? error.message : "");
}

} // namespace

struct StatusWatch::State {
  DBusConnection* bus = nullptr;
  std::function<void(bool)> changed;
  bool enabled = false;          // "IsEnabled"
  bool screen_reader = false;    // "ScreenReaderEnabled"
  bool active = false;           // as last reported through `changed`
  dbus_uint32_t read_serial = 0; // of the request for the status, until it is answered

  ~State() {
    if (bus == nullptr)
      return;
    dbus_connection_remove_filter(bus, filter, this);
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
  }

  // Takes the status properties among the (name, variant) entries of the dict at `dict`.
  void take(DBusMessageIter* dict) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(dict, &entry);
    for (; dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY;
         dbus_message_iter_next(&entry)) {
      DBusMessageIter field, value;
      dbus_message_iter_recurse(&entry, &field);
      const char* name = nullptr;
      dbus_message_iter_get_basic(&field, &name);
      dbus_message_iter_next(&field);
      dbus_message_iter_recurse(&field, &value);
      if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN)
        continue;
      dbus_bool_t on = FALSE;
      dbus_message_iter_get_basic(&value, &on);
      if (std::string_view(name) == "IsEnabled")
        enabled = on;
      else if (std::string_view(name) == "ScreenReaderEnabled")
        screen_reader = on;
    }
    if (const bool now = enabled || screen_reader; now != active) {
      active = now;
      changed(now);
    }
  }

  // The answer to the request for the status, and the announced changes.
  static DBusHandlerResult filter(DBusConnection*, DBusMessage* message, void* self) {
    auto& s = *static_cast<State*>(self);
    DBusMessageIter it;
    if (s.read_serial != 0 && dbus_message_get_reply_serial(message) == s.read_serial) {
      s.read_serial = 0;
      DBusError error;
      dbus_error_init(&error);
      if (dbus_set_error_from_message(&error, message)) {
        platform::log::warn("tavok_ui", "the accessibility status cannot be read: no tree is built",
                            {{"error", text_of(error)}});
        dbus_error_free(&error);
      } else if (dbus_message_has_signature(message, "a{sv}") &&
                 dbus_message_iter_init(message, &it)) {
        s.take(&it);
      }
      return DBUS_HANDLER_RESULT_HANDLED;
    }
    if (dbus_message_is_signal(message, kProperties, "PropertiesChanged") &&
        dbus_message_has_path(message, kStatusPath) &&
        dbus_message_has_signature(message, "sa{sv}as") && dbus_message_iter_init(message, &it)) {
      const char* interface = nullptr;
      dbus_message_iter_get_basic(&it, &interface);
      if (std::string_view(interface) == kStatusInterface && dbus_message_iter_next(&it))
        s.take(&it);
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
};

StatusWatch::StatusWatch(std::unique_ptr<State> state) : m_state(std::move(state)) {}

StatusWatch::~StatusWatch() = default;

std::expected<std::unique_ptr<StatusWatch>, std::string>
StatusWatch::start(std::function<void(bool)> changed) {
  const auto address = session_bus_address();
  if (!address)
    return std::unexpected("no session bus: DBUS_SESSION_BUS_ADDRESS is unset and "
                           "$XDG_RUNTIME_DIR/bus is no socket");
  DBusError error;
  dbus_error_init(&error);
  // A connection of its own: the process's shared one belongs to whoever made it first, with
  // no main loop of ours.
  DBusConnection* bus = dbus_connection_open_private(address->c_str(), &error);
  if (bus == nullptr || !dbus_bus_register(bus, &error)) {
    std::string why = text_of(error);
    dbus_error_free(&error);
    if (bus != nullptr) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
    return std::unexpected(why);
  }
  auto state = std::make_unique<State>();
  state->bus = bus;
  state->changed = std::move(changed);
  if (!dbus_connection_add_filter(bus, State::filter, state.get(), nullptr))
    return std::unexpected("out of memory watching the accessibility status");
  // Subscribed before asking, so that no change falls between the answer and the
  // subscription; without an error to fill neither call waits.
  dbus_bus_add_match(bus, kChangesRule, nullptr);
  DBusMessage* read =
      dbus_message_new_method_call(kStatusOwner, kStatusPath, kProperties, "GetAll");
  const bool asked =
      read != nullptr &&
      dbus_message_append_args(read, DBUS_TYPE_STRING, &kStatusInterface, DBUS_TYPE_INVALID) &&
      dbus_connection_send(bus, read, &state->read_serial);
  if (read != nullptr)
    dbus_message_unref(read);
  if (!asked)
    return std::unexpected("out of memory asking for the accessibility status");
  atspi_dbus_connection_setup_with_g_main(bus, nullptr);
  return std::unique_ptr<StatusWatch>(new StatusWatch(std::move(state)));
}

} // namespace tavok_ui::a11y
