/*
 * Checks the byte layout of text and block frames, then how FrameReader takes them from a stream.
 * Bytes go in through Feed in pieces of whatever size, and Next is called until it has no further
 * whole frame. A malformed frame turns the reader bad for good.
 */
#include <gtest/gtest.h>

#include "devserver/patch_frames.h"

namespace devserver {
namespace {

std::vector<uint8_t> B(std::initializer_list<int> v) { return {v.begin(), v.end()}; }

TEST(PatchFrames, LayoutOfBothKinds) {
  // The length counts what follows its own four bytes: 1 for the kind, 2 for the character count
  // and 8 characters make 11, so the frame takes 15 bytes.
  EXPECT_EQ(MakeTextFrame("Patch 12"),
            B({11, 0, 0, 0, 1, 8, 0, 'P', 'a', 't', 'c', 'h', ' ', '1', '2'}));
  EXPECT_EQ(TextFrameBytes("Patch 12"), 15u);

  const auto block = MakeBlockFrame(0x0102, 9999, B({7, 8, 9}));
  // 4 length bytes, 1 kind, 2 tag, 2 index and 1,024 data bytes make 1,033; the length field holds
  // 1,029, or 0x0405 with the low byte first.
  ASSERT_EQ(block.size(), 1033u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 12),
            B({0x05, 0x04, 0, 0, 2, 0x02, 0x01, 0x0F, 0x27, 7, 8, 9}));
  // The rest of a short last block is zeros.
  EXPECT_EQ(std::count(block.begin() + 12, block.end(), 0), 1033 - 12);
}

TEST(PatchFrames, ReaderTakesFramesWhateverTheSplit) {
  std::vector<uint8_t> stream = MakeTextFrame("DownLoad 1 0");
  const auto second = MakeTextFrame("");
  stream.insert(stream.end(), second.begin(), second.end());
  const auto third = MakeBlockFrame(3, 4, B({1}));
  stream.insert(stream.end(), third.begin(), third.end());

  for (size_t chunk : {size_t{1}, size_t{5}, stream.size()}) {
    FrameReader r(true);
    std::vector<Frame> got;
    for (size_t i = 0; i < stream.size(); i += chunk) {
      r.Feed(std::span<const uint8_t>(stream).subspan(i, std::min(chunk, stream.size() - i)));
      Frame f;
      std::string error;
      while (r.Next(&f, &error) == FrameReader::Status::kFrame) got.push_back(f);
      // Running out of bytes in the middle of a frame is not an error, so the text must still be
      // empty after each piece.
      ASSERT_TRUE(error.empty()) << error;
    }
    ASSERT_EQ(got.size(), 3u) << "chunk " << chunk;
    EXPECT_EQ(got[0].text, "DownLoad 1 0");
    EXPECT_EQ(got[1].text, "");
    EXPECT_EQ(got[2].kind, kBlockFrame);
    EXPECT_EQ(got[2].tag, 3);
    EXPECT_EQ(got[2].index, 4);
    EXPECT_EQ(got[2].block[0], 1);
    EXPECT_EQ(r.Pending(), 0u);
  }
}

TEST(PatchFrames, ReaderRefusesBrokenFramesFromTheirHeader) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool blocks;
    const char* error_part;
  };
  // 4 + 4,096 bytes, so the frame is complete and its length is allowed. Kind and count take 3 of
  // the 4,096, which leaves room for 4,093 characters at most.
  std::vector<uint8_t> long_text(4100, 'x');
  const uint8_t long_head[] = {0, 16, 0, 0, 1, 0xFE, 0x0F};  // L 4,096, n 4,094
  std::copy(std::begin(long_head), std::end(long_head), long_text.begin());
  const Case cases[] = {
      {"length 0", B({0, 0, 0, 0}), false, "length 0"},
      {"length over 4,096, known from the first four bytes", B({1, 16, 0, 0}), false, "4097"},
      {"length of 4 GB", B({0xFF, 0xFF, 0xFF, 0xFF}), false, "over 4,096"},
      {"kind 3", B({3, 0, 0, 0, 3}), false, "unknown kind 3"},
      {"a block where only texts are taken", B({5, 4, 0, 0, 2}), false, "unknown kind 2"},
      {"a block of the wrong length", B({6, 0, 0, 0, 2}), true, "file block frame of length 6"},
      {"a text frame too short for its count", B({2, 0, 0, 0, 1, 0}), false, "length 2"},
      {"text count disagreeing with the frame", B({5, 0, 0, 0, 1, 9, 0, 'a', 'b'}), false,
       "9 characters"},
      {"text count over 4,093", long_text, false, "4094 characters"},
  };
  for (const auto& c : cases) {
    FrameReader r(c.blocks);
    r.Feed(c.bytes);
    Frame f;
    std::string error;
    EXPECT_EQ(r.Next(&f, &error), FrameReader::Status::kBad) << c.what;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.what << ": " << error;
    // Stays broken: nothing after a bad frame is taken.
    r.Feed(MakeTextFrame("Patch 1"));
    EXPECT_EQ(r.Next(&f, &error), FrameReader::Status::kBad) << c.what;
  }
  // A block index of 10,000 is outside the download area.
  auto frame = MakeBlockFrame(1, 0, {});
  // Bytes 7 and 8 hold the index, low byte first: 0x2710 is 10,000. With 1,024 bytes to a block,
  // indexes 0 to 9,999 fill the 10,240,000-byte area exactly.
  frame[7] = 0x10;
  frame[8] = 0x27;
  FrameReader r(true);
  r.Feed(frame);
  Frame f;
  std::string error;
  EXPECT_EQ(r.Next(&f, &error), FrameReader::Status::kBad);
  EXPECT_NE(error.find("10000"), std::string::npos) << error;
}

}  // namespace
}  // namespace devserver
