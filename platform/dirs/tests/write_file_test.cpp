/*
 * Tests the file writers in a temporary folder per test. It covers write_atomically's modes,
 * replacement and cleanup of temporaries, and move_aside's unique owner-only name. It also covers
 * append_to_private_file refusing links, folders and FIFOs, and append_to_debug_log reporting only
 * once on standard error.
 */
#include "platform/dirs/write_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::dirs::FileAccess;

unsigned mode_of(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
}

std::string content_of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WriteFile : public ::testing::Test {
protected:
  void SetUp() override {
    // A folder of this test's own: the tests run at once, each in a process of its own.
    std::string pattern = (fs::path(::testing::TempDir()) / "platform-dirs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override { fs::remove_all(m_root); }

  // Sorted so that the listing compares equal to a fixed vector whatever the directory order.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(m_root))
      out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path m_root;
};

TEST_F(WriteFile, ReplacesTheFileWholeWithTheModeOfItsAccess) {
  const mode_t old = ::umask(0077);
  const auto shared =
      platform::dirs::write_atomically(m_root / "shared.json", "{}", FileAccess::Shared);
  ::umask(0277);
  const auto secret =
      platform::dirs::write_atomically(m_root / "secret.json", "old", FileAccess::Private);
  ::umask(old);
  ASSERT_TRUE(shared.has_value()) << shared.error().message();
  ASSERT_TRUE(secret.has_value()) << secret.error().message();
  // 0666 less umask 0077 gives 0600.
  EXPECT_EQ(mode_of(m_root / "shared.json"), 0600u); // 0666 less the umask
  // Umask 0277 leaves 0400 at creation; the fchmod brings it back to 0600.
  EXPECT_EQ(mode_of(m_root / "secret.json"), 0600u); // owner read and write whatever the umask

  ASSERT_TRUE(platform::dirs::write_atomically(m_root / "secret.json", "new", FileAccess::Private));
  EXPECT_EQ(content_of(m_root / "secret.json"), "new");
  // Only the targets remain: no temporary survives the three writes.
  EXPECT_EQ(names(), (std::vector<std::string>{"secret.json", "shared.json"}));

  const auto missing =
      platform::dirs::write_atomically(m_root / "absent" / "a.json", "x", FileAccess::Shared);
  // Creating the temporary in the missing folder fails before any file appears.
  EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory));
}

TEST_F(WriteFile, StaleTemporariesOfTheTargetAreRemovedAndHeldOnesKept) {
  // Only the first name has the target's prefix plus a ten-character suffix; "short" has the wrong
  // length and the third belongs to another target.
  for (const char* name : {"a.json.tmp-abcdefghij", "a.json.tmp-short", "b.json.tmp-0123456789"})
    std::ofstream(m_root / name) << "stale";
  // This name fits the suffix form too, so only the lock keeps it from removal.
  std::ofstream(m_root / "a.json.tmp-held000000") << "held";
  const int held = ::open((m_root / "a.json.tmp-held000000").c_str(), O_RDONLY | O_CLOEXEC);
  // flock locks belong to the open file, so the cleaner's non-blocking attempt fails while this
  // descriptor holds it.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const auto written =
      platform::dirs::write_atomically(m_root / "a.json", "{}", FileAccess::Private);
  ::close(held);
  ASSERT_TRUE(written.has_value()) << written.error().message();
  EXPECT_EQ(names(), (std::vector<std::string>{"a.json", "a.json.tmp-held000000",
                                               "a.json.tmp-short", "b.json.tmp-0123456789"}));
}

TEST_F(WriteFile, SetAsideUnderAUniqueNameForTheOwnerOnly) {
  std::ofstream(m_root / "pack.json") << "broken";
  ::chmod((m_root / "pack.json").c_str(), 0644);
  const auto aside = platform::dirs::move_aside(m_root / "pack.json", "corrupt");
  ASSERT_TRUE(aside.has_value()) << aside.error().message();
  EXPECT_EQ(aside->parent_path(), m_root);
  // The name is the target's name, a dot, the tag and a hyphen, then the unique suffix.
  EXPECT_TRUE(aside->filename().string().starts_with("pack.json.corrupt-"));
  EXPECT_EQ(content_of(*aside), "broken");
  EXPECT_EQ(mode_of(*aside), 0600u);
  EXPECT_FALSE(fs::exists(m_root / "pack.json"));
}

// A log in a folder others may write in: appended line by line, created for its owner alone
// whatever the umask, and never written through a planted link or into a folder.
TEST_F(WriteFile, AppendsOwnerOnlyAndNeverThroughALink) {
  const fs::path log = m_root / "capas.txt";
  // With umask 0, the 0600 checked below comes from the mode passed to open alone.
  const mode_t old = ::umask(0);
  const auto first = platform::dirs::append_to_private_file(log, "uno\n");
  ::umask(old);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  ASSERT_TRUE(platform::dirs::append_to_private_file(log, "dos\n"));
  EXPECT_EQ(content_of(log), "uno\ndos\n");
  EXPECT_EQ(mode_of(log), 0600u);

  std::ofstream(m_root / "otro.txt") << "intacto\n";
  fs::create_symlink(m_root / "otro.txt", m_root / "enlace.txt");
  const auto through_link = platform::dirs::append_to_private_file(m_root / "enlace.txt", "tres\n");
  ASSERT_FALSE(through_link.has_value());
  // O_NOFOLLOW fails with ELOOP on a symbolic link, so the link's target is never opened.
  EXPECT_EQ(through_link.error(), std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_EQ(content_of(m_root / "otro.txt"), "intacto\n");
  fs::create_directory(m_root / "folder");
  // Opening a folder for writing fails; the debug log test shows this error as is_a_directory.
  EXPECT_FALSE(platform::dirs::append_to_private_file(m_root / "folder", "cuatro\n"));
}

// A FIFO planted at the log's name must not hold the caller (the UI thread) in open() until
// someone reads it; with a reader waiting, it is still not a regular file and gets nothing.
TEST_F(WriteFile, RefusesAPlantedFifoWithoutWaitingForAReader) {
  const fs::path fifo = m_root / "capas.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without a reader, a non-blocking write-only open of a FIFO fails with ENXIO. With a reader
  // waiting, open succeeds, and fstat then finds that it is not a regular file.
  const struct {
    const char* name;
    bool reader;
    std::errc error;
  } cases[] = {
      {"no reader", false, std::errc::no_such_device_or_address},
      {"a reader waiting", true, std::errc::operation_not_permitted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    // Runs on another thread so that a blocking open can be timed out rather than hang the test.
    auto appended = std::async(std::launch::async, [&] {
      return platform::dirs::append_to_private_file(fifo, "uno\n");
    });
    const bool returned = appended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Still in open(): a reader lets it go on, so the test fails instead of hanging.
    const int release = returned ? -1 : ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const auto result = appended.get();
    EXPECT_TRUE(returned) << "blocked opening the FIFO";
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), std::make_error_code(c.error));
    char buffer[8];
    if (reader >= 0) {
      // Nothing was written, so the non-blocking read gets no bytes.
      EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    }
    // release is -1 unless open had to be freed, and reader is -1 in the no-reader case.
    for (const int fd : {reader, release})
      if (fd >= 0)
        ::close(fd);
  }
}

// A debug log says its first refusal on standard error and no later one; a written line says
// nothing.
TEST_F(WriteFile, DebugLogSaysItsRefusalOnce) {
  // Since C++20 a default-constructed atomic_flag starts clear, so the first refusal is reported.
  std::atomic_flag said;
  fs::create_directory(m_root / "folder");
  ::testing::internal::CaptureStderr();
  // A successful append writes nothing to standard error and leaves the flag clear.
  platform::dirs::append_to_debug_log(m_root / "log.txt", "uno\n", said);
  const std::string after_success = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i)
    platform::dirs::append_to_debug_log(m_root / "folder", "dos\n", said);
  // A later success still writes its line, though the flag stays set.
  platform::dirs::append_to_debug_log(m_root / "log.txt", "tres\n", said);
  const std::string after_refusals = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(after_success, "");
  EXPECT_EQ(after_refusals, "cannot append to " + (m_root / "folder").string() + ": " +
                                std::make_error_code(std::errc::is_a_directory).message() +
                                "; later failures go unreported\n");
  // The refused lines went nowhere; the log holds only the successful ones.
  EXPECT_EQ(content_of(m_root / "log.txt"), "uno\ntres\n");
}

} // namespace
