// The real program where the screen is small or missing: on an 800 × 600 screen with no window
// manager the window fits the screen and a toast lies above the map; with no display at all the
// program says so in one line and nothing else.
#include <gtest/gtest.h>

#include "temp_home.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <regex>

#include "velmorin_e2e/session.h"

namespace velmorin_e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStart = 60s;
constexpr auto kChange = 30s;

// An X server of our own with one screen of the given size and no window manager.
class OwnXServer {
public:
  static std::unique_ptr<OwnXServer> start(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0)
      return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (auto& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    auto server = std::unique_ptr<OwnXServer>(new OwnXServer());
    const int rc = posix_spawnp(&server->m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      server->m_pid = -1;
      return nullptr;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    if (number.empty())
      return nullptr;
    server->m_display = ":" + number;
    return server;
  }
  ~OwnXServer() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      waitpid(m_pid, &status, 0);
    }
  }
  const std::string& display() const { return m_display; }

private:
  OwnXServer() = default;
  pid_t m_pid = -1;
  std::string m_display;
};

class Folder : public testing::Test {
protected:
  void SetUp() override {
    m_home = velmorin_e2e::testing_support::make_temp_home();
    ASSERT_FALSE(m_home.empty());
  }
  void TearDown() override { velmorin_e2e::testing_support::remove_temp_home(m_home); }
  std::filesystem::path m_home;
};

// Started by a person where no display can be reached (no DISPLAY, no WAYLAND_DISPLAY, no
// XDG_RUNTIME_DIR), the program prints its notice and leaves; no library adds a line of its own.
using NoDisplay = Folder;
TEST_F(NoDisplay, OnlyTheNoticeIsPrinted) {
  auto env = inherited_environment();
  std::erase_if(env, [](const std::string& e) {
    return e.starts_with("WAYLAND_SOCKET=") || e.starts_with("XDG_RUNTIME_DIR=");
  });
  env.push_back("HOME=" + m_home.string());
  const auto ended = run_to_end(VELMORIN_E2E_BIN, env, m_home / "output.log", kStart);
  ASSERT_TRUE(ended.status) << "still running without a display";
  EXPECT_EQ(*ended.status, 3) << ended.output;
  EXPECT_TRUE(std::regex_match(
      ended.output, std::regex("tavok-ui · no pude crear el event loop \\(.+\\): no hay "
                               "compositor/display accesible\\. Salgo sin panichear\\.\n")))
      << ended.output;
}

// The toast's part over the map in the 800 × 600 window: its card spans x 444-784, y 538-584;
// the map ends at x 560.
constexpr Rect kToastOverMap{452, 546, 100, 30};

using SmallScreen = Folder;
TEST_F(SmallScreen, TheWindowFitsTheScreenAndAToastLiesAboveTheMap) {
  const auto server = OwnXServer::start(800, 600);
  if (server == nullptr)
    GTEST_SKIP() << "no Xvfb to start";
  const auto session =
      Session::launch({.program = VELMORIN_E2E_BIN, .display = server->display(), .home = m_home});
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->wait_for_window(kStart)) << session->output();
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  const Rect at = session->placement();
  EXPECT_EQ(at.x, 0);
  EXPECT_EQ(at.y, 0);
  EXPECT_EQ(at.w, 800);
  EXPECT_EQ(at.h, 600);

  // The world paused, so that only the toast changes what the map shows.
  session->key("space");
  std::optional<Image> still;
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) {
        const bool same = still && difference(*still, now, canvas(800, 600)) == 0.0;
        still = now;
        return same;
      },
      kChange))
      << "the map kept changing";
  // "Archivo" → "Guardar pack de usuario".
  session->click(40, 15);
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*still, now, {10, 40, 250, 160}) > 0.5; },
      kChange))
      << "the file menu did not open";
  session->click(140, 120);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*still, now, kToastOverMap) > 0.9; }, kChange))
      << "the toast's card did not cover the map";
}

} // namespace
} // namespace velmorin_e2e
