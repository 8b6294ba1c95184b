#pragma once
// Structured warning and error events with a target per library. Nothing receives them
// unless a receiver is installed; the program installs none, tests install one to see them.

#include <functional>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

enum class Level { Warning, Error };

struct Field {
  std::string name;  // e.g. "path", "error"
  std::string value;
};

struct Event {
  Level level = Level::Warning;
  std::string target;  // the emitting library, e.g. "nurel_config"
  std::string message;
  std::vector<Field> fields;

  // The value of the named field, or empty when the event has none.
  [[nodiscard]] std::string_view field(std::string_view name) const;
};

using Receiver = std::function<void(const Event&)>;

// Emits an event to the installed receiver, if any. Safe from any thread; the receiver
// runs on the emitting thread and must not emit events itself.
void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields = {});
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  emit(Level::Warning, target, message, fields);
}
inline void error(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  emit(Level::Error, target, message, fields);
}

// A broken invariant (a programming error, never bad input): prints "<target>: <message>"
// to standard error and aborts. The one place the program stops on a bug.
[[noreturn]] void fatal(std::string_view target, std::string_view message);

// Installs a process-wide receiver for its lifetime and restores the previous one after.
class ScopedReceiver {
public:
  explicit ScopedReceiver(Receiver receiver);
  ~ScopedReceiver();
  ScopedReceiver(const ScopedReceiver&) = delete;
  ScopedReceiver& operator=(const ScopedReceiver&) = delete;

private:
  Receiver m_previous;
};

// A receiver that keeps every event, for tests.
class Recorder {
public:
  Recorder();
  [[nodiscard]] std::vector<Event> events() const;
  [[nodiscard]] std::vector<Event> events_of(std::string_view target) const;
  void clear();

private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
  ScopedReceiver m_scope;
};

}  // namespace platform::log
