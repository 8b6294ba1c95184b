#pragma once
// Whether the machine runs on mains power: the theme drift advances only then.

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace nurel_config {

// The answer cached for 10 s, process-wide.
[[nodiscard]] bool en_corriente();
// Read from "/sys/class/power_supply" now.
[[nodiscard]] bool en_corriente_ahora();
// Read from a power-supply listing folder. A missing folder counts as mains. Entries whose
// "scope" reads "Device" (a mouse's or a headset's battery) are not the machine's and are
// ignored; otherwise false only when a "Battery" exists and no "Mains" entry is online.
[[nodiscard]] bool mains_power_in(const std::filesystem::path& power_supply_root);

// A result kept for 10 s. The lock is never held during the read, so two callers may read
// at once; the later store wins.
class PowerCache {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLifetime{10};

  [[nodiscard]] bool get(Clock::time_point now, const std::function<bool()>& read);

private:
  std::mutex m_mutex;
  std::optional<std::pair<Clock::time_point, bool>> m_entry;
};

} // namespace nurel_config
