// The game's icon files: each PNG reads back at its size, transparent in the corners and solid
// in the middle, and the .ico's directory points at exactly those PNG files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/temp_dir.h"
#include "icon_assets.h"
#include "platform/files.h"
#include "platform/png_file.h"

namespace assetgen {
namespace {

// Little-endian: the low byte comes first, so bytes 20 00 (hex) read as 32. The index is not
// checked, so i + 1 must lie inside the vector.
uint32_t U16(const std::vector<uint8_t>& b, size_t i) { return b[i] | (b[i + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t i) { return U16(b, i) | (U16(b, i + 2) << 16); }

TEST(IconTest, PngFilesAndTheIcoThatHoldsThem) {
  test::TempDir dir;
  ASSERT_TRUE(WriteIcons(dir.path().string()));
  const auto ico = platform::ReadHostFile((dir / "morvane.ico").string());
  ASSERT_TRUE(ico);
  // U16 reads bytes 0 to 5 below, so a shorter file has to end the test here.
  ASSERT_GE(ico->size(), 6u);
  const size_t count = std::size(kIconSizes);
  EXPECT_EQ(U16(*ico, 0), 0u);
  EXPECT_EQ(U16(*ico, 2), 1u) << "an icon, not a cursor";
  ASSERT_EQ(U16(*ico, 4), count);
  // Where the next image must start: at first just past the 6-byte header and the 16-byte entries,
  // so 54 if there were three sizes.
  size_t end = 6 + 16 * count;
  for (size_t i = 0; i < count; ++i) {
    const int size = kIconSizes[i];
    SCOPED_TRACE(size);
    const std::string png_path = (dir / ("morvane-" + std::to_string(size) + ".png")).string();
    const auto img = platform::ReadPng(png_path);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, size);
    ASSERT_EQ(img->height, size);
    auto alpha = [&](int x, int y) {
      return img->rgba[(static_cast<size_t>(y) * size + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 255);

    const size_t e = 6 + 16 * i;
    // A size byte holds at most 255, so 256 is stored as 0.
    EXPECT_EQ((*ico)[e], size == 256 ? 0 : size);
    EXPECT_EQ((*ico)[e + 1], size == 256 ? 0 : size);
    EXPECT_EQ(U16(*ico, e + 6), 32u) << "bits a pixel";
    const auto png = platform::ReadHostFile(png_path);
    ASSERT_TRUE(png);
    const uint32_t length = U32(*ico, e + 8), offset = U32(*ico, e + 12);
    EXPECT_EQ(offset, end) << "images follow one another";
    // These two end the test on failure, before memcmp reads length bytes from both buffers.
    ASSERT_EQ(length, png->size());
    ASSERT_LE(offset + length, ico->size());
    EXPECT_EQ(std::memcmp(ico->data() + offset, png->data(), length), 0);
    // Continues from the stored offset, so one misplaced image is not reported again for those
    // after it.
    end = offset + length;
  }
  // No bytes may trail the last image.
  EXPECT_EQ(end, ico->size());
}

// An empty result means refusal, which an empty list also gets. The three-byte payload is no PNG,
// so only the size decides here.
TEST(IconTest, IcoRefusesImagesOver256) {
  EXPECT_TRUE(IcoFile({}).empty());
  EXPECT_TRUE(IcoFile({{512, {1, 2, 3}}}).empty());
  EXPECT_FALSE(IcoFile({{256, {1, 2, 3}}}).empty());
}

}  // namespace
}  // namespace assetgen
