// Helpers of the tavok_hal tests: capturing the notices written to standard output, running
// one test case in a fresh process (for process-wide state read once), and GPU contexts.
#pragma once

#include <tavok_hal/hal.h>
#include <tavok_testing/output_capture.h>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
inline constexpr const char* kChild = "TAVOK_HAL_PRUEBA_HIJO";
inline bool is_child() {
  return std::getenv(kChild) != nullptr;
}

// Runs this test binary again with only `filtro` and the extra variables; returns its exit
// status (-1 when it did not exit normally). The child case reports through its exit code.
inline int run_separately(const std::string& filter, std::vector<std::string> extra) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e)
    environment.emplace_back(*e);
  environment.push_back(std::string(kChild) + "=1");
  for (auto& v : extra)
    environment.push_back(std::move(v));
  std::vector<char*> envp;
  for (auto& v : environment)
    envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string argument = "--gtest_filter=" + filter;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
    return -1;
  int state = 0;
  if (waitpid(pid, &state, 0) != pid)
    return -1;
  return WIFEXITED(state) ? WEXITSTATUS(state) : -1;
}

// A context with no display (EGL surfaceless).
inline std::expected<Hal, HalError> hal_without_window() {
  return Hal::new_generico([](gpu::Backends b) { return instancia(b); });
}

} // namespace tavok_hal::test_support
