/*
 * Converts raw inotify records into watcher notifications one at a time. A moved-from record is
 * held until the next record shows whether a moved-to half with the same cookie follows. Once the
 * watched folder itself goes away, every later record is dropped.
 */
#include "translate.h"

#include <sys/inotify.h>

namespace platform::fswatch::detail {

namespace {

Notification event(EventKind kind, std::vector<std::filesystem::path> paths) {
  return Event{kind, std::move(paths)};
}

} // namespace

// Emits the held moved-from half as a removal; does nothing when none is held.
void Translator::flush(std::vector<Notification>& out) {
  if (!m_moved_from)
    return;
  out.push_back(event(EventKind::Remove, {std::move(m_moved_from->path)}));
  m_moved_from.reset();
}

void Translator::feed(const RawEvent& raw, std::vector<Notification>& out) {
  if (m_lost)
    return;
  const std::filesystem::path path = raw.name.empty() ? m_folder : m_folder / raw.name;

  // Checked before flushing, since a flush would turn the held half into a removal.
  if ((raw.mask & IN_MOVED_TO) && m_moved_from && m_moved_from->cookie == raw.cookie) {
    out.push_back(event(EventKind::Modify, {std::move(m_moved_from->path), path}));
    m_moved_from.reset();
    return;
  }
  flush(out);

  if (raw.mask & IN_Q_OVERFLOW) {
    out.push_back(std::unexpected(
        Error{"too many changes at once in " + m_folder.string() + ": some were not reported", 0}));
    return;
  }
  // Any of these ends reporting for good, while a queue overflow does not.
  if (raw.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
    m_lost = true;
    const char* what = (raw.mask & IN_MOVE_SELF) ? "was moved" : "was removed";
    out.push_back(std::unexpected(
        Error{"the watched folder " + m_folder.string() + " " + what + "; watching stopped", 0}));
    return;
  }
  if (raw.mask & IN_MOVED_FROM) {
    m_moved_from = MovedFrom{raw.cookie, path};
  } else if (raw.mask & IN_MOVED_TO) {
    out.push_back(event(EventKind::Modify, {path})); // renamed in from elsewhere
  } else if (raw.mask & IN_CREATE) {
    out.push_back(event(EventKind::Create, {path}));
  } else if (raw.mask & IN_DELETE) {
    out.push_back(event(EventKind::Remove, {path}));
  } else if (raw.mask & (IN_MODIFY | IN_ATTRIB)) {
    out.push_back(event(EventKind::Modify, {path}));
  }
}

} // namespace platform::fswatch::detail
