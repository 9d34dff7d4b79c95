/*
 * Packs byte streams into compressed blocks and unpacks them again, checking block counts, sizes
 * and flag bytes on the way, then does the same kind of round trip for a capture record made of a
 * picture and lines of text. One compressor object takes three streams in turn, so the later
 * counts also show that nothing of an earlier stream is left in it. The capture half compares the
 * lines by index, since their order is part of what is checked.
 */
#include "data/archive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace data {
namespace {

TEST(QuellonZipTest, BlocksOfThirtyThousandInvertedPayload) {
  std::vector<uint8_t> stream(60001);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<uint8_t>(i % 7 + (i / 3000));
  TQuellonZip z;
  z.Compress(stream);
  // 60001 bytes split as 30000 + 30000 + 1: the single byte left over still gets a block of its
  // own.
  EXPECT_EQ(z.Count(), 3);
  EXPECT_EQ(z.SourceSize(), 60001);
  const auto bytes = z.Bytes();
  // 20 header bytes precede the payload, and a block begins with two size bytes, which puts the
  // first flag at offset 22.
  EXPECT_EQ(bytes.size(), 20u + static_cast<size_t>(z.PayloadSize()));
  // The first block's flag 0x40 is stored inverted.
  EXPECT_EQ(bytes[22], 0xBF);
  std::vector<uint8_t> back;
  std::string error;
  ASSERT_TRUE(TQuellonZip::Expand(bytes, &back, &error)) << error;
  EXPECT_EQ(back, stream);

  // A block that does not shrink is stored: flag 0x80, stored as 0x7F.
  std::vector<uint8_t> noise(100);
  // With a fixed seed mt19937 gives the same numbers on every system, so the block cannot shrink
  // on one and not on another.
  std::mt19937 rng(3);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  z.Compress(noise);
  EXPECT_EQ(z.Bytes()[22], 0x7F);
  EXPECT_EQ(z.PayloadSize(), 103);  // size, flag, the bytes

  z.Compress({});
  EXPECT_EQ(z.Count(), 0);
  EXPECT_EQ(z.Bytes().size(), 20u);
  // `back` still holds the 60001 bytes from above, so expanding an empty stream has to clear it,
  // not just succeed.
  ASSERT_TRUE(TQuellonZip::Expand(z.Bytes(), &back, &error));
  EXPECT_TRUE(back.empty());

  auto damaged = TQuellonZip();
  damaged.Compress(stream);
  auto d = damaged.Bytes();
  d.resize(d.size() - 10);
  EXPECT_FALSE(TQuellonZip::Expand(d, &back, &error));
  EXPECT_FALSE(error.empty());
}

TEST(CaptureTest, LinesAndRecordRoundTrip) {
  CaptureFacts f;
  f.history = {"first line", "second line"};
  f.map_name = "village";
  f.character = "tester";
  f.server_address = "127.0.0.1";
  f.server_text = "captured";
  TCIBFile cib({'B', 'M', 1, 2, 3}, f);
  const auto& lines = cib.Lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[2], std::string(19, ' '));
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "captured");
  EXPECT_EQ(lines[7], "Map : village");
  // The address differs from machine to machine, so only the label at the start of the line is
  // compared.
  EXPECT_EQ(lines[8].rfind("LocalIP : ", 0), 0u);
  EXPECT_EQ(lines[9], "ID : tester");
  EXPECT_EQ(lines[10], "SERVER : 127.0.0.1");

  std::vector<uint8_t> bitmap;
  std::string text, error;
  ASSERT_TRUE(TCIBFile::Read(cib.Bytes(), &bitmap, &text, &error)) << error;
  EXPECT_EQ(bitmap, (std::vector<uint8_t>{'B', 'M', 1, 2, 3}));
  EXPECT_EQ(text.substr(0, 12), "first line\r\n");

  // With no server text a date line is expected instead, found by its underscores because its
  // value changes with the clock.
  f.server_text.clear();
  f.history = {"a", "b", "c", "d"};
  TCIBFile dated({}, f);
  ASSERT_EQ(dated.Lines().size(), 10u);  // no blank lines with four lines of history
  const std::string& date = dated.Lines()[5];
  EXPECT_NE(date.find("_ "), std::string::npos) << date;
  EXPECT_EQ(std::count(date.begin(), date.end(), '_'), 3);
}

}  // namespace
}  // namespace data
