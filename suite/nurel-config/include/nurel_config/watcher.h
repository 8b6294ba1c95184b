#pragma once
// Live reload of the configuration and the theme-drift clock.
//
// One debounce thread per watcher ("nurel-config-debounce", named "nurel-config-de" at the
// OS level, whose names hold 15 bytes) reloads the record once a burst of changes to
// "config.json" or "context.json" has been quiet for 200 ms, and, while theme drift is on,
// wakes at the drift interval and calls back when the drift step has changed. Callbacks run
// only on that thread. Dropping the watcher stops the notifiers; the thread then ends at its
// next wait and is never joined, so dropping never waits for a running callback.

#include "nurel_config/change_channel.h"
#include "nurel_config/error.h"
#include "nurel_config/location.h"
#include "nurel_config/record.h"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace nurel_config {

using ConfigCallback = std::function<void(NurelConfig)>;

// What the debounce thread computes, replaceable so its timing can be tested alone.
struct DebounceHooks {
  std::function<NurelConfig()> load;                                   // the effective record
  std::function<std::optional<std::uint32_t>(const NurelConfig&)> drift_step;  // the drift step now
  std::function<std::chrono::nanoseconds(const NurelConfig&)> interval; // the drift wake interval
  std::chrono::nanoseconds quiet = std::chrono::milliseconds(200);       // debounce period

  // The live computations for the configuration at `where`.
  [[nodiscard]] static DebounceHooks live(const ConfigLocation& where);
};

// Drift wake interval. Gradient mode: max(1.5 / max(S, 1), 0.25) s with S the larger of the
// desktop speed factor and `recording_speed` (0 outside a recording); otherwise half a
// step of the hour cycle, floor(max(hours, 1) * 5 / 2) whole seconds.
[[nodiscard]] std::chrono::nanoseconds wake_interval(const NurelConfig& config,
                                                              double recording_speed);

// The debounce thread's body; returns when the channel disconnects, or with the warning
// "nurel-config: debounce thread ended" when the callback throws.
void debounce_loop(ChangeChannel::Receiver changes, ConfigCallback callback, DebounceHooks hooks);

// One file-system notifier on the folder of one watched file.
class LayerWatcher {
public:
  struct Impl;
  explicit LayerWatcher(std::unique_ptr<Impl> impl);
  LayerWatcher(LayerWatcher&&) noexcept;
  LayerWatcher& operator=(LayerWatcher&&) noexcept;
  ~LayerWatcher(); // stops the notifier, then lets go of its sending end

private:
  std::unique_ptr<Impl> m_impl;
};

// Watches the folder of `file` (non-recursively) and sends one message for every creation,
// modification or removal that names `file`; notifier errors become the warning
// "nurel-config: watcher error". With `create_folder` the folder is created first.
[[nodiscard]] std::expected<LayerWatcher, ConfigError>
spawn_layer_watcher(const std::filesystem::path& file, ChangeChannel::Sender sender,
                    bool create_folder);

class ConfigWatcher {
public:
  // Watches the user's configuration folder (created when missing).
  [[nodiscard]] static std::expected<ConfigWatcher, ConfigError> spawn(ConfigCallback callback);
  [[nodiscard]] static std::expected<ConfigWatcher, ConfigError> spawn(ConfigCallback callback,
                                                                       const ConfigLocation& where);
  [[nodiscard]] static std::expected<ConfigWatcher, ConfigError>
  spawn(ConfigCallback callback, const ConfigLocation& where, DebounceHooks hooks);

  ConfigWatcher(ConfigWatcher&&) noexcept;
  ConfigWatcher& operator=(ConfigWatcher&&) noexcept;
  ~ConfigWatcher();

private:
  ConfigWatcher() = default;
  void release();
  std::vector<LayerWatcher> m_watchers; // user file, then context file
  std::thread m_debounce;
};

} // namespace nurel_config
