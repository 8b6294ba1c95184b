/*
 * Checks the embedded brand images and the brand-folder override. The embedded PNGs must decode to
 * their expected sizes, the suite image must match logo_suite once its channels are swapped, and
 * the application icons must be opaque. BrandFolder points QUENNAR_ORLITH at a fresh temporary
 * folder for each test, where valid PNGs replace the embedded images. Truncated, non-PNG or
 * oversized files, a folder or a FIFO under the name, all fall back. decode and encode use
 * libpng's simplified API.
 */
#include "orlith/anim/emblem.h"
#include "orlith/brand.h"

#include <png.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace orlith {
namespace {

struct Decoded {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Returns none when either the header read or the full decode fails, so a truncated file yields no
// image.
std::optional<Decoded> decode(std::span<const std::uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  Decoded out{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    return std::nullopt;
  return out;
}

// Every channel of every pixel is 200. The first write, with a null buffer, only reports the size
// needed; the second fills a buffer of that size.
std::vector<std::uint8_t> encode(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 200);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// A fresh brand folder named by QUENNAR_ORLITH for the test's lifetime.
class BrandFolder : public ::testing::Test {
protected:
  // create_directory returns false when the name exists already, so the loop draws random names
  // until it makes a folder of its own.
  void SetUp() override {
    std::random_device rd;
    do
      m_dir = std::filesystem::temp_directory_path() / ("orlith-test-" + std::to_string(rd()));
    while (!std::filesystem::create_directory(m_dir));
    ::setenv("QUENNAR_ORLITH", m_dir.c_str(), 1);
  }
  // The error_code overload keeps a failed cleanup from throwing out of TearDown.
  void TearDown() override {
    ::unsetenv("QUENNAR_ORLITH");
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  // Each call truncates the file, so later writes replace earlier contents under the same name.
  void write(const std::string& name, std::span<const std::uint8_t> bytes) {
    std::ofstream(m_dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path m_dir;
};

TEST(EmbeddedImages, SizesAndContent) {
  const struct {
    std::span<const std::uint8_t> bytes;
    std::uint32_t w, h;
  } cases[] = {{embedded_image(Brand::Suite), 256, 256},
               {embedded_image(Brand::Brastel), 256, 256},
               {embedded_image(Brand::Nurel), 256, 256},
               {embedded_wallpaper(), 2560, 1440}};
  for (const auto& c : cases) {
    const auto img = decode(c.bytes);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, c.w);
    EXPECT_EQ(img->height, c.h);
  }
  // The suite image is the logo at 256 pixels.
  const auto suite = *decode(embedded_image(Brand::Suite));
  auto logo = anim::logo_suite(256);
  // Swapping bytes 0 and 2 turns the logo's blue-first order into the decoder's red-first RGBA.
  for (std::size_t i = 0; i < logo.size(); i += 4)
    std::swap(logo[i], logo[i + 2]);
  EXPECT_EQ(suite.rgba, logo);
  // The application icons are opaque.
  for (Brand b : {Brand::Brastel, Brand::Nurel}) {
    const auto icon = *decode(embedded_image(b));
    for (std::size_t i = 3; i < icon.rgba.size(); i += 4)
      ASSERT_EQ(icon.rgba[i], 255) << base_name(b);
  }
  EXPECT_EQ(base_name(Brand::Brastel), "brastel");
}

// An equal data pointer shows the fallback refers to the embedded bytes themselves.
TEST_F(BrandFolder, EmptyFolderFallsBack) {
  EXPECT_EQ(override_dir(), m_dir);
  const BrandBytes w = wallpaper();
  EXPECT_FALSE(w.from_disk());
  EXPECT_EQ(w.bytes().data(), embedded_wallpaper().data());
  EXPECT_EQ(w.bytes().size(), embedded_wallpaper().size());
  EXPECT_FALSE(image(Brand::Nurel).from_disk());
}

// Only the wallpaper and suite files are written, so the Brastel image still comes from the
// embedded data.
TEST_F(BrandFolder, ValidFileReplacesTheEmbeddedImage) {
  const auto png = encode(3, 2);
  write("wallpaper.png", png);
  write("suite.png", png);
  const BrandBytes w = wallpaper();
  EXPECT_TRUE(w.from_disk());
  EXPECT_TRUE(std::ranges::equal(w.bytes(), png));
  EXPECT_TRUE(image(Brand::Suite).from_disk());
  EXPECT_FALSE(image(Brand::Brastel).from_disk());
}

TEST_F(BrandFolder, UntrustedFilesFallBack) {
  auto png = encode(4, 4);
  const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + png.size() / 2);
  write("wallpaper.png", truncated);
  EXPECT_FALSE(wallpaper().from_disk());

  const std::string text = "not an image";
  write("wallpaper.png",
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_FALSE(wallpaper().from_disk());

  // A header claiming an enormous image: width patched to 100000 in IHDR.
  auto huge = encode(4, 4);
  // A PNG's 8-byte signature, IHDR's 4-byte length and its 4-byte type put the big-endian width at
  // offset 16; 100000 exceeds kMaxSide.
  huge[16] = 0, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xA0;
  write("wallpaper.png", huge);
  EXPECT_FALSE(wallpaper().from_disk());

  // A folder or a FIFO under the name: no read, no hang.
  std::filesystem::remove(m_dir / "wallpaper.png");
  // A folder fails the regular-file check after fstat. The FIFO opens at once because the open is
  // non-blocking, then fails the same check.
  std::filesystem::create_directory(m_dir / "wallpaper.png");
  EXPECT_FALSE(wallpaper().from_disk());
  ASSERT_EQ(::mkfifo((m_dir / "suite.png").c_str(), 0600), 0);
  EXPECT_FALSE(image(Brand::Suite).from_disk());
}

TEST(OverrideDir, PerUserFolderWithoutTheVariable) {
  ::unsetenv("QUENNAR_ORLITH");
  const auto dir = override_dir();
  // Without a per-user data folder override_dir may be none, and the test then checks nothing.
  if (dir) {
    EXPECT_EQ(dir->filename(), "orlith");
    EXPECT_EQ(dir->parent_path().filename(), "quennar");
  }
}

} // namespace
} // namespace orlith
