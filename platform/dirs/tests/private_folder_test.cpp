/*
 * Tests create_private_folders and make_private_folder in a fresh temporary root per test. They
 * cover modes under a restrictive umask, existing folders left untouched, a file in the middle of
 * the path, and a link at the leaf.
 */
#include "platform/dirs/private_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <stdlib.h>

#include <sys/stat.h>

namespace {

unsigned mode_of(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

class PrivateFolder : public ::testing::Test {
protected:
  void SetUp() override {
    // A folder of this test's own: the tests run at once, each in a process of its own.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "platform-dirs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }
  std::filesystem::path m_root;
};

TEST_F(PrivateFolder, CreatedFoldersAre0700WhateverTheUmaskAndExistingOnesAreLeftAlone) {
  ::chmod(m_root.c_str(), 0755);
  // Umask 0277 would leave mkdir only 0500, so the 0700 expected below shows the chmod that
  // follows it.
  const mode_t old = ::umask(0277);
  const auto ec = platform::dirs::create_private_folders(m_root / "a" / "b");
  ::umask(old);
  ASSERT_FALSE(ec) << ec.message();
  // The root existed already, so its 0755 stays.
  EXPECT_EQ(mode_of(m_root), 0755u);
  EXPECT_EQ(mode_of(m_root / "a"), 0700u);
  EXPECT_EQ(mode_of(m_root / "a" / "b"), 0700u);

  std::ofstream(m_root / "file") << "x";
  // A regular file in the middle of the path stops creation with not_a_directory.
  EXPECT_EQ(platform::dirs::create_private_folders(m_root / "file" / "c"),
            std::make_error_code(std::errc::not_a_directory));
}

TEST_F(PrivateFolder, TheLeafIsNarrowedAndALinkInItsPlaceIsRefused) {
  const auto dir = m_root / "cache";
  ASSERT_FALSE(platform::dirs::make_private_folder(dir));
  ::chmod(dir.c_str(), 0755);
  ASSERT_FALSE(platform::dirs::make_private_folder(dir));
  EXPECT_EQ(mode_of(dir), 0700u);

  const auto link = m_root / "link";
  std::filesystem::create_directory_symlink(dir, link);
  // lstat sees the link itself rather than the folder, so the link is refused.
  EXPECT_TRUE(platform::dirs::make_private_folder(link));
}

}  // namespace
