// A person's first sessions with the real program, in a real window on the test X server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "velmorin_e2e/session.h"

namespace velmorin_e2e {
namespace {

using namespace std::chrono_literals;

// llvmpipe on a busy machine can take seconds a frame: every wait is generous.
constexpr auto kStart = 60s;
constexpr auto kChange = 30s;

Rect status_bar(const Image& image) {
  return status_line(image.width);
}
Rect canvas(const Image& image) {
  return velmorin_e2e::canvas(image.width, image.height);
}

// Window coordinates of the 1120x720 window's fixed chrome.
constexpr Rect kPanelBody{880, 250, 240, 470};
constexpr Rect kUnderArchivo{10, 95, 250, 100};
constexpr int kArchivoX = 40, kMenubarY = 15;
constexpr int kTabsY = 148, kLabTabX = 1043;
constexpr int kPauseX = 1000, kPauseY = 185;

// Polls until `area` has stayed the same for `still`; false when it keeps changing.
bool holds_still(Session& session, Rect area, std::chrono::milliseconds still) {
  std::optional<Image> last;
  auto since = std::chrono::steady_clock::now();
  return session
      .wait_for(
          [&](const Image& now) {
            const auto t = std::chrono::steady_clock::now();
            if (!last || difference(*last, now, area) > 0.0) {
              last = now;
              since = t;
            }
            return t - since >= still;
          },
          kChange)
      .has_value();
}

class FirstSession : public testing::Test {
protected:
  void SetUp() override {
    const char* display = std::getenv("VELMORIN_TEST_X_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is unset";
    m_display = display;
    std::string pattern = (std::filesystem::temp_directory_path() / "velmorin-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_home = pattern;
  }
  void TearDown() override {
    if (!m_home.empty())
      std::filesystem::remove_all(m_home);
  }

  std::unique_ptr<Session> start(std::optional<std::string> lang = std::nullopt) {
    auto session = Session::launch({.program = VELMORIN_E2E_BIN,
                                    .display = m_display,
                                    .home = m_home,
                                    .lang = std::move(lang)});
    if (session == nullptr || !session->wait_for_window(kStart))
      return nullptr;
    return session;
  }

  std::filesystem::path config_dir() const { return m_home / ".config" / "velmorin"; }

  // Closing the window ends the program, cleanly.
  static void close(Session& session) {
    session.close_window();
    const auto status = session.wait_exit(kChange);
    ASSERT_TRUE(status.has_value()) << "still running after the window was closed";
    EXPECT_EQ(*status, 0) << session.output();
  }

  std::string m_display;
  std::filesystem::path m_home;
};

TEST_F(FirstSession, StartsWithTheWorldRunningAndClosesCleanly) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();
  // The status bar carries text and the clock moves it on.
  EXPECT_GT(share(*first, status_bar(*first), [](auto c) { return !is_dark(c); }), 0.01);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*first, now, status_bar(now)) > 0.002; }, kChange))
      << "the status bar never changed: the clock does not run";
  close(*session);
}

TEST_F(FirstSession, DragPansTheMapAndRRecentresIt) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  // A drag pans the map: the empty background around the world changes its share.
  const int w = session->width(), h = session->height();
  const double dark_before = share(*first, canvas(*first), is_dark);
  session->drag(w / 2, h / 2, w / 2 + w / 3, h / 2 + h / 4, 16);
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) {
        return std::abs(share(now, canvas(now), is_dark) - dark_before) > 0.05;
      },
      kChange))
      << "dragging the map did not move it";

  session->key("r");
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) {
        return std::abs(share(now, canvas(now), is_dark) - dark_before) < 0.02 && shows_world(now);
      },
      kChange))
      << "R did not recentre the map";
  close(*session);
}

TEST_F(FirstSession, BrokenPackJsonIsReportedKeptAndTheDefaultWorldRuns) {
  std::filesystem::create_directories(config_dir());
  const std::string broken = "{\"conceptos\": [ {\"id\": \"faro\", ";
  { std::ofstream(config_dir() / "pack.json") << broken; }

  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  close(*session);

  EXPECT_NE(session->output().find("velmorin \xc2\xb7 pack corrupto"), std::string::npos)
      << session->output();
  std::ifstream in(config_dir() / "pack.json");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), broken) << "the broken file was changed";
}

TEST_F(FirstSession, LabTabSwapsTheSidePanel) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  session->click(kLabTabX, kTabsY);
  // The metrics' figures move on their own; a new tab rewrites most of the panel.
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*first, now, kPanelBody) > 0.2; }, kChange))
      << "the Lab tab did not change the side panel";
  close(*session);
}

TEST_F(FirstSession, ArchivoOpensAMenuAndEscapeClosesIt) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  session->click(kArchivoX, kMenubarY);
  const auto open = session->wait_for(
      [&](const Image& now) { return difference(*first, now, kUnderArchivo) > 0.6; }, kChange);
  ASSERT_TRUE(open) << "clicking Archivo opened no drop-down";

  session->key("Escape");
  // The menu may still be fading in above; closed, the area is the canvas of the first frame.
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*first, now, kUnderArchivo) < 0.3; }, kChange))
      << "Escape did not close the drop-down";
  close(*session);
}

TEST_F(FirstSession, PausarStopsTheClockAndResumesIt) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  session->click(kPauseX, kPauseY);
  ASSERT_TRUE(holds_still(*session, status_bar(*first), 3s)) << "the clock kept running after Pausar";

  const auto paused = session->screenshot();
  session->click(kPauseX, kPauseY);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(paused, now, status_bar(now)) > 0.002; }, kChange))
      << "the clock did not resume";
  close(*session);
}

} // namespace
} // namespace velmorin_e2e
