// Helpers of the tavok_hal tests: capturing the notices written to standard output, running
// one test case in a fresh process (for process-wide state read once), and GPU contexts.
#pragma once

#include <tavok_hal/hal.h>
#include <tavok_testing/output_capture.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace tavok_hal::test_support {

using tavok_testing::OutputCapture;

// Sets an environment variable for the life of this object.
class Environment {
public:
  Environment(const char* name, const char* value) : m_name(name) {
    if (const char* before = std::getenv(name))
      m_before = before;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Environment() {
    if (m_before) {
      setenv(m_name.c_str(), m_before->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

private:
  std::string m_name;
  std::optional<std::string> m_before;
};

// Variable set in the child run of `run_separately`.
inline constexpr const char* kChild = "TAVOK_HAL_TEST_CHILD";
inline bool is_child() {
  return std::getenv(kChild) != nullptr;
}

namespace detail {

// Runs this test binary again with `arguments` and the environment; its exit status (-1 when
// it did not exit normally). With `out`, the child's standard output is collected there.
inline int run_self(std::vector<std::string> arguments, std::vector<std::string>& environment,
                    std::string* out) {
  std::vector<char*> envp;
  for (auto& v : environment)
    envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::vector<char*> argv{program.data()};
  for (auto& a : arguments)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out != nullptr) {
    if (pipe(fds) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      return -1;
    }
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (out != nullptr) {
    close(fds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) != 0) {
      if (n > 0)
        out->append(buffer, static_cast<std::size_t>(n));
      else if (errno != EINTR)
        break;
    }
    close(fds[0]);
  }
  if (spawned != 0)
    return -1;
  int state = 0;
  if (waitpid(pid, &state, 0) != pid)
    return -1;
  return WIFEXITED(state) ? WEXITSTATUS(state) : -1;
}

// The number of test cases `--gtest_list_tests` names: its case lines are indented.
inline std::size_t listed_cases(const std::string& listing) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < listing.size();) {
    const std::size_t end = std::min(listing.find('\n', at), listing.size());
    if (listing.compare(at, 2, "  ") == 0)
      ++count;
    at = end + 1;
  }
  return count;
}

} // namespace detail

// Runs this test binary again with only `filter` and the extra variables; returns its exit
// status (-1 when it did not exit normally). The child case reports through its exit code.
// A filter that matches no case fails the calling test: gtest would exit 0 having run
// nothing, and a renamed child would pass unseen.
inline int run_separately(const std::string& filter, std::vector<std::string> extra) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e)
    environment.emplace_back(*e);
  environment.push_back(std::string(kChild) + "=1");
  for (auto& v : extra)
    environment.push_back(std::move(v));
  std::string listing;
  const std::string filter_argument = "--gtest_filter=" + filter;
  if (detail::run_self({"--gtest_list_tests", filter_argument}, environment, &listing) != 0 ||
      detail::listed_cases(listing) == 0) {
    ADD_FAILURE() << "no test case matches the filter " << filter;
    return -1;
  }
  return detail::run_self({filter_argument}, environment, nullptr);
}

// A context with no display (EGL surfaceless).
inline std::expected<Hal, HalError> hal_without_window() {
  return Hal::new_generico([](gpu::Backends b) { return instancia(b); });
}

} // namespace tavok_hal::test_support
