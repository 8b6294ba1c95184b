/*
 * Tests detail::release_child(pid, start). When start accepts the pid, it receives it unchanged.
 * When start throws std::system_error, release_child does not throw. In that case it reaps a child
 * that has already ended and leaves a running child running.
 */
#include "../src/reap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace app_bus {
namespace {

// Forks a child that exits at once and waits with WNOWAIT, so on return the child is an ended
// zombie that still needs reaping.
pid_t ended_child() {
  const pid_t pid = fork();
  if (pid == 0)
    _exit(0);
  // Wait for the end without reaping, so the release below finds a zombie.
  siginfo_t info{};
  waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
  return pid;
}

TEST(ReleaseChild, NoWaiterThreadStillReapsAnEndedChild) {
  const pid_t pid = ended_child();
  ASSERT_GT(pid, 0);
  EXPECT_NO_THROW(detail::release_child(pid, [](pid_t) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }));
  int status = 0;
  // -1 with ECHILD shows release_child already reaped the zombie.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(ReleaseChild, NoWaiterThreadLeavesARunningChildRunning) {
  const pid_t pid = fork();
  if (pid == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  EXPECT_NO_THROW(detail::release_child(pid, [](pid_t) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  }));
  int status = 0;
  // 0 means the child still runs, so release_child neither killed nor waited on it.
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
  kill(pid, SIGKILL);
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
}

TEST(ReleaseChild, TheWaiterGetsThePid) {
  pid_t handed = -1;
  detail::release_child(4242, [&](pid_t pid) { handed = pid; });
  EXPECT_EQ(handed, 4242);
}

} // namespace
} // namespace app_bus
