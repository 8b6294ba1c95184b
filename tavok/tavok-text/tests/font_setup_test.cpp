/*
 * Checks the font setup end to end: the embedded font blobs are compiled in and start with a font
 * signature, prepare_fonts leaves a cache folder that only its owner can use, with Inter and
 * DejaVu Sans as the first two families, write_if_changed leaves identical content alone and
 * replaces changed content, and hay_fuente_de_emoji goes by what the fonts cover. The emoji test
 * builds its own Fontconfig configurations through config_with, so its result depends only on the
 * files it names.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "../src/font_setup.h"
#include "tavok_text/fonts.h"

using namespace tavok_text;

TEST(FontSetup, EmbeddedFontsAreCompiledIn) {
  auto fonts = embedded_fonts();
  // The count is exact, so adding or dropping an embedded font fails here first.
  ASSERT_EQ(fonts.size(), 4u);
  for (const auto& f : fonts) {
    EXPECT_GT(f.bytes.size(), 100000u) << f.file_name;
    // OpenType/TrueType signatures.
    std::string sig(reinterpret_cast<const char*>(f.bytes.data()), 4);
    EXPECT_TRUE(sig == "OTTO" || sig == std::string("\0\1\0\0", 4)) << f.file_name;
  }
}

TEST(FontSetup, FolderIsPrivateAndFilesAreRewrittenOnlyWhenChanged) {
  prepare_fonts();
  const auto& setup = detail::font_setup();
  ASSERT_FALSE(setup.folder.empty());
  struct stat st {};
  // lstat examines a symbolic link itself rather than following it, so a link standing in the
  // folder's place does not pass on its target's mode.
  ASSERT_EQ(::lstat(setup.folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(setup.families[0], "Inter");
  EXPECT_EQ(setup.families[1], "DejaVu Sans");

  // mkdtemp rewrites the trailing XXXXXX in place, hence the writable buffer; afterwards the
  // string holds the created folder's path.
  std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tavok-font-setup-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  auto file = dir / "f.bin";
  ASSERT_TRUE(detail::write_if_changed(file, "abc", 3));
  auto t0 = std::filesystem::last_write_time(file);
  ASSERT_TRUE(detail::write_if_changed(file, "abc", 3));
  // An unchanged write must not touch the file, so an equal modification time shows the write was
  // skipped.
  EXPECT_EQ(std::filesystem::last_write_time(file), t0);
  // Different content, here also a different length, must replace the file whole.
  ASSERT_TRUE(detail::write_if_changed(file, "abcd", 4));
  std::ifstream in(file);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(s, "abcd");
  std::filesystem::remove_all(dir);
}

namespace {

// A configuration with the system's rules (so that "emoji" has its generic fallbacks) and
// only the given font files.
FcConfig* config_with(const std::vector<std::string>& files) {
  FcConfig* config = FcConfigCreate();
  std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
  // FcConfigFilename(nullptr) gives the system's main configuration file, or null when there is
  // none, in which case the configuration gets no rules; the returned string belongs to the caller
  // and is freed with FcStrFree.
  if (FcChar8* system = FcConfigFilename(nullptr)) {
    xml += "<include ignore_missing=\"yes\">" + std::string(reinterpret_cast<char*>(system)) +
           "</include>\n";
    FcStrFree(system);
  }
  xml += "</fontconfig>\n";
  // ignore_missing keeps an absent system file from failing the parse; FcTrue asks Fontconfig to
  // report parse problems.
  EXPECT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                             FcTrue));
  for (const auto& f : files)
    EXPECT_TRUE(FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(f.c_str()))) << f;
  return config;
}

} // namespace

TEST(FontSetup, OnlyAFontThatCoversEmojiCountsAsAnEmojiFont) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const std::string noto = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
  FcConfig* plain = config_with({dejavu});
  // With DejaVu Sans alone the answer must be false even though the system rules may still map
  // "emoji" to some family.
  EXPECT_FALSE(detail::hay_fuente_de_emoji(plain));
  FcConfigDestroy(plain);
  // The negative half above still runs on machines without the Noto file; only the positive half
  // is skipped.
  if (!std::filesystem::exists(noto))
    GTEST_SKIP() << noto << " is not installed";
  FcConfig* with_emoji = config_with({dejavu, noto});
  EXPECT_TRUE(detail::hay_fuente_de_emoji(with_emoji));
  FcConfigDestroy(with_emoji);
}
