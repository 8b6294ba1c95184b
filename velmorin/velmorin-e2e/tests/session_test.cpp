// A person's first sessions with the real program, in a real window on the test X server.
#include <gtest/gtest.h>

#include "temp_home.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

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
constexpr Rect kUnderFileMenu{10, 95, 250, 100};
constexpr int kFileMenuX = 40, kMenubarY = 15;
constexpr int kTabsY = 148, kLabTabX = 1050;
constexpr int kPauseX = 1000, kPauseY = 185;

// Once the hint bar is closed its 28 px row no longer pushes the panel down.
constexpr int kHintCloseX = 1100, kHintCloseY = 78;
constexpr int kTabsNoHintY = 120, kPauseNoHintY = 157;
// The tabs lie in the panel's content box and keep their boxes whichever is active: their
// middles.
constexpr int kTabX[] = {916, 969, 1017, 1052, 1088}; // Mundo, Conceptos, ψ, Lab, Vista
constexpr int kConceptosTab = 1, kLabTab = 3;
constexpr Rect kPanelBodyNoHint{880, 222, 240, 498};
constexpr Rect kHintBar{0, 64, 860, 28};
// Rows of a drop-down, under the menubar.
constexpr int kFirstRowY = 79, kRowAfterSeparatorY = 120;
constexpr int kViewMenuX = 242;
// The panel's part of the toast stack's place; nothing else there is green.
constexpr Rect kToasts{880, 560, 230, 160};
bool is_toast_green(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return g > 60 && g > r + 30 && g > b + 20;
}

Rect around(int x, int y, int half) {
  return {x - half, y - half, 2 * half, 2 * half};
}

// The raised plate of a concept's icon, in the render plan's sprite colour.
bool is_plate(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return r > 200 && g > 170 && b < 170 && r > b + 70;
}

// The middle of the icon plate pixels inside `area` that `now` has and `before` had not: where
// a concept made between the two is drawn, raised above its grid point with the terrain.
std::optional<std::pair<int, int>> new_icon(const Image& before, const Image& now, Rect area) {
  long sx = 0, sy = 0, n = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x)
      if (is_plate(now.at(x, y)) && !is_plate(before.at(x, y))) {
        sx += x;
        sy += y;
        ++n;
      }
  if (n < 4)
    return std::nullopt;
  return std::pair{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

// Where to press on the icon of a concept just placed by a click at (x, y): its plate when
// it shows; terrain in front may hide it, and then a point just above the click, near the
// grid point of the concept, which the click selected.
std::pair<int, int> icon_of_placed(const Image& before, const Image& now, int x, int y) {
  return new_icon(before, now, around(x, y, 24)).value_or(std::pair{x, y - 3});
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A concept of pack.json as the program writes it: one key per line, "id" first.
struct SavedConcept {
  float x = NAN, y = NAN, matter = NAN;
};
std::optional<SavedConcept> saved_concept(const std::string& pack, const std::string& id) {
  const auto at = pack.find("\"id\": \"" + id + "\"");
  if (at == std::string::npos)
    return std::nullopt;
  const auto number = [&](const std::string& key) {
    const auto k = pack.find("\"" + key + "\": ", at);
    return k == std::string::npos ? NAN : std::strtof(pack.c_str() + k + key.size() + 4, nullptr);
  };
  return SavedConcept{number("pos_x"), number("pos_y"), number("materia")};
}
int concept_count(const std::string& pack) {
  int n = 0;
  for (auto at = pack.find("\"id\": "); at != std::string::npos; at = pack.find("\"id\": ", at + 1))
    ++n;
  return n;
}

// Share of `area` where one image has text and the other has not. Only the letters count: the
// accent colour of the state label may change between two starts.
double text_difference(const Image& a, const Image& b, Rect area) {
  const auto ink = [](std::uint32_t c) {
    return std::max({(c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff}) > 120;
  };
  std::size_t differ = 0, total = 0;
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x, ++total)
      differ += ink(a.at(x, y)) != ink(b.at(x, y)) ? 1 : 0;
  return total == 0 ? 0.0 : static_cast<double>(differ) / static_cast<double>(total);
}

std::optional<Image> wait_change(Session& session, const Image& from, Rect area, double fraction) {
  return session.wait_for([&](const Image& now) { return difference(from, now, area) > fraction; },
                          kChange);
}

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

// The tab row once the hint bar is closed, and the panel's ground just above it.
constexpr Rect kTabRowNoHint{880, kTabsNoHintY - 13, 240, 26};
constexpr int kAboveTabsY = kTabsNoHintY - 17;

// The tabs' boxes in the row, as runs of columns [first, second) whose middle pixel is not the
// panel's ground: the tabs stand apart by gaps of that ground.
std::vector<std::pair<int, int>> tab_boxes(const Image& image) {
  const std::uint32_t ground = image.at(kTabRowNoHint.x + kTabRowNoHint.w - 2, kAboveTabsY);
  const auto near_ground = [&](std::uint32_t c) {
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>((c >> shift) & 0xff) -
                   static_cast<int>((ground >> shift) & 0xff)) > 12)
        return false;
    return true;
  };
  std::vector<std::pair<int, int>> boxes;
  const int y = kTabRowNoHint.y + kTabRowNoHint.h / 2;
  for (int x = kTabRowNoHint.x; x < kTabRowNoHint.x + kTabRowNoHint.w; ++x) {
    if (near_ground(image.at(x, y)))
      continue;
    if (boxes.empty() || boxes.back().second != x)
      boxes.emplace_back(x, x + 1);
    else
      boxes.back().second = x + 1;
  }
  return boxes;
}
Rect tab_box(std::pair<int, int> columns) {
  return {columns.first, kTabRowNoHint.y, columns.second - columns.first, kTabRowNoHint.h};
}

class FirstSession : public testing::Test {
protected:
  void SetUp() override {
    const char* display = std::getenv("VELMORIN_TEST_X_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "VELMORIN_TEST_X_DISPLAY is unset";
    m_display = display;
    m_home = velmorin_e2e::testing_support::make_temp_home();
    ASSERT_FALSE(m_home.empty());
  }
  void TearDown() override { velmorin_e2e::testing_support::remove_temp_home(m_home); }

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

  std::filesystem::path pack_path() const { return config_dir() / "pack.json"; }

  // Closes the hint bar; the panel then sits 28 px higher.
  static void dismiss_hint(Session& session) {
    const auto before = session.screenshot();
    session.click(kHintCloseX, kHintCloseY);
    ASSERT_TRUE(wait_change(session, before, kHintBar, 0.5)) << "the hint bar did not close";
  }

  // A first start made ready for concept work: the world paused, so that only the person's own
  // changes move pixels, the hint bar closed and the concepts tab open.
  static void pause_on_concepts_tab(Session& session) {
    session.click(kPauseX, kPauseY);
    ASSERT_NO_FATAL_FAILURE(dismiss_hint(session));
    session.click(kTabX[kConceptosTab], kTabsNoHintY);
  }

  // Scrolls the side panel by `notches` (> 0 down) and waits until it has moved and come to
  // rest (the notches may arrive over several frames; live figures may still change a little).
  static void scroll_panel(Session& session, int notches) {
    const auto before = session.screenshot();
    session.wheel(1000, 400, -notches);
    auto last = wait_change(session, before, kPanelBodyNoHint, 0.2);
    ASSERT_TRUE(last) << "the panel did not scroll";
    auto since = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.wait_for(
        [&](const Image& now) {
          const auto t = std::chrono::steady_clock::now();
          if (difference(*last, now, kPanelBodyNoHint) > 0.02) {
            last = now;
            since = t;
          }
          return t - since >= 600ms;
        },
        kChange))
        << "the panel kept scrolling";
  }

  // Opens the menu whose title is at `title_x` and picks the row at `row_y`.
  static void choose(Session& session, int title_x, int row_y) {
    const auto before = session.screenshot();
    session.click(title_x, kMenubarY);
    ASSERT_TRUE(wait_change(session, before, {title_x - 20, 40, 200, 160}, 0.5))
        << "the menu did not open";
    session.click(title_x + 60, row_y);
  }

  // Saves the user pack through "Archivo" → "Guardar pack de usuario" and returns the file
  // once it differs from `previous`. The "saved" toast covers the lower right for a few
  // seconds: this waits until it has come and gone, so that it hides nothing and takes no click.
  std::string save_pack(Session& session, const std::string& previous, const std::string& step) {
    SCOPED_TRACE("saving " + step);
    choose(session, kFileMenuX, kRowAfterSeparatorY);
    std::string now;
    const auto end = std::chrono::steady_clock::now() + kChange;
    while (std::chrono::steady_clock::now() < end) {
      now = read_file(pack_path());
      if (!now.empty() && now != previous && now.ends_with('}'))
        break;
      std::this_thread::sleep_for(100ms);
    }
    if (now.empty() || now == previous) {
      ADD_FAILURE() << "pack.json was not written anew";
      return previous;
    }
    const auto toast = [](const Image& img) { return share(img, kToasts, is_toast_green); };
    EXPECT_TRUE(session.wait_for([&](const Image& img) { return toast(img) > 0.1; }, kChange))
        << "no toast after saving";
    const auto gone =
        session.wait_for([&](const Image& img) { return toast(img) < 0.002; }, kChange);
    if (!gone)
      keep(session.screenshot(), step + "-toast");
    EXPECT_TRUE(gone) << "the toast did not go away";
    return now;
  }

  // With VELMORIN_E2E_SHOTS set, keeps `image` there for a look at a failing step.
  static void keep(const Image& image, const std::string& name) {
    if (const char* dir = std::getenv("VELMORIN_E2E_SHOTS"); dir != nullptr && *dir != '\0')
      write_ppm(image, std::filesystem::path(dir) / (name + ".ppm"));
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

TEST_F(FirstSession, DragPansTheMapRRecentresItAndTheWheelZooms) {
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

  // Three wheel notches over the map zoom it by a third: the world's share of the canvas
  // changes far more than the hint bar the zoom dismisses could change it.
  const auto centred = session->screenshot();
  const double dark_centred = share(centred, canvas(centred), is_dark);
  session->wheel(w / 3, h / 2, 3);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) {
        return std::abs(share(now, canvas(now), is_dark) - dark_centred) > 0.1;
      },
      kChange))
      << "the wheel did not zoom the map";
  close(*session);
}

TEST_F(FirstSession, BrokenPackJsonIsReportedKeptAndTheDefaultWorldRuns) {
  std::filesystem::create_directories(config_dir());
  const std::string broken = "{\"conceptos\": [ {\"id\": \"faro\", ";
  { std::ofstream(pack_path()) << broken; }

  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  close(*session);

  EXPECT_NE(session->output().find("velmorin \xc2\xb7 pack corrupto"), std::string::npos)
      << session->output();
  EXPECT_EQ(read_file(pack_path()), broken) << "the broken file was changed";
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

TEST_F(FirstSession, TheFileMenuOpensAndEscapeClosesIt) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  session->click(kFileMenuX, kMenubarY);
  const auto open = session->wait_for(
      [&](const Image& now) { return difference(*first, now, kUnderFileMenu) > 0.6; }, kChange);
  ASSERT_TRUE(open) << "clicking Archivo opened no drop-down";

  session->key("Escape");
  // The menu may still be fading in above; closed, the area is the canvas of the first frame.
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(*first, now, kUnderFileMenu) < 0.3; }, kChange))
      << "Escape did not close the drop-down";
  close(*session);
}

TEST_F(FirstSession, PauseStopsTheClockAndResumesIt) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto first = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(first) << session->output();

  session->click(kPauseX, kPauseY);
  ASSERT_TRUE(holds_still(*session, status_bar(*first), 3s))
      << "the clock kept running after Pausar";

  const auto paused = session->screenshot();
  session->click(kPauseX, kPauseY);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(paused, now, status_bar(now)) > 0.002; }, kChange))
      << "the clock did not resume";
  close(*session);
}

// The state label at the status line's right end, and the view tab's rewind slider with the
// panel scrolled to its end: the slider is then the last row.
constexpr Rect kStateLabel{986, 38, 120, 18};
constexpr int kRewindTrackX = 958, kRewindTrackW = 90, kRewindY = 693;

// The label says the world runs only while it does: paused it says so, and a world rewound to
// an older tick holds still too, whatever the clock.
TEST_F(FirstSession, TheStateLabelSaysPausedWhileTheWorldIsRewound) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  ASSERT_NO_FATAL_FAILURE(dismiss_hint(*session));
  const auto running = session->screenshot();
  keep(running, "state-1-running");

  session->click(kPauseX, kPauseNoHintY);
  const auto paused = session->wait_for(
      [&](const Image& now) { return text_difference(running, now, kStateLabel) > 0.05; }, kChange);
  ASSERT_TRUE(paused) << "pausing did not change the state label";
  keep(*paused, "state-2-paused");
  session->click(kPauseX, kPauseNoHintY);
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) { return text_difference(running, now, kStateLabel) < 0.005; },
      kChange))
      << "resuming did not bring the running label back";

  // Some ticks go by, each one a world to rewind to; then half the stored worlds back.
  std::this_thread::sleep_for(3s);
  session->click(kTabX[4], kTabsNoHintY);
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, 20));
  session->drag(kRewindTrackX + 4, kRewindY, kRewindTrackX + 4 + kRewindTrackW / 2, kRewindY, 8);
  const auto rewound = session->wait_for(
      [&](const Image& now) { return text_difference(*paused, now, kStateLabel) < 0.005; },
      kChange);
  keep(session->screenshot(), "state-3-rewound");
  ASSERT_TRUE(rewound) << "the rewound world's label does not read as paused";
  EXPECT_TRUE(holds_still(*session, status_bar(*rewound), 2s))
      << "the status line kept changing in a rewound world";

  // Dragged back past the present: the world runs again, and says so.
  session->drag(kRewindTrackX + kRewindTrackW - 4, kRewindY, kRewindTrackX - 200, kRewindY, 8);
  EXPECT_TRUE(session->wait_for(
      [&](const Image& now) { return text_difference(running, now, kStateLabel) < 0.005; },
      kChange))
      << "back at the present, the label does not read as running";
  close(*session);
}

// Places in the concepts tab once the hint bar is closed: the list, and the editor of the
// selected concept with the panel scrolled 20 notches down, which takes it to the end of its
// content: the editor then sits at the panel's bottom, however long the list above it.
constexpr Rect kConceptList{880, 258, 240, 300};
constexpr int kSpotX = 440, kSpotY = 406; // open water near the middle of the map
constexpr int kMoveX = 120, kMoveY = 40;
constexpr int kNinthRowY = 537, kRowStep = 30;
constexpr Rect kNameButton{894, 309, 212, 28};
constexpr int kNameY = 323, kMateriaY = 437, kMateriaFromX = 980, kMateriaToX = 1040;
constexpr int kDeleteY = 651, kDeselectY = 691;

TEST_F(FirstSession, AConceptIsPlacedShapedSavedFoundAfterARestartAndDeleted) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  ASSERT_NO_FATAL_FAILURE(pause_on_concepts_tab(*session));
  ASSERT_TRUE(holds_still(*session, canvas(session->screenshot()), 2s));
  const auto empty = session->screenshot();
  keep(empty, "concept-0-empty");

  // A click on empty map creates a concept there and selects it.
  session->click(kSpotX, kSpotY);
  const auto created = session->wait_for(
      [&](const Image& now) {
        return difference(empty, now, around(kSpotX, kSpotY, 16)) > 0.1 &&
               difference(empty, now, kConceptList) > 0.02;
      },
      kChange);
  ASSERT_TRUE(created) << "a click on empty map placed no concept";
  std::string pack = save_pack(*session, "", "placed");
  ASSERT_TRUE(saved_concept(pack, "nuevo-9")) << pack;
  EXPECT_EQ(concept_count(pack), 9);
  const auto placed = *saved_concept(pack, "nuevo-9");

  // Dragging the selected concept by its icon, where it is drawn, moves it on the map and in
  // the world.
  ASSERT_TRUE(holds_still(*session, canvas(empty), 1s));
  const auto with_icon = session->screenshot();
  keep(with_icon, "concept-1-placed");
  const auto [icon_x, icon_y] = icon_of_placed(empty, with_icon, kSpotX, kSpotY);
  session->drag(icon_x, icon_y, icon_x + kMoveX, icon_y + kMoveY, 12);
  ASSERT_TRUE(wait_change(*session, *created, around(icon_x + kMoveX, icon_y + kMoveY, 16), 0.1))
      << "the concept did not follow the drag";
  pack = save_pack(*session, pack, "moved");
  const auto moved = saved_concept(pack, "nuevo-9");
  ASSERT_TRUE(moved) << pack;
  // Right and a little down on screen is mostly +x in the isometric world.
  EXPECT_GT(moved->x - placed.x, 15.0f);
  EXPECT_LT(std::abs(moved->y - placed.y), moved->x - placed.x);

  // The editor's materia slider changes the concept's field modifier.
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, 20));
  const auto editor = session->screenshot();
  keep(editor, "concept-1-editor");
  session->drag(kMateriaFromX, kMateriaY, kMateriaToX, kMateriaY, 8);
  ASSERT_TRUE(wait_change(*session, editor, {880, kMateriaY - 10, 240, 20}, 0.05))
      << "the materia slider did not move";
  pack = save_pack(*session, pack, "edited");
  ASSERT_TRUE(saved_concept(pack, "nuevo-9"));
  EXPECT_GT(saved_concept(pack, "nuevo-9")->matter, 0.5f) << pack;

  // Renaming: the name button opens the text field, the typed name replaces the id.
  const auto unnamed = session->screenshot();
  session->click(1000, kNameY);
  const auto field = wait_change(*session, unnamed, kNameButton, 0.1);
  ASSERT_TRUE(field) << "the name button opened no text field";
  session->chord("Control_L", "a");
  session->type("faro");
  session->key("Return");
  // Back to a button, which now carries another name.
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) {
        return difference(*field, now, kNameButton) > 0.05 &&
               text_difference(unnamed, now, kNameButton) > 0.01;
      },
      kChange))
      << "typing did not rename the concept";
  pack = save_pack(*session, pack, "renamed");
  EXPECT_TRUE(saved_concept(pack, "faro")) << pack;
  EXPECT_FALSE(saved_concept(pack, "nuevo-9")) << pack;
  EXPECT_EQ(concept_count(pack), 9);

  // The list as it was saved, without a selection, to compare with the next start.
  session->click(1000, kDeselectY);
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, -20));
  session->move(kSpotX, 650); // no row under the pointer
  ASSERT_TRUE(holds_still(*session, kConceptList, 1s));
  const auto saved_list = session->screenshot();
  keep(saved_list, "concept-2-saved-list");
  close(*session);

  // The next start reads the saved scenario: the same concepts, the renamed one among them.
  session = start();
  ASSERT_NE(session, nullptr) << "no window after the restart";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  EXPECT_NE(
      session->output().find("velmorin \xc2\xb7 escenario cargado desde " + pack_path().string()),
      std::string::npos)
      << session->output();
  ASSERT_NO_FATAL_FAILURE(pause_on_concepts_tab(*session));
  const auto listed = session->wait_for(
      [&](const Image& now) {
        return text_difference(saved_list, now, kConceptList) < 0.002 &&
               text_difference(saved_list, now, {880, kNinthRowY - 9, 240, 18}) < 0.002;
      },
      kChange);
  keep(session->screenshot(), "concept-3-restarted-list");
  ASSERT_TRUE(listed) << "the restarted program does not list the saved concepts";

  // The map centres on the picture's bounds, which follow the terrain and the agents: after
  // another number of ticks a cell lies a few pixels elsewhere on screen. A click on the spot
  // where the concept was first made, empty now, adds a probe concept that tells where.
  session->click(kSpotX, kSpotY);
  const Rect tenth_row{894, kNinthRowY + kRowStep - 9, 212, 18};
  const auto probed = session->wait_for(
      [&](const Image& now) { return difference(*listed, now, tenth_row) > 0.3; }, kChange);
  ASSERT_TRUE(probed) << "a click on empty map after the restart placed no concept";
  pack = save_pack(*session, pack, "probe");
  const auto probe = saved_concept(pack, "nuevo-10");
  ASSERT_TRUE(probe) << pack;
  const auto probed_list = session->screenshot();
  keep(probed_list, "concept-4-probe");

  // A click on the concept where it was left selects it: its row lights up, the probe's row
  // goes dark and no concept is added. Projected isometrically at the start zoom of 3 px a cell.
  const float dx = moved->x - probe->x, dy = moved->y - probe->y;
  session->click(kSpotX + static_cast<int>(std::lround((dx - dy) * 3.0f * 0.8660254f)),
                 kSpotY + static_cast<int>(std::lround((dx + dy) * 3.0f * 0.5f)));
  const Rect ninth_row{894, kNinthRowY - 9, 212, 18};
  const auto selected = session->wait_for(
      [&](const Image& now) {
        // The selected row's fill takes it out of a text comparison; the rows above and the
        // button below stay where they were when no concept is added.
        return difference(probed_list, now, ninth_row) > 0.3 &&
               difference(probed_list, now, tenth_row) > 0.3 &&
               text_difference(probed_list, now, {880, 258, 240, kNinthRowY - 9 - 258}) < 0.002 &&
               text_difference(probed_list, now, {880, kNinthRowY + kRowStep + 12, 240, 40}) <
                   0.002;
      },
      kChange);
  keep(session->screenshot(), "concept-4-selected");
  ASSERT_TRUE(selected) << "a click on the saved concept did not select it";

  // Deleting: "Borrar" in the selected concept's editor.
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, 20));
  const auto editor_up = session->screenshot();
  session->click(1000, kDeleteY);
  // The editor goes with the concept. The content is now shorter than the panel was scrolled:
  // the panel shows the content's end, not an empty panel.
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) {
        return difference(editor_up, now, {894, kDeleteY - 10, 212, 20}) > 0.2 &&
               share(now, kPanelBodyNoHint, [](auto c) { return !is_dark(c); }) > 0.02;
      },
      kChange))
      << "Borrar left the editor up, or an empty panel";
  pack = save_pack(*session, pack, "deleted");
  EXPECT_FALSE(saved_concept(pack, "faro")) << pack;
  EXPECT_TRUE(saved_concept(pack, "nuevo-10")) << pack;
  EXPECT_EQ(concept_count(pack), 9);
  close(*session);
}

// A new user on the map and a slider: a drag that starts on empty ground only pans, a click
// places a concept, a click on a concept's icon selects it, and three drags of one slider add up.
TEST_F(FirstSession, APanPlacesNothingAClickPlacesAConceptItsIconSelectsItAndDragsAddUp) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  ASSERT_NO_FATAL_FAILURE(pause_on_concepts_tab(*session));
  ASSERT_TRUE(holds_still(*session, canvas(session->screenshot()), 2s));
  const auto empty = session->screenshot();

  // A drag from empty ground moves the map and adds no concept to the list.
  session->drag(kSpotX, kSpotY, kSpotX + 90, kSpotY + 50, 12);
  ASSERT_TRUE(wait_change(*session, empty, canvas(empty), 0.2)) << "the drag did not pan";
  ASSERT_TRUE(holds_still(*session, canvas(empty), 1s));
  EXPECT_LT(text_difference(empty, session->screenshot(), kConceptList), 0.002)
      << "panning placed a concept";

  // Back to the start view; a click there places nuevo-9, another one nuevo-10.
  session->key("r");
  ASSERT_TRUE(session->wait_for(
      [&](const Image& now) { return difference(empty, now, canvas(empty), 8) < 0.02; }, kChange))
      << "R did not bring the start view back";
  session->click(kSpotX, kSpotY);
  const auto first = session->wait_for(
      [&](const Image& now) {
        return difference(empty, now, around(kSpotX, kSpotY, 16)) > 0.1 &&
               difference(empty, now, kConceptList) > 0.02;
      },
      kChange);
  ASSERT_TRUE(first) << "a click on empty map placed no concept";
  ASSERT_TRUE(holds_still(*session, canvas(empty), 1s));
  const auto one = session->screenshot();
  const auto icon = icon_of_placed(empty, one, kSpotX, kSpotY);
  session->click(kSpotX + kMoveX, kSpotY + kMoveY);
  const Rect ninth_row{894, kNinthRowY - 9, 212, 18};
  const Rect tenth_row{894, kNinthRowY + kRowStep - 9, 212, 18};
  ASSERT_TRUE(wait_change(*session, one, tenth_row, 0.3)) << "the second click placed no concept";
  ASSERT_TRUE(holds_still(*session, kConceptList, 1s));
  const auto two = session->screenshot();
  keep(two, "icons-1-two-placed");

  // A click on the first one's icon selects it: its row lights up, the second's goes dark,
  // and no concept is added below them.
  session->click(icon.first, icon.second);
  const auto selected = session->wait_for(
      [&](const Image& now) {
        return difference(two, now, ninth_row) > 0.3 && difference(two, now, tenth_row) > 0.3 &&
               text_difference(two, now, {880, kNinthRowY + kRowStep + 12, 240, 40}) < 0.002;
      },
      kChange);
  keep(session->screenshot(), "icons-2-selected");
  ASSERT_TRUE(selected) << "a click on the concept's icon did not select it";
  std::string pack = save_pack(*session, "", "icons");
  EXPECT_EQ(concept_count(pack), 10) << pack;

  // The editor's materia slider, dragged 8 px once and then twice more: each drag adds the
  // same, from where the last one left it.
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, 20));
  keep(session->screenshot(), "icons-3-editor");
  const auto slide = [&](const std::string& step) {
    const auto before = session->screenshot();
    session->drag(kMateriaFromX, kMateriaY, kMateriaFromX + 8, kMateriaY, 4);
    ASSERT_TRUE(wait_change(*session, before, {880, kMateriaY - 10, 240, 20}, 0.005))
        << "the materia slider did not move at " << step;
  };
  ASSERT_NO_FATAL_FAILURE(slide("drag 1"));
  pack = save_pack(*session, pack, "slider-1");
  ASSERT_TRUE(saved_concept(pack, "nuevo-9")) << pack;
  const float once = saved_concept(pack, "nuevo-9")->matter;
  ASSERT_GT(once, 0.0f) << pack;
  ASSERT_NO_FATAL_FAILURE(slide("drag 2"));
  ASSERT_NO_FATAL_FAILURE(slide("drag 3"));
  pack = save_pack(*session, pack, "slider-3");
  ASSERT_TRUE(saved_concept(pack, "nuevo-9")) << pack;
  EXPECT_NEAR(saved_concept(pack, "nuevo-9")->matter, 3 * once, 0.01f) << pack;
  close(*session);
}

// The lab tab, hint bar closed. Scrolled 10 notches: the sweep's controls and, once a result
// is in, the heat map under them. Scrolled 20: the ensemble switch and the polarisation rows.
// The live-concepts switch above the run button takes two lines, and so does the run button.
constexpr int kResolutionPlusX = 1090, kResolutionPlusY = 258, kTicksPlusY = 296, kRunY = 423;
constexpr Rect kRunButton{894, 405, 212, 37};
constexpr Rect kUnderRun{896, 440, 208, 270};
constexpr int kEnsembleY = 212;
constexpr Rect kPolarisationLines{952, 421, 98, 130};

// The heat map's colours run from dark blue through teal to yellow; the panel around them is
// grey and purple.
bool is_heat(std::uint32_t c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
  return std::max({r, g, b}) > 50 && (b > r + 25 || g > r + 40);
}

TEST_F(FirstSession, EveryPanelTabDiffersAndTheLabSweepsAndDrawsBands) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  ASSERT_NO_FATAL_FAILURE(dismiss_hint(*session));

  // Paused, the figures hold still and each tab's body can be compared with the others.
  session->click(kPauseX, kPauseNoHintY);
  std::vector<Image> tabs;
  for (const int x : kTabX) {
    session->click(x, kTabsNoHintY);
    ASSERT_TRUE(holds_still(*session, kPanelBodyNoHint, 1500ms)) << "tab at x " << x;
    tabs.push_back(session->screenshot());
    keep(tabs.back(), "tab-" + std::to_string(tabs.size()));
  }
  for (std::size_t i = 0; i < tabs.size(); ++i)
    for (std::size_t j = i + 1; j < tabs.size(); ++j)
      EXPECT_GT(difference(tabs[i], tabs[j], kPanelBodyNoHint), 0.1)
          << "tabs " << i << " and " << j << " look alike";

  // The tab row as drawn: five boxes, each wide enough to hit, the same whichever tab is
  // active; the click at a box's middle lit that box and no other.
  const auto first_boxes = tab_boxes(tabs[0]);
  ASSERT_EQ(first_boxes.size(), 5u) << "the tab row does not show five tabs";
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const auto boxes = tab_boxes(tabs[i]);
    ASSERT_EQ(boxes.size(), 5u) << "tab " << i << " active";
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      EXPECT_GE(boxes[k].second - boxes[k].first, 30) << "tab " << k << ", tab " << i << " active";
      EXPECT_LE(std::abs(boxes[k].first - first_boxes[k].first), 1) << "tab " << k << " moved";
      EXPECT_LE(std::abs(boxes[k].second - first_boxes[k].second), 1) << "tab " << k << " moved";
      EXPECT_TRUE(boxes[k].first < kTabX[k] && kTabX[k] < boxes[k].second) << "tab " << k;
    }
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      if (k == i)
        continue;
      EXPECT_GT(difference(tabs[i], tabs[k], tab_box(boxes[i])), 0.2)
          << "tab " << i << " does not light up when chosen";
    }
  }

  // The lab needs the clock: its series and the ensemble follow the running world.
  session->click(kPauseX, kPauseNoHintY);
  session->click(kTabX[kLabTab], kTabsNoHintY);
  ASSERT_TRUE(holds_still(*session, {880, 222, 240, 100}, 1s));
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, 20));

  // Ensemble: a band of ±σ appears around the polarisation lines, dimmer than the lines.
  const auto lines = [](const Image& img) {
    return share(img, kPolarisationLines, [](auto c) { return !is_dark(c); });
  };
  const auto dim = [](const Image& img) {
    return share(img, kPolarisationLines, [](std::uint32_t c) {
      const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, b = c & 0xff;
      return !is_dark(c) && std::max({r, g, b}) < 110;
    });
  };
  const auto drawn = session->wait_for([&](const Image& img) { return lines(img) > 0.03; }, kStart);
  ASSERT_TRUE(drawn) << "no polarisation lines";
  const double dim_before = dim(*drawn);
  keep(*drawn, "lab-1-lines");
  session->click(1000, kEnsembleY);
  const auto bands = session->wait_for(
      [&](const Image& img) { return dim(img) > std::max(2 * dim_before, dim_before + 0.02); },
      kStart);
  keep(session->screenshot(), "lab-2-bands");
  EXPECT_TRUE(bands) << "no ensemble bands; dim share before " << dim_before;

  // Phase sweep: a large one, so that its progress stays up for a while.
  ASSERT_NO_FATAL_FAILURE(scroll_panel(*session, -10));
  const auto small = session->screenshot();
  for (int i = 0; i < 7; ++i)
    session->click(kResolutionPlusX, kResolutionPlusY);
  for (int i = 0; i < 6; ++i)
    session->click(kResolutionPlusX, kTicksPlusY);
  // The run button names the number of runs, 24 × 24 once the clicks are in.
  ASSERT_TRUE(wait_change(*session, small, kRunButton, 0.01)) << "the resolution did not change";
  ASSERT_TRUE(holds_still(*session, kRunButton, 2s));
  const auto idle = session->screenshot();
  keep(idle, "lab-3-idle");
  ASSERT_LT(share(idle, kUnderRun, is_heat), 0.2) << "a heat map before any sweep";
  ASSERT_LT(share(idle, kRunButton, is_dark), 0.3) << "no run button";
  session->click(1000, kRunY);
  const auto progress = session->wait_for(
      [&](const Image& img) {
        // The progress line and bar stand on the panel's dark ground, the button does not.
        return share(img, kRunButton, is_dark) > 0.5 && share(img, kUnderRun, is_heat) < 0.2;
      },
      kChange);
  EXPECT_TRUE(progress) << "the sweep showed no progress";
  const auto heat =
      session->wait_for([&](const Image& img) { return share(img, kUnderRun, is_heat) > 0.35; },
                        std::chrono::minutes(3));
  keep(session->screenshot(), "lab-4-heat");
  EXPECT_TRUE(heat) << "no heat map after the sweep";
  close(*session);
}

// The map's pane while the hint bar is up; the 2D map leaves its corners dark.
constexpr Rect kMapPane{0, 92, 880, 628};

TEST_F(FirstSession, TheVoxelViewOpensFromTheViewMenuAndTheKeyboardWalksTheMenusBack) {
  auto session = start();
  ASSERT_NE(session, nullptr) << "no window";
  const auto flat = session->wait_for(shows_world, kStart);
  ASSERT_TRUE(flat) << session->output();

  // "Ver" → "Vista voxel 3D": the canvas becomes the 3D pane, sky and all.
  ASSERT_NO_FATAL_FAILURE(choose(*session, kViewMenuX, kFirstRowY));
  const auto voxel = session->wait_for(
      [&](const Image& now) {
        return difference(*flat, now, kMapPane) > 0.6 && share(now, kMapPane, is_dark) < 0.02;
      },
      kStart);
  keep(session->screenshot(), "voxel-1");
  ASSERT_TRUE(voxel) << "the 3D view did not replace the map";

  // Back by keyboard: open "Archivo", Left wraps to "Ayuda" and again to "Ver", Down
  // highlights its first row, Enter runs it.
  session->click(kFileMenuX, kMenubarY);
  const auto file_menu = wait_change(*session, *voxel, kUnderFileMenu, 0.5);
  ASSERT_TRUE(file_menu) << "Archivo did not open";
  session->key("Left");
  session->key("Left");
  // The open menu's title takes the accent colour; the titles lie above the backdrop.
  const Rect file_title{10, 6, 58, 18}, view_title{226, 6, 32, 18}, help_title{270, 6, 48, 18};
  const auto view_menu = session->wait_for(
      [&](const Image& now) {
        return difference(*file_menu, now, file_title) > 0.5 &&
               difference(*voxel, now, view_title) > 0.5 &&
               difference(*voxel, now, help_title, 12) < 0.1;
      },
      kChange);
  keep(session->screenshot(), "voxel-2-ver");
  ASSERT_TRUE(view_menu) << "Left twice from Archivo did not open Ver";
  session->key("Down");
  session->key("Return");
  const auto back = session->wait_for(
      [&](const Image& now) { return shows_world(now) && share(now, kMapPane, is_dark) > 0.05; },
      kStart);
  keep(session->screenshot(), "voxel-3-back");
  EXPECT_TRUE(back) << "Down and Enter in Ver did not bring the map back";
  close(*session);
}

// Texts the catalogs give, in the window's fixed chrome: the menubar titles ("Simulación"), the
// clock's state label ("● corriendo") and the play button ("‖  Pausar").
constexpr Rect kKeyedTexts[] = {{0, 0, 330, 30}, {980, 28, 140, 18}, {894, 171, 212, 28}};

TEST_F(FirstSession, TheLanguageComesFromTheSuiteConfigurationNotFromLang) {
  const auto keyed_texts = [&](std::optional<std::string> lang) {
    auto session = start(std::move(lang));
    std::optional<Image> image;
    if (session != nullptr && session->wait_for(shows_world, kStart)) {
      // Moved only once the world is up, so the pointer is an event like any other the
      // program handles; the texts are read once no hover fades on the chrome.
      session->move(440, 600);
      if (holds_still(*session, kKeyedTexts[0], 1s) && holds_still(*session, kKeyedTexts[2], 1s))
        image = session->screenshot();
    }
    if (session != nullptr) {
      if (!image)
        ADD_FAILURE() << "no world; the program said:\n" << session->output();
      close(*session);
    }
    return image;
  };
  const auto spanish = keyed_texts(std::nullopt);
  ASSERT_TRUE(spanish) << "no world";
  keep(*spanish, "lang-es");

  // LANG alone changes nothing: the configuration's default, es-PE, holds.
  const auto lang_only = keyed_texts("en_US.UTF-8");
  ASSERT_TRUE(lang_only) << "no world";
  for (const auto& area : kKeyedTexts)
    EXPECT_LT(text_difference(*spanish, *lang_only, area), 0.005) << "at x " << area.x;

  const auto config = m_home / ".config" / "nurel";
  std::filesystem::create_directories(config);
  { std::ofstream(config / "config.json") << "{\"lang\": \"en-US\"}\n"; }
  const auto english = keyed_texts(std::nullopt);
  ASSERT_TRUE(english) << "no world";
  keep(*english, "lang-en");
  for (const auto& area : kKeyedTexts)
    EXPECT_GT(text_difference(*spanish, *english, area), 0.02) << "at x " << area.x;
}

// A tab's name in the accessibility tree is its label; the selected one's carries a marker
// before it.
bool tab_named(const AccessibleNode& node, const std::string& label, bool selected) {
  return node.role == "push button" &&
         (selected ? node.name.size() > label.size() && node.name.ends_with(" " + label)
                   : node.name == label);
}

// The places the accessibility tree gives are where the program draws and hits its controls
// (window pixels, not screen ones): a click in the middle of the Lab tab's place selects it.
TEST_F(FirstSession, AClickInTheMiddleOfATabsAccessiblePlaceSelectsThatTab) {
  auto session = Session::launch({.program = VELMORIN_E2E_BIN,
                                  .display = m_display,
                                  .home = m_home,
                                  .accessibility = Accessibility::Reader});
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(session->wait_for_window(kStart)) << "no window";
  ASSERT_TRUE(session->wait_for(shows_world, kStart)) << session->output();
  const auto lab = session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Lab", false); }, kChange);
  ASSERT_TRUE(lab) << "no Lab tab in the tree";
  const Rect b = lab->bounds;
  ASSERT_GT(b.w, 10);
  ASSERT_GT(b.h, 10);
  ASSERT_TRUE(session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Mundo", true); }, kChange))
      << "Mundo is not the tab selected at start";

  session->click(b.x + b.w / 2, b.y + b.h / 2);
  EXPECT_TRUE(session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Lab", true); }, kChange))
      << "the click did not select the Lab tab";
  EXPECT_TRUE(session->wait_for_node(
      [](const AccessibleNode& n) { return tab_named(n, "Mundo", false); }, kChange))
      << "Mundo is still selected";
  close(*session);
}

} // namespace
} // namespace velmorin_e2e
