/*
 * Tests the layer probe helpers. accumulate folds per-tree samples into shape records, and
 * report_line formats those records into one status line, busiest shape first. own_marker decides
 * whether a path counts as a marker file, and is_valid_utf8 screens environment text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../src/render/medicion_detail.h"

namespace {

using namespace tavok_compositor::render::medicion::detail;
namespace fs = std::filesystem;

// Creates a fresh directory from the mkdtemp template and removes it, with everything inside, on
// destruction, so each test starts with no marker present.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tavok-sonda-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(LayerProbe, LineListsTreeSizesBusiestFirst) {
  std::vector<Forma> shapes;
  for (int i = 0; i < 60; ++i) {
    accumulate(shapes, {37, 1, 0, 0, 1});
    // Each of the 60 rounds adds one 37-node tree and one 412-node tree. Only the first 412-node
    // sample carries images 3/3 and depth 4, and the expected line still reports those figures
    // after the later 0/0 and depth 2 samples.
    accumulate(shapes, {412, 1, i == 0 ? 3u : 0u, i == 0 ? 3u : 0u, i == 0 ? 4u : 2u});
  }
  accumulate(shapes, {0, 1, 0, 0, 0}); // an empty range
  ASSERT_EQ(shapes.size(), 3u);
  // Both 60-count shapes come before the one-count empty range, with 37 listed before 412. The
  // second argument is printed as the historical peak.
  EXPECT_EQ(report_line(shapes, 5),
            "tavok-capas · en 1s por árbol: 37n×60 img 0/0 prof 1 | 412n×60 img 3/3 prof 4 | "
            "0n×1 img 0/0 prof 0 · pico histórico 5");
}

TEST(LayerProbe, MarkerCountsOnlyAsARegularFileOfThisUser) {
  TempDir dir;
  const fs::path marker = dir.path / "marca";
  EXPECT_FALSE(own_marker(marker.c_str()));
  std::ofstream(marker) << "";
  EXPECT_TRUE(own_marker(marker.c_str()));
  const fs::path link = dir.path / "enlace";
  fs::create_symlink(marker, link);
  // A symlink to the accepted marker is refused, and so is a directory, so only the regular file
  // itself passes.
  EXPECT_FALSE(own_marker(link.c_str()));
  EXPECT_FALSE(own_marker(dir.path.c_str()));
}

TEST(LayerProbe, EnvironmentValuesMustBeValidText) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"1", true},
      {"ñ", true},
      {"\xe2\x82\xac", true},
      {"\xff", false},
      {"\xc3", false},
      {"\xc0\xaf", false},
      {"\xed\xa0\x80", false},
      {"\xf4\x90\x80\x80", false},
  };
  for (const auto& [text, valid] : cases)
    EXPECT_EQ(is_valid_utf8(text), valid) << text;
}

} // namespace
