// Whether an assistive technology listens, decided as desktop toolkits decide it: by the
// accessibility bus's status on the session bus (org.a11y.Status at /org/a11y/bus of
// org.a11y.Bus), active while its "IsEnabled" or its "ScreenReaderEnabled" property is true.
// A screen reader sets them when it starts; the bus's launcher announces each change with
// PropertiesChanged, carrying the new values.
#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace tavok_ui::a11y {

class StatusWatch {
public:
  // Connects to the session bus (where libdbus would find it; none is ever launched),
  // subscribes to the status and asks for it without waiting for the answer. `changed` runs
  // with the new state whenever it changes: first when the status, once read, says active.
  // Runs on the thread that owns GLib's default context, which must be the caller's. The
  // error says why the session bus cannot be used.
  [[nodiscard]] static std::expected<std::unique_ptr<StatusWatch>, std::string>
  start(std::function<void(bool active)> changed);
  ~StatusWatch();
  StatusWatch(const StatusWatch&) = delete;
  StatusWatch& operator=(const StatusWatch&) = delete;

  struct State;

private:
  explicit StatusWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> m_state;
};

} // namespace tavok_ui::a11y
