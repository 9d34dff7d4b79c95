/*
 * Writes small effect files in several formats, loads them and compares the frames, directions and
 * pictures that come out, including files that are refused or cut short. Two helpers build the
 * sample data, and the expected numbers in the tests follow from their formulas. The last test
 * goes through a shared list instead, where loaded data is handed out by file name and counted,
 * and freed some time after its last user lets go.
 */
#include "data/effect_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "effect_writer.h"
#include "image_writers.h"
#include "platform/files.h"

namespace data {
namespace {

// Fills a 38-byte frame record by offset: ticks at 1, main picture at 2 with its position (5, -7)
// behind it, back picture at 11, third at 20, fourth at 29. Ticks take one byte, so values above
// 255 wrap.
std::array<uint8_t, 38> Frame(int ticks, int main, int back, int third, int fourth) {
  EffectFrame f;
  f.bytes[1] = static_cast<uint8_t>(ticks);
  f.SetI16(2, main);
  f.SetI16(4, 5);
  f.SetI16(6, -7);
  f.bytes[10] = 2;
  f.SetI16(11, back);
  f.SetI16(13, 1);
  f.SetI16(15, 2);
  f.bytes[19] = 1;
  f.SetI16(20, third);
  f.SetI16(29, fourth);
  f.bytes[28] = 4;
  return f.bytes;
}

// Frame i gets 3 + i ticks and main picture i % 2, so the two main pictures alternate; frame 3 has
// 6 ticks and picture 1. Direction d is (d, -d), which tells the two coordinates apart.
formats::EffectFile Sample(int frames) {
  formats::EffectFile e;
  for (int d = 0; d < 8; ++d) e.directions[d] = {static_cast<int16_t>(d), static_cast<int16_t>(-d)};
  for (int i = 0; i < frames; ++i) e.frames.push_back(Frame(3 + i, i % 2, 0, 0, 0));
  e.main = {formats::WriteBmp16(2, 2, {1, 2, 3, 4}), formats::WriteBmp16(1, 1, {9})};
  e.back = {formats::WriteBmp24(1, 1, {{255, 0, 0}})};
  e.third = {formats::WriteBmp16(1, 2, {5, 6})};
  e.fourth = {formats::WriteBmp16(1, 1, {7})};
  return e;
}

TEST(EffectDataTest, Efd1AndEfd2GiveTheSameData) {
  const auto e = Sample(4);
  TEffectDataClass one, two;
  one.Load(formats::WriteEffect("EFD1", e));
  two.Load(formats::WriteEffect("EFD2", e));
  EXPECT_EQ(one.Format, "EFD1");
  EXPECT_TRUE(one.Error.empty()) << one.Error;
  ASSERT_EQ(one.Frames.size(), 4u);
  EXPECT_EQ(one.Frames, two.Frames);
  EXPECT_EQ(one.Directions, two.Directions);
  EXPECT_EQ(one.Directions[3][1], -3);
  EXPECT_EQ(one.Frames[1].Ticks(), 4);
  EXPECT_EQ(one.Frames[1].MainImage(), 1);
  EXPECT_EQ(one.Frames[0].MainY(), -7);
  ASSERT_EQ(one.MainImages.size(), 2u);
  ASSERT_EQ(two.FourthImages.size(), 1u);
  EXPECT_EQ(two.FourthImages[0].Bits()[0], 7);
  // The 24-bit picture is converted to 16 bits on loading, five bits per colour: 255 becomes 31,
  // held in bits 10 to 14.
  EXPECT_EQ(one.BackImages[0].Bits()[0], 31 << 10);
}

TEST(EffectDataTest, OldFormatConvertsAndItsFrameLimit) {
  // 255 frames is the most the old format accepts; one more, tried below, leaves no frames and
  // sets an error.
  const auto e = Sample(255);
  TEffectDataClass old;
  old.Load(formats::WriteEffect("EFD0", e));
  EXPECT_TRUE(old.Error.empty()) << old.Error;
  ASSERT_EQ(old.Frames.size(), 255u);
  const EffectFrame& f = old.Frames[3];
  EXPECT_EQ(f.Ticks(), 6);
  EXPECT_EQ(f.MainImage(), 1);
  EXPECT_EQ(f.MainX(), 5);
  EXPECT_EQ(f.BackY(), 2);
  EXPECT_EQ(f.ThirdImage(), -1);  // the old records have no third or fourth picture
  EXPECT_EQ(f.FourthImage(), -1);
  // The sample puts 1 in byte 19 and nothing in byte 37, so this 3 and the 11 below are values
  // supplied by the conversion.
  EXPECT_EQ(f.ThirdKind(), 3);
  EXPECT_EQ(f.bytes[37], 11);
  EXPECT_EQ(old.MainImages.size(), 2u);
  EXPECT_TRUE(old.ThirdImages.empty());

  TEffectDataClass too_many;
  too_many.Load(formats::WriteEffect("EFD0", Sample(256)));
  EXPECT_TRUE(too_many.Frames.empty());
  EXPECT_FALSE(too_many.Error.empty());

  TEffectDataClass other;
  other.Load(std::vector<uint8_t>{'E', 'F', 'D', '9', 0, 0, 1});
  EXPECT_EQ(other.Format, "");
  EXPECT_TRUE(other.Frames.empty());
  // Cut inside the pictures: the frames and the pictures before the cut stay.
  auto cut = formats::WriteEffect("EFD2", e);
  // The fourth picture comes last and a bitmap's headers alone exceed 20 bytes, so the cut falls
  // inside it. Error is set although data was kept: an error does not mean that nothing was
  // loaded.
  cut.resize(cut.size() - 20);
  TEffectDataClass partial;
  partial.Load(cut);
  EXPECT_EQ(partial.Frames.size(), 255u);
  EXPECT_EQ(partial.MainImages.size(), 2u);
  EXPECT_TRUE(partial.FourthImages.empty());
  EXPECT_FALSE(partial.Error.empty());
}

TEST(EffectDataTest, ListSharesByNameAndCounts) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path& root = dir.path();
  fs::create_directories(root / "effect");
  const auto bytes = formats::WriteEffect("EFD2", Sample(2));
  std::ofstream(root / "effect" / "_7.eft", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  platform::Files files(root.string());
  // The list keeps a pointer to `files`, which is declared first and so outlives it.
  TEffectDataList list(&files);
  EXPECT_EQ(list.Get(""), nullptr);
  TEffectDataClass* a = list.Get("_7.eft");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Frames.size(), 2u);
  EXPECT_EQ(list.Get("_7.eft"), a);
  EXPECT_EQ(list.UseCount(a), 2);
  // A file that cannot be loaded still gives an object with its name and no frames, and it takes a
  // place in the list; only the empty name gives null.
  TEffectDataClass* missing = list.Get("_8.eft");
  EXPECT_TRUE(missing->Frames.empty());
  EXPECT_EQ(missing->FileName, "_8.eft");
  TEffectDataClass* hostile = list.Get("..\\..\\etc\\passwd");
  EXPECT_TRUE(hostile->Frames.empty());
  list.Release(missing);  // count 0: freed by a later Release
  // Three are held: `a`, `missing` at count 0 and `hostile`.
  EXPECT_EQ(list.Held(), 3u);
  list.Release(a);
  // This Release takes `a` from 2 to 1 and frees `missing`, whose pointer must not be used from
  // here on.
  EXPECT_EQ(list.Held(), 2u);
  EXPECT_EQ(list.UseCount(a), 1);
}

}  // namespace
}  // namespace data
