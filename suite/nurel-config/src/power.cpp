/*
 * Decides whether the machine runs on mains power by scanning a power-supply folder. A folder that
 * cannot be listed counts as mains. PowerCache keeps the last answer for kLifetime.
 */
#include "nurel_config/power.h"

#include <platform/unicode/utf8.h>

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace nurel_config {

namespace {

// The trimmed text of a small file; an unreadable one counts as empty.
std::string read_trimmed(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return {};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return {};
  return std::string(platform::unicode::trim_white_space(text));
}

} // namespace

bool mains_power_in(const std::filesystem::path& root) {
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  // A root that cannot be opened counts as mains power.
  if (ec)
    return true;
  bool battery = false;
  bool mains_online = false;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const std::filesystem::path entry = it->path();
    // An entry whose scope file reads "Device" is skipped, so it counts as neither battery nor
    // mains.
    if (read_trimmed(entry / "scope") == "Device")
      continue;
    const std::string type = read_trimmed(entry / "type");
    if (type == "Mains") {
      if (read_trimmed(entry / "online") == "1")
        mains_online = true;
    } else if (type == "Battery") {
      battery = true;
    }
  }
  // The result is true when no battery was seen, or when some Mains entry reads online "1". A
  // machine with only an offline Mains entry still gets true.
  return !battery || mains_online;
}

bool en_corriente_ahora() {
  return mains_power_in("/sys/class/power_supply");
}

bool PowerCache::get(Clock::time_point now, const std::function<bool()>& read) {
  {
    std::lock_guard lock(m_mutex);
    // A stored answer younger than kLifetime is returned without calling `read`.
    if (m_entry && now - m_entry->first < kLifetime)
      return m_entry->second;
  }
  // `read` runs outside the lock, so two callers can both read at once; the later store wins.
  const bool result = read();
  std::lock_guard lock(m_mutex);
  m_entry = std::pair{now, result};
  return result;
}

bool en_corriente() {
  static PowerCache cache;
  return cache.get(PowerCache::Clock::now(), en_corriente_ahora);
}

} // namespace nurel_config
