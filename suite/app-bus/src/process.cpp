/*
 * Starts child programs with posix_spawnp and owns their process ids. spawn builds argv from the
 * program and its arguments, and builds the environment from this process's environment plus the
 * command's overrides. start wraps the new pid in a Process; run_for_output also sends stdin and
 * stderr to /dev/null, collects stdout through a pipe and then waits for the child. A Process
 * either waits for its child itself or, when released or overwritten by a move, hands the pid to a
 * detached reaper thread. An m_pid of -1 marks a Process that owns no child.
 */
#include "app_bus/process.h"

#include "reap.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <thread>

extern char** environ;

namespace app_bus {
namespace {

StartError os_error(int error) {
  return StartError{.os_error = error, .message = std::strerror(error)};
}

// The child's environment: this process's, with the command's overrides applied.
std::vector<std::string> child_environment(const Command& command) {
  std::vector<std::string> out;
  // environ itself is checked for null. An entry with no '=' makes find return npos, so the whole
  // entry is taken as its name.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view pair(*entry);
    const std::string_view name = pair.substr(0, pair.find('='));
    bool overridden = false;
    // For example, an override for PATH drops the inherited PATH=... entry. The override is
    // appended after all inherited entries, and duplicate override keys are all appended.
    for (const auto& [key, value] : command.environment)
      overridden |= key == name;
    if (!overridden)
      out.emplace_back(pair);
  }
  for (const auto& [key, value] : command.environment)
    out.push_back(key + "=" + value);
  return out;
}

// The char* values point into the strings' own buffers, so texts must outlive the result and must
// not be resized meanwhile. The trailing nullptr ends the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  out.reserve(texts.size() + 1);
  for (auto& t : texts)
    out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Copying is deleted because two copies would destroy the same actions object twice.
struct FileActions {
  posix_spawn_file_actions_t actions;
  FileActions() { posix_spawn_file_actions_init(&actions); }
  ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
};

// posix_spawnp reports a program that is missing or cannot be executed as an error of the
// call itself, so a start error is never mistaken for a started child that failed.
std::expected<pid_t, StartError> spawn(const Command& command, const FileActions* actions) {
  // An empty program is rejected before spawning, with the same ENOENT that a program missing from
  // PATH gets.
  if (command.program.empty())
    return std::unexpected(os_error(ENOENT));
  std::vector<std::string> argv_texts;
  // argv[0] is the program exactly as given in the command.
  argv_texts.push_back(command.program);
  argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
  std::vector<std::string> env_texts = child_environment(command);
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);
  pid_t pid = -1;
  // posix_spawnp returns its error number instead of setting errno, and it searches PATH when the
  // program name has no slash.
  const int error =
      posix_spawnp(&pid, command.program.c_str(), actions != nullptr ? &actions->actions : nullptr,
                   nullptr, argv.data(), envp.data());
  if (error != 0)
    return std::unexpected(os_error(error));
  return pid;
}

} // namespace

Process& Process::operator=(Process&& other) noexcept {
  // release runs first so the child this object held is handed to a reaper before its pid is
  // overwritten; the source is left with -1.
  if (this != &other) {
    release();
    m_pid = std::exchange(other.m_pid, -1);
  }
  return *this;
}

std::expected<int, StartError> Process::wait() {
  if (m_pid < 0)
    return std::unexpected(os_error(ECHILD));
  int status = 0;
  pid_t done = -1;
  do {
    done = waitpid(m_pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  // errno is saved at once so that nothing after the loop can change it. m_pid is cleared in both
  // outcomes, so a second wait gives ECHILD. On success the raw waitpid status is returned, not
  // the exit code.
  const int error = errno;
  m_pid = -1;
  if (done < 0)
    return std::unexpected(os_error(error));
  return status;
}

void Process::release() {
  if (m_pid < 0)
    return;
  // One waiter per released child: it owns nothing but the pid, and it waits for that pid
  // alone, so the children others wait for are never taken from them.
  detail::release_child(std::exchange(m_pid, -1),
                        [](pid_t pid) { std::thread(detail::reap, pid).detach(); });
}

// No file actions are given, so the child inherits this process's standard streams.
std::expected<Process, StartError> start(const Command& command) {
  auto pid = spawn(command, nullptr);
  if (!pid)
    return std::unexpected(pid.error());
  return Process(*pid);
}

std::expected<std::string, StartError> run_for_output(const Command& command) {
  int out_pipe[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 action still gives the child the
  // write end as its stdout.
  if (pipe2(out_pipe, O_CLOEXEC) != 0)
    return std::unexpected(os_error(errno));
  FileActions actions;
  posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions.actions, out_pipe[1], STDOUT_FILENO);
  auto pid = spawn(command, &actions);
  // The parent's write end must be closed, or read would never see end of file and the loop below
  // would block forever.
  close(out_pipe[1]);
  if (!pid) {
    close(out_pipe[0]);
    return std::unexpected(pid.error());
  }
  std::string output;
  char buffer[4096];
  while (true) {
    const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out_pipe[0]);
  // Wrapping the pid lets wait reap the child. The exit status is discarded, so output comes back
  // even when the child fails.
  Process child(*pid);
  (void)child.wait();
  return output;
}

} // namespace app_bus
