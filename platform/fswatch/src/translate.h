#pragma once
// Turns raw inotify records into the notifications of `Watcher`, pairing the two halves
// of a rename by their cookie.

#include "platform/fswatch/fswatch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::fswatch::detail {

struct RawEvent {
  std::uint32_t mask = 0;
  std::uint32_t cookie = 0;
  std::string name; // empty for events about the watched folder itself
};

using Notification = std::expected<Event, Error>;

class Translator {
public:
  explicit Translator(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  void feed(const RawEvent& raw, std::vector<Notification>& out);
  // The old half of a rename whose new half did not follow is a move out of the folder.
  void flush(std::vector<Notification>& out);

  [[nodiscard]] bool has_pending_rename() const { return m_moved_from.has_value(); }
  // The watch is gone (folder deleted or moved): nothing more will be reported.
  [[nodiscard]] bool watch_lost() const { return m_lost; }

private:
  struct MovedFrom {
    std::uint32_t cookie;
    std::filesystem::path path;
  };
  std::filesystem::path m_folder;
  std::optional<MovedFrom> m_moved_from;
  bool m_lost = false;
};

} // namespace platform::fswatch::detail
