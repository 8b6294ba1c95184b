// The program's accessibility tree as the harness reads it: the places it gives are where the
// program draws and hits its controls, so a click there reaches them.
#include <gtest/gtest.h>

#include "temp_home.h"

#include <cstdlib>

#include "velmorin_e2e/session.h"

namespace velmorin_e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto kStart = 60s;
constexpr auto kChange = 30s;

class AccessibleTree : public testing::Test {
protected:
  void SetUp() override {
    const char* display = std::getenv("VELMORIN_TEST_X_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is unset";
    m_display = display;
    m_home = testing_support::make_temp_home();
    ASSERT_FALSE(m_home.empty());
  }
  void TearDown() override { testing_support::remove_temp_home(m_home); }

  std::unique_ptr<Session> start() {
    auto session = Session::launch(
        {.program = VELMORIN_E2E_BIN, .display = m_display, .home = m_home, .accessible = true});
    if (session == nullptr || !session->wait_for_window(kStart) ||
        !session->wait_for(shows_world, kStart))
      return nullptr;
    return session;
  }

  std::string m_display;
  std::filesystem::path m_home;
};

// A tab's name is its label; the selected one's carries a marker before it.
bool tab_named(const AccessibleNode& node, const std::string& label, bool selected) {
  return node.role == "push button" &&
         (selected ? node.name.size() > label.size() && node.name.ends_with(" " + label)
                   : node.name == label);
}

TEST_F(AccessibleTree, AClickInTheMiddleOfATabsPlaceSelectsThatTab) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no world";
  const auto lab = session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Lab", false); }, kChange);
  ASSERT_TRUE(lab) << "no Lab tab in the tree";
  const Rect b = lab->bounds;
  ASSERT_GT(b.w, 10);
  ASSERT_GT(b.h, 10);
  ASSERT_LE(b.x + b.w, session->width());
  ASSERT_LE(b.y + b.h, session->height());
  // Another tab is selected: the Lab tab's place is not simply the one selected at start.
  const auto mundo = session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Mundo", true); }, kChange);
  ASSERT_TRUE(mundo) << "the Mundo tab is not the selected one at start";

  session->click(b.x + b.w / 2, b.y + b.h / 2);
  EXPECT_TRUE(session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Lab", true); }, kChange))
      << "the click did not select the Lab tab";
  EXPECT_TRUE(session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Mundo", false); }, kChange))
      << "Mundo is still selected";
  session->close_window();
  EXPECT_TRUE(session->wait_exit(kChange));
}

} // namespace
} // namespace velmorin_e2e
