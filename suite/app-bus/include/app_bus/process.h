#pragma once
// Starting child processes directly, without a shell: a program looked up on PATH and its
// arguments, one word each. A program that cannot be started is an error at once.

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app_bus {

// A process to start. The child inherits this process's environment, standard streams and
// working folder; `environment` overrides or adds variables for the child only.
struct Command {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> environment;
};

struct StartError {
  int os_error = 0;    // errno of the failed start; 0 when the start was refused beforehand
  std::string message; // the display text: the system's message, or why it was refused
};

// A started child. Dropping it without `wait` releases it: it keeps running and is reaped
// in the background when it ends, so no zombie is left behind.
class Process {
public:
  explicit Process(pid_t pid) : m_pid(pid) {}
  Process(Process&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process() { release(); }

  [[nodiscard]] pid_t id() const { return m_pid; }

  // Waits for the child to end; its wait status (as waitpid reports it).
  [[nodiscard]] std::expected<int, StartError> wait();

  // Lets the child run on its own; it is reaped in the background.
  void release();

private:
  pid_t m_pid = -1;
};

[[nodiscard]] std::expected<Process, StartError> start(const Command& command);

// Runs `command` with no standard input and its standard error discarded, waits for it, and
// returns its standard output (exit status ignored).
[[nodiscard]] std::expected<std::string, StartError> run_for_output(const Command& command);

} // namespace app_bus
