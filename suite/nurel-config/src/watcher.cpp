// The configuration watcher: notifiers on the configuration folder feeding the debounce thread.

#include "nurel_config/watcher.h"

#include "nurel_config/loading.h"

#include <platform/dirs/private_folder.h>
#include <platform/fswatch/fswatch.h>
#include <platform/log/log.h>

#include <mutex>
#include <pthread.h>
#include <system_error>

namespace nurel_config {

namespace fswatch = platform::fswatch;

// The notifier's handler sends through a slot that the owner empties after stopping the
// notifier, so the channel disconnects when the last layer watcher goes, whatever the
// notifier keeps alive.
struct SenderSlot {
  std::mutex mutex;
  std::optional<ChangeChannel::Sender> sender;
  void send() {
    std::lock_guard lock(mutex);
    if (sender)
      sender->send();
  }
  void clear() {
    std::lock_guard lock(mutex);
    sender.reset();
  }
};

struct LayerWatcher::Impl {
  std::optional<fswatch::Watcher> watcher;
  std::shared_ptr<SenderSlot> slot;
  ~Impl() {
    watcher.reset();
    slot->clear();
  }
};

LayerWatcher::LayerWatcher(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
LayerWatcher::LayerWatcher(LayerWatcher&&) noexcept = default;
LayerWatcher& LayerWatcher::operator=(LayerWatcher&&) noexcept = default;
LayerWatcher::~LayerWatcher() = default;

std::expected<LayerWatcher, ConfigError> spawn_layer_watcher(const std::filesystem::path& file,
                                                             ChangeChannel::Sender sender,
                                                             bool create_folder) {
  if (!file.has_parent_path()) {
    return std::unexpected(
        ConfigError::from_io(std::make_error_code(std::errc::io_error), "config path sin parent"));
  }
  const std::filesystem::path folder = file.parent_path();
  std::error_code ec;
  if (create_folder) {
    ec = platform::dirs::create_private_folders(folder);
    if (ec)
      return std::unexpected(ConfigError::from_io(ec, folder.string() + ": " + ec.message()));
  } else if (!std::filesystem::is_directory(folder, ec)) {
    return std::unexpected(
        ConfigError::from_io(std::make_error_code(std::errc::no_such_file_or_directory),
                             "directorio de capa de sistema ausente"));
  }

  std::optional<std::filesystem::path> name;
  if (file.has_filename())
    name = file.filename();
  auto slot = std::make_shared<SenderSlot>();
  slot->sender.emplace(std::move(sender));
  auto watcher = fswatch::Watcher::start(
      folder, [slot, name](std::expected<fswatch::Event, fswatch::Error> event) {
        if (!event) {
          platform::log::warn(kTarget, "nurel-config: watcher error",
                              {{"error", event.error().message}});
          return;
        }
        if (name) {
          bool names_file = false;
          for (const auto& p : event->paths)
            names_file = names_file || p.filename() == *name;
          if (!names_file)
            return;
        }
        // Creation, modification and removal are the only kinds the notifier reports.
        slot->send();
      });
  if (!watcher)
    return std::unexpected(ConfigError::watch(watcher.error().message));
  auto impl = std::make_unique<LayerWatcher::Impl>();
  impl->watcher.emplace(std::move(*watcher));
  impl->slot = std::move(slot);
  return LayerWatcher(std::move(impl));
}

ConfigWatcher::ConfigWatcher(ConfigWatcher&& other) noexcept
    : m_watchers(std::move(other.m_watchers)), m_debounce(std::move(other.m_debounce)) {}

ConfigWatcher& ConfigWatcher::operator=(ConfigWatcher&& other) noexcept {
  if (this != &other) {
    release();
    m_watchers = std::move(other.m_watchers);
    m_debounce = std::move(other.m_debounce);
  }
  return *this;
}

ConfigWatcher::~ConfigWatcher() {
  release();
}

// The notifiers go first, which disconnects the channel; the thread then ends at its next
// wait. It is let go rather than joined, so a callback that is still running never holds up
// the owner. It touches only what it owns.
void ConfigWatcher::release() {
  m_watchers.clear();
  if (m_debounce.joinable())
    m_debounce.detach();
}

std::expected<ConfigWatcher, ConfigError> ConfigWatcher::spawn(ConfigCallback callback) {
  const ConfigLocation where = ConfigLocation::of_user();
  return spawn(std::move(callback), where, DebounceHooks::live(where));
}

std::expected<ConfigWatcher, ConfigError> ConfigWatcher::spawn(ConfigCallback callback,
                                                               const ConfigLocation& where) {
  return spawn(std::move(callback), where, DebounceHooks::live(where));
}

std::expected<ConfigWatcher, ConfigError>
ConfigWatcher::spawn(ConfigCallback callback, const ConfigLocation& where, DebounceHooks hooks) {
  auto [sender, receiver] = ChangeChannel::create();
  const auto user = user_config_path(where);
  if (!user)
    return std::unexpected(ConfigError::no_config_dir());

  ConfigWatcher watcher;
  auto first = spawn_layer_watcher(*user, sender, true);
  if (!first)
    return std::unexpected(first.error());
  watcher.m_watchers.push_back(std::move(*first));
  if (const auto context = context_config_path(where)) {
    auto second = spawn_layer_watcher(*context, sender, true);
    if (!second)
      return std::unexpected(second.error());
    watcher.m_watchers.push_back(std::move(*second));
  }

  try {
    watcher.m_debounce =
        std::thread([receiver = std::move(receiver), callback = std::move(callback),
                     hooks = std::move(hooks)]() mutable {
          // Thread names hold 15 bytes on Linux: "nurel-config-debounce" is cut to fit.
          ::pthread_setname_np(::pthread_self(), "nurel-config-de");
          debounce_loop(std::move(receiver), std::move(callback), std::move(hooks));
        });
  } catch (const std::system_error& e) {
    // Without the thread nothing would ever be reloaded: say so rather than report success.
    return std::unexpected(
        ConfigError::from_io(e.code(), std::string("nurel-config-debounce: ") + e.what()));
  }
  return watcher;
}

} // namespace nurel_config
