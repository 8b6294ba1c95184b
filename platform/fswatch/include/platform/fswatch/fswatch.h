#pragma once
// Change notifications for the entries of one folder (not its subfolders), delivered to a
// handler on the watcher's own thread.
//
// Kinds reported, with the full paths concerned (folder / entry name):
//  - Create: an entry was created in the folder.
//  - Modify: an entry's content or attributes changed; an entry renamed into the folder
//    from elsewhere; a rename inside the folder (two paths: the old name, then the new).
//  - Remove: an entry was deleted, or renamed out of the folder.
// Errors are reported to the same handler: the folder itself deleted or moved (the watch
// is lost and nothing more is reported), events lost to a queue overflow, a failed read.

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::fswatch {

enum class EventKind { Create, Modify, Remove };

struct Event {
  EventKind kind = EventKind::Modify;
  std::vector<std::filesystem::path> paths; // one, or two for a rename inside the folder
};

struct Error {
  std::string message; // what failed, with the system's reason where there is one
  int code = 0;        // the errno value, 0 when the failure is not a system call's
};

// Runs on the watcher's thread, one call at a time. It should return promptly: the
// watcher's owner waits for a running call when it drops the watcher.
using Handler = std::function<void(std::expected<Event, Error>)>;

class Watcher {
public:
  // Starts watching the folder (which must exist and be a folder). Fails, without ever
  // calling the handler, when the notifier, the watch or the thread cannot be set up.
  [[nodiscard]] static std::expected<Watcher, Error> start(const std::filesystem::path& folder,
                                                           Handler handler);

  Watcher(Watcher&&) noexcept;
  Watcher& operator=(Watcher&&) noexcept;
  // Stops the thread and waits for it; no handler call happens afterwards. Dropping the
  // watcher from inside its own handler is allowed: the thread then ends on its own once
  // the handler returns.
  ~Watcher();

  [[nodiscard]] const std::filesystem::path& folder() const;

private:
  struct State;
  explicit Watcher(std::shared_ptr<State> state);
  void stop();
  std::shared_ptr<State> m_state;
};

} // namespace platform::fswatch
