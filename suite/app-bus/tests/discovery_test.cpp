/*
 * Checks that desktop-entry discovery reads the data home and then each system folder in order,
 * and that the first file to claim an id wins even when it is hidden. Ids come from the path below
 * an applications folder, with subfolders joined by dashes. Folder links are followed but loops
 * are cut, and only small regular .desktop files with valid text are listed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app_bus/discovery.h"
#include "fixture.h"

namespace app_bus {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_file;

// Entry whose Name and Exec are both the given name; extra lines, such as Hidden=true, go at the
// end.
std::string app(const std::string& name, const std::string& extra = "") {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + name + "\n" + extra;
}

std::vector<std::string> ids(const std::vector<AppEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries)
    out.push_back(e.id);
  return out;
}

class Discovery : public ::testing::Test {
protected:
  fs::path home() const { return tmp.path() / "home"; }
  fs::path data_home() const { return tmp.path() / "data-home"; }
  fs::path sys(int n) const { return tmp.path() / ("sys" + std::to_string(n)); }
  // sys1 comes before sys2 in the data path, so it wins a shared id; no folder exists until a test
  // writes into it.
  DataEnvironment env() const {
    return DataEnvironment{.xdg_data_home = data_home().string(),
                           .home = home().string(),
                           .xdg_data_dirs = sys(1).string() + ":" + sys(2).string()};
  }
  TempDir tmp;
};

// The hidden data-home entry lists nothing but still claims shared.desktop, so the sys1 copy is
// dropped. other.desktop from sys1 beats the sys2 copy, which leaves one entry labelled "Other".
TEST_F(Discovery, DataHomeClaimsAnIdBeforeSystemFolders) {
  write_file(data_home() / "applications/shared.desktop", app("Mine", "Hidden=true\n"));
  write_file(sys(1) / "applications/shared.desktop", app("Theirs"));
  write_file(sys(1) / "applications/other.desktop", app("Other"));
  write_file(sys(2) / "applications/other.desktop", app("Late"));
  const auto found = discover_desktop_entries(env());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "other.desktop");
  EXPECT_EQ(found[0].label, "Other");
}

// kde/foo.desktop becomes kde-foo.desktop and hides the flat sys2 file with that id. An upper-case
// suffix, a bare ".desktop", a .txt file and a Name that is not valid UTF-8 all yield nothing.
TEST_F(Discovery, SubfoldersGiveDashedIdsAndClaimThem) {
  write_file(sys(1) / "applications/kde/foo.desktop", app("Kde"));
  write_file(sys(1) / "applications/kde/deep/org.example.App.desktop", app("Deep"));
  write_file(sys(2) / "applications/kde-foo.desktop", app("Flat"));
  write_file(sys(1) / "applications/UPPER.DESKTOP", app("Upper"));
  write_file(sys(1) / "applications/.desktop", app("Dot"));
  write_file(sys(1) / "applications/notes.txt", app("Text"));
  write_file(sys(1) / "applications/bad.desktop",
             "[Desktop Entry]\nType=Application\nName=\xff\nExec=x\n");
  auto found = ids(discover_desktop_entries(env()));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::string>{"kde-deep-org.example.App.desktop", "kde-foo.desktop"}));
}

// up and self point back at folders already being walked and yield nothing more; linked leads
// outside, and its file takes the link's name as prefix.
TEST_F(Discovery, FollowsFolderLinksButCutsLoops) {
  write_file(sys(1) / "applications/sub/a.desktop", app("A"));
  write_file(tmp.path() / "elsewhere/b.desktop", app("B"));
  fs::create_directory_symlink(sys(1) / "applications", sys(1) / "applications/sub/up");
  fs::create_directory_symlink(sys(1) / "applications/sub", sys(1) / "applications/sub/self");
  fs::create_directory_symlink(tmp.path() / "elsewhere", sys(1) / "applications/linked");
  auto found = ids(discover_desktop_entries(env()));
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"linked-b.desktop", "sub-a.desktop"}));
}

// The huge file runs 16 MiB past its header. The FIFO has a writer held open, so opening and
// reading it would block until run_beside releases it after two seconds.
TEST_F(Discovery, ReadsOnlyRegularFilesWithinTheSizeLimit) {
  write_file(sys(1) / "applications/good.desktop", app("Good"));
  write_file(sys(1) / "applications/huge.desktop", app("Huge") + std::string(16u << 20, '#'));
  testing::HeldFifo fifo(sys(1) / "applications/fifo.desktop");
  bool returned = false;
  auto found = testing::run_beside(
      fifo, [&] { return ids(discover_desktop_entries(env())); }, returned);
  EXPECT_TRUE(returned) << "discovery waited on a FIFO";
  EXPECT_EQ(found, (std::vector<std::string>{"good.desktop"}));
}

// An absolute data home is used as is, and a relative or absent one falls back to
// home/.local/share; with neither there is no user folder. Empty and relative system entries are
// skipped, and an empty or absent list gives the two /usr defaults.
TEST_F(Discovery, FolderChoiceFollowsTheEnvironment) {
  const struct {
    DataEnvironment env;
    std::vector<std::string> expected;
  } cases[] = {
      {{.xdg_data_home = "/dh", .home = "/h", .xdg_data_dirs = "/a:/b"},
       {"/dh/applications", "/a/applications", "/b/applications"}},
      {{.xdg_data_home = "rel", .home = "/h", .xdg_data_dirs = "::/a::"},
       {"/h/.local/share/applications", "/a/applications"}},
      {{.xdg_data_home = "", .home = std::nullopt, .xdg_data_dirs = ""},
       {"/usr/local/share/applications", "/usr/share/applications"}},
      {{.xdg_data_home = std::nullopt, .home = "", .xdg_data_dirs = std::nullopt},
       {"/usr/local/share/applications", "/usr/share/applications"}},
      // Relative data folders would depend on the working folder: skipped.
      {{.home = "/h", .xdg_data_dirs = "share:./x:/a"},
       {"/h/.local/share/applications", "/a/applications"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& p : application_folders(c.env))
      got.push_back(p.string());
    EXPECT_EQ(got, c.expected);
  }
}

// Ids are taken relative to the first folder, so x/a.desktop becomes x-a.desktop. The id already
// in seen is skipped and the new one is added, and a missing folder adds nothing.
TEST_F(Discovery, CollectAddsToSeenAndFound) {
  write_file(sys(1) / "applications/x/a.desktop", app("A"));
  std::set<std::string> seen{"x-claimed.desktop"};
  write_file(sys(1) / "applications/x/claimed.desktop", app("Claimed"));
  std::vector<AppEntry> found;
  collect_desktop_dir(sys(1) / "applications", sys(1) / "applications/x", seen, found);
  EXPECT_EQ(ids(found), (std::vector<std::string>{"x-a.desktop"}));
  EXPECT_TRUE(seen.contains("x-a.desktop"));
  collect_desktop_dir(sys(1) / "missing", sys(1) / "missing", seen, found);
  EXPECT_EQ(found.size(), 1u);
}

} // namespace
} // namespace app_bus
