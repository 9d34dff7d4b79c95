/*
 * Pins down the exact bytes of the block compressor, checks that the decompressor undoes them and
 * refuses malformed input, then does the same for the file image built on top. A block is a flag
 * byte (0x40 packed, 0x80 stored) and, when packed, groups of one 16-bit control word and up to 16
 * items: literals, copies or runs. A plain reference compressor kept here is compared byte for
 * byte with the real one over seeded data, so a change to either that alters the output fails.
 */
#include "codec/lzrw1kh.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace codec {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Lzrw1khTest, SixteenEqualBytesAreOneRun) {
  const std::vector<uint8_t> in(16, 'a');
  // The single run item sets the top control bit (0x8000); its length field is 16 - 16 = 0,
  // followed by the repeated byte.
  EXPECT_EQ(CompressBlock(in), (std::vector<uint8_t>{0x40, 0x80, 0x00, 0, 0, 0, 'a'}));
}

TEST(Lzrw1khTest, FifteenEqualBytesAreALiteralAndAnOverlappingCopy) {
  const std::vector<uint8_t> in(15, 'b');
  // control 01 (literal, copy) padded: 0x40 0x00; copy d = 1, length 14: key 0x001B.
  const std::vector<uint8_t> want = {0x40, 0x40, 0x00, 'b', 0x00, 0x1B};
  EXPECT_EQ(CompressBlock(in), want);
  EXPECT_EQ(DecompressBlock(want), in);
}

TEST(Lzrw1khTest, BlocksThatDoNotShrinkAreStored) {
  // Packing would take 1 flag + 2 control + 3 literal bytes = 6, more than the 4 of the stored
  // form.
  EXPECT_EQ(CompressBlock(Bytes("xyz")), (std::vector<uint8_t>{0x80, 'x', 'y', 'z'}));
  EXPECT_EQ(DecompressBlock(std::vector<uint8_t>{0x80, 'x', 'y', 'z'}), Bytes("xyz"));
  EXPECT_TRUE(DecompressBlock(std::vector<uint8_t>{0x40}).empty());
  EXPECT_TRUE(DecompressBlock(std::vector<uint8_t>{}).empty());
}

TEST(Lzrw1khTest, CopiesNeverReachFourThousandNinetySixBack) {
  // 20 random bytes, a compressible filler, and the same 20 bytes again exactly 4,096 bytes
  // after the first: a copy that far back does not fit in 12 bits and must not be made.
  std::mt19937 rng(1);
  // The generator is captured by reference, so each call draws a different 20-byte prefix.
  auto block = [&](int distance) {
    std::vector<uint8_t> in(static_cast<size_t>(distance) + 20);
    for (int i = 0; i < 20; ++i) in[i] = static_cast<uint8_t>(rng());
    for (int i = 20; i < distance; ++i) in[i] = static_cast<uint8_t>(i * 7);
    std::copy(in.begin(), in.begin() + 20, in.begin() + distance);
    return in;
  };
  const auto far = block(4096);
  const auto near = block(4095);
  const auto cf = CompressBlock(far), cn = CompressBlock(near);
  EXPECT_EQ(DecompressBlock(cf), far);
  EXPECT_EQ(DecompressBlock(cn), near);
  // A copy reaches at most 18 bytes, so the near repeat can cost 2 bytes plus 2 literals, against
  // about 20 literals for the far one.
  EXPECT_LT(cn.size() + 10, cf.size());  // only the nearer repeat is a copy
}

TEST(Lzrw1khTest, RoundTripsEveryKindOfBlock) {
  std::mt19937 rng(42);
  std::vector<std::vector<uint8_t>> blocks;
  blocks.push_back({7});
  std::vector<uint8_t> random(kMaxBlock);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  blocks.push_back(random);
  blocks.push_back(std::vector<uint8_t>(kMaxBlock, 0));  // runs of 4,095 and a tail
  std::string text;
  while (text.size() < kMaxBlock) text += "the quick brown fox jumps over the lazy dog; ";
  text.resize(kMaxBlock);
  blocks.push_back(Bytes(text));
  std::vector<uint8_t> picture(kMaxBlock);  // 16-bit pixels with flat areas
  // Pixels are written low byte first in pairs, so kMaxBlock must be even. One 640-byte strip in
  // three is flat; elsewhere the value changes every 200 bytes.
  for (size_t i = 0; i < picture.size(); i += 2) {
    const uint16_t p = (i / 640) % 3 == 0 ? 0x7FFF : static_cast<uint16_t>(i / 200);
    picture[i] = p & 0xFF;
    picture[i + 1] = p >> 8;
  }
  blocks.push_back(picture);
  for (int len : {1, 2, 3, 17, 4095, 4096, 4097, 32767}) {
    std::vector<uint8_t> b(len);
    for (auto& x : b) x = static_cast<uint8_t>(rng() % 4);
    blocks.push_back(b);
  }
  for (const auto& b : blocks) {
    const auto c = CompressBlock(b);
    // The stored form bounds the growth at its one flag byte.
    EXPECT_LE(c.size(), b.size() + 1);
    EXPECT_EQ(DecompressBlock(c), b) << "block of " << b.size();
  }
}

// The compressor written plainly, a step at a time as the block format describes it: the fast
// one must give the same bytes for every block, since the other side of the patch protocol
// and the archives expect exactly these.
std::vector<uint8_t> PlainCompression(const std::vector<uint8_t>& src) {
  const int n = static_cast<int>(src.size());
  // Maps a 12-bit hash to the latest position seen with it; 0xFFFF means none yet.
  std::vector<uint16_t> table(4096, 0xFFFF);
  // The loop may begin an item at y == n and add 2 control and 4 run bytes, so the buffer needs
  // slack past n.
  std::vector<uint8_t> out(static_cast<size_t>(n) + 8, 0);
  auto at = [&](int i) -> uint32_t { return i < n ? src[static_cast<size_t>(i)] : 0u; };
  out[0] = 0x40;
  // x reads, y writes, and z marks the two bytes reserved for the current group's control word,
  // which is known only once its items are.
  int x = 0, y = 3, z = 1, items = 0;
  uint32_t control = 0;
  while (x < n && y <= n) {
    // Flushed only when a further item exists, so a block of exactly 16 items ends without an
    // empty control word.
    if (items == 16) {
      out[z] = static_cast<uint8_t>(control >> 8);
      out[z + 1] = static_cast<uint8_t>(control);
      z = y;
      y += 2;
      items = 0;
    }
    int run = 1;
    while (x + run < n && run < 4095 && src[x + run] == src[x]) ++run;
    // A run begins with 12 zero bits where a copy holds its distance. Copies always have a
    // distance of at least 1, so the two cannot be confused.
    if (run >= 16) {
      out[y++] = 0;
      out[y++] = static_cast<uint8_t>((run - 16) >> 8);
      out[y++] = static_cast<uint8_t>((run - 16) & 0xFF);
      out[y++] = src[x];
      x += run;
      control = (control << 1) | 1;
    } else {
      // Near the end the missing bytes count as 0. The final mask keeps the index within the 4096
      // entries.
      const uint32_t h = ((40543u * ((((at(x) << 4) ^ at(x + 1)) << 4) ^ at(x + 2))) >> 4) & 0x0FFF;
      const int entry = table[h];
      int m = 0;
      // Different triples can share a hash, so the bytes themselves are compared. Distance must
      // fit 12 bits, and length minus 3 must fit 4, hence the limit of 18.
      if (entry != 0xFFFF && x - entry < 4096)
        while (m < 18 && x + m < n && src[entry + m] == src[x + m]) ++m;
      // Recorded even when no match follows. Positions skipped inside copies and runs are not
      // recorded, and recording them would change later matches and so the output.
      table[h] = static_cast<uint16_t>(x);
      if (m >= 3) {
        // The largest key is distance 4095 with length 18: (4095 << 4) + 15 = 0xFFFF.
        const uint32_t key = (static_cast<uint32_t>(x - entry) << 4) + static_cast<uint32_t>(m - 3);
        out[y++] = static_cast<uint8_t>(key >> 8);
        out[y++] = static_cast<uint8_t>(key);
        x += m;
        control = (control << 1) | 1;
      } else {
        out[y++] = src[x++];
        control <<= 1;
      }
    }
    // control is not cleared between groups; older bits are shifted out and dropped here.
    control &= 0xFFFF;
    ++items;
  }
  // Left-aligns a partial group: one run gives 1 << 15 = 0x8000.
  control <<= (16 - items);
  out[z] = static_cast<uint8_t>(control >> 8);
  out[z + 1] = static_cast<uint8_t>(control);
  // Also catches a loop that stopped early with input left over. An empty block lands here too,
  // since y starts at 3, and gives just 0x80.
  if (y > n) {
    out.assign(1, 0x80);
    out.insert(out.end(), src.begin(), src.end());
    return out;
  }
  out.resize(static_cast<size_t>(y));
  return out;
}

TEST(Lzrw1khTest, GivesTheSameBytesAsThePlainStepByStepCompressor) {
  std::mt19937 rng(9);
  for (int round = 0; round < 600; ++round) {
    // Lengths 0 to 63 are each tried once, then every fifth round is a full block. As 5 and 6
    // share no factor, full blocks meet all six kinds.
    const int n = round < 64
                      ? round
                      : (round % 5 == 0 ? kMaxBlock : static_cast<int>(rng() % (kMaxBlock + 1)));
    std::vector<uint8_t> b(static_cast<size_t>(n));
    const int kind = round % 6;
    for (int i = 0; i < n; ++i) {
      uint8_t& v = b[static_cast<size_t>(i)];
      switch (kind) {
        case 0:
          v = static_cast<uint8_t>(rng());
          break;  // noise
        case 1:
          // rng() % 4 / 3 is 1 one time in four, shifting the letter by one to break up long
          // matches; % 25 leaves out the string's terminator.
          v = static_cast<uint8_t>("the lazy dog and the fox "[(i + rng() % 4 / 3) % 25]);
          break;
        case 2:
          v = static_cast<uint8_t>((i / (1 + rng() % 40)) % 3);
          break;  // runs
        case 3:
          v = static_cast<uint8_t>((i & 1) ? 0x12 : ((i / 300) % 2 ? 0x34 : 0x35));
          break;
        case 4:
          v = static_cast<uint8_t>(rng() % 4 == 0 ? rng() : (i ? b[i - 1] : 0));
          break;
        default:
          v = static_cast<uint8_t>(rng() % 3);
          break;  // short matches
      }
    }
    const auto fast = CompressBlock(b);
    const auto plain = PlainCompression(b);
    ASSERT_EQ(fast, plain) << "block " << round << " of " << n << " bytes, kind " << kind;
  }
}

TEST(Lzrw1khTest, MalformedBlocksAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  const Case cases[] = {
      {"copy before the first byte", {0x40, 0x80, 0x00, 0x00, 0x10}},
      {"copy item cut short", {0x40, 0x80, 0x00, 0x01}},
      {"run item cut short", {0x40, 0x80, 0x00, 0x00, 0x01, 0x02}},
      {"control word cut short", {0x40, 0x00}},
  };
  for (const auto& c : cases) EXPECT_TRUE(DecompressBlock(c.block).empty()) << c.what;
  // Eight runs of 4,111 = 32,888 bytes: beyond a block.
  std::vector<uint8_t> many = {0x40, 0xFF, 0x00};
  for (int i = 0; i < 8; ++i) many.insert(many.end(), {0x00, 0x0F, 0xFF, 'z'});
  EXPECT_TRUE(DecompressBlock(many).empty());
  // Seven of them (28,777 bytes) are fine.
  many.resize(3 + 7 * 4);
  // The control word still flags eight runs, so decoding must end with the input and ignore the
  // unused bit.
  EXPECT_EQ(DecompressBlock(many).size(), 7u * 4111u);
}

}  // namespace
}  // namespace codec

#include "codec/file_image.h"

namespace codec {
namespace {

TEST(FileImageTest, WritesAndExpandsAndRefusesDamage) {
  std::vector<uint8_t> contents(70000);
  for (size_t i = 0; i < contents.size(); ++i) contents[i] = static_cast<uint8_t>((i / 7) % 251);
  const auto image = WriteFileImage("ect\\data.bin", contents);
  TQtcClass q;
  EXPECT_EQ(q.StoredName(), "");  // a new object holds an empty image
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(q.Expand(&out, &error)) << error;  // count 0: an empty file
  EXPECT_TRUE(out.empty());
  q.SetImage(image);
  EXPECT_EQ(q.StoredName(), "ect\\data.bin");
  ASSERT_TRUE(q.Expand(&out, &error)) << error;
  EXPECT_EQ(out, contents);

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto cut = image;
  cut.resize(cut.size() - 5);
  auto count = image;
  // Bytes 68 to 71 hold the count, low byte first: this makes it 0x7FFFFFFF.
  count[68] = 0xFF;
  count[69] = 0xFF;
  count[70] = 0xFF;
  count[71] = 0x7F;
  auto size = image;
  size[76] = 0xFF;
  size[77] = 0xFF;
  auto body = image;
  body[78] = 0x40;  // compressed ...
  body[79] = 0x80;  // ... starting with a copy
  body[80] = 0x00;
  body[81] = 0x10;  // from one byte back, before anything was written
  body[82] = 0x00;
  // Key 0x1000 means distance 256, length 3; with no output yet, any distance is out of reach.
  const Case cases[] = {{"cut short", cut},
                        {"huge count", count},
                        {"block size past the end", size},
                        {"block that does not expand", body},
                        {"shorter than the header", std::vector<uint8_t>(10)}};
  for (const auto& c : cases) {
    q.SetImage(c.bytes);
    // Known contents show that a failed Expand leaves the caller's vector untouched.
    out = {1, 2, 3};
    EXPECT_FALSE(q.Expand(&out, &error)) << c.what;
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3})) << c.what;  // nothing half-done
  }
}

}  // namespace
}  // namespace codec
