#include "net/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "net/check_value.h"
#include "net/sixbit.h"

namespace net {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A whole packet as the server would send it: header and payload (message length + message).
std::vector<uint8_t> Packet(const std::vector<uint8_t>& message, uint32_t seq = 0) {
  std::vector<uint8_t> p(10 + message.size());
  const size_t len = p.size();
  p[0] = len & 0xFF;
  p[1] = len >> 8;
  for (int i = 0; i < 4; ++i) p[2 + i] = (seq >> (8 * i)) & 0xFF;
  p[8] = message.size() & 0xFF;
  p[9] = message.size() >> 8;
  std::copy(message.begin(), message.end(), p.begin() + 10);
  return p;
}

std::string Frame(const std::vector<uint8_t>& packet) {
  std::vector<uint8_t> out(EncodedSize(packet.size()));
  EncodeSixBit(packet.data(), packet.size(), out.data());
  return "(" + std::string(out.begin(), out.end()) + ")";
}

std::vector<std::vector<uint8_t>> Drain(TPacketReceiver& r) {
  std::vector<std::vector<uint8_t>> out;
  uint8_t buf[kMaxPacket];
  uint32_t len;
  while (r.GetPacket(buf, &len)) out.emplace_back(buf, buf + len);
  return out;
}

// Every way through the coding this processor has, the plain one first.
std::vector<SixBitPath> Paths() {
  std::vector<SixBitPath> paths;
  for (SixBitPath p :
       {SixBitPath::kPlain, SixBitPath::kSsse3, SixBitPath::kAvx2, SixBitPath::kVbmi})
    if (p <= BestSixBitPath()) paths.push_back(p);
  return paths;
}

TEST(SixBitTest, AlphabetIsAShuffledPermutationOfSemicolonToZ) {
  const auto& a = Alphabet();
  std::set<int> seen(a.encode_char.begin(), a.encode_char.end());
  EXPECT_EQ(seen.size(), 64u);
  EXPECT_EQ(*seen.begin(), 59);
  EXPECT_EQ(*seen.rbegin(), 122);
  for (int v = 0; v < 64; ++v) EXPECT_EQ(a.decode_value[a.encode_char[v]], v);
  EXPECT_EQ(a.decode_value['('], 0xFF);
  EXPECT_EQ(a.decode_value[')'], 0xFF);
  // Servers build the same table from the documented generator: it must never change.
  const std::string documented =
      "rGUDqeJyou\\kB`cxC]HgEKWISvO>LQjfiR_sVdba^=[NZPzYTtFp@nXlw<mAh?M;";
  EXPECT_EQ(std::string(a.encode_char.begin(), a.encode_char.end()), documented);
}

TEST(SixBitTest, RoundTripsEveryLengthWithoutFill) {
  std::vector<uint8_t> in(120);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37 + 11);
  for (SixBitPath path : Paths()) {
    SCOPED_TRACE(static_cast<int>(path));
    for (size_t n = 0; n <= in.size(); ++n) {
      std::vector<uint8_t> text(EncodedSize(n) + 1, '#');
      ASSERT_EQ(EncodeSixBit(in.data(), n, text.data(), path), EncodedSize(n));
      EXPECT_EQ(text.back(), '#') << "wrote past the encoded size";
      for (size_t i = 0; i < EncodedSize(n); ++i) ASSERT_TRUE(text[i] >= 59 && text[i] <= 122);
      std::vector<uint8_t> back(EncodedSize(n) / 4 * 3 + 2);
      ASSERT_EQ(DecodeSixBit(text.data(), EncodedSize(n), back.data(), path),
                static_cast<long>(back.size() - 2));
      back.resize(back.size() - 2);
      EXPECT_TRUE(std::equal(in.begin(), in.begin() + n, back.begin())) << n;
      for (size_t i = n; i < back.size(); ++i) EXPECT_EQ(back[i], 0);  // the zero fill
    }
  }
  uint8_t out[8];
  const uint8_t bad_len[] = {'a', 'b', 'c'};
  EXPECT_EQ(DecodeSixBit(bad_len, 3, out), -1);
  const uint8_t bad_char[] = {'a', 'b', 'c', ':'};  // ':' is 58, below the alphabet
  EXPECT_EQ(DecodeSixBit(bad_char, 4, out), -1);
  const uint8_t bad_char2[] = {'a', '{', 'c', 'd'};
  EXPECT_EQ(DecodeSixBit(bad_char2, 4, out), -1);
}

TEST(SixBitTest, EncodesAsTheAlphabetSaysAtEveryLength) {
  // Long inputs are encoded twelve bytes a step where the processor allows: every length and
  // every byte value must come out as the alphabet, character by character, says.
  std::mt19937 rng(7);
  const auto& chars = Alphabet().encode_char;
  for (size_t n = 0; n <= 200; ++n) {
    std::vector<uint8_t> in(n);
    for (auto& b : in) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> padded = in;
    padded.resize(EncodedSize(n) / 4 * 3, 0);
    std::string expected;
    for (size_t i = 0; i < padded.size(); i += 3) {
      const uint32_t v = padded[i] << 16 | padded[i + 1] << 8 | padded[i + 2];
      for (int shift : {18, 12, 6, 0}) expected += static_cast<char>(chars[(v >> shift) & 63]);
    }
    for (SixBitPath path : Paths()) {
      std::vector<uint8_t> text(EncodedSize(n) + 1, '#');
      ASSERT_EQ(EncodeSixBit(in.data(), n, text.data(), path), EncodedSize(n));
      EXPECT_EQ(text.back(), '#') << "wrote past the encoded size";
      EXPECT_EQ(std::string(text.begin(), text.end() - 1), expected)
          << n << " path " << static_cast<int>(path);
    }
  }
}

TEST(SixBitTest, EveryPathFindsTheSameEndAndBytesOfARun) {
  // A frame's text runs up to its first stranger: each way must stop there, with the same
  // bytes for the whole groups before it, whatever the length and the stranger.
  std::mt19937 rng(11);
  const auto& chars = Alphabet().encode_char;
  for (int round = 0; round < 3000; ++round) {
    const size_t limit = rng() % 200;
    std::vector<uint8_t> text(limit + 32);
    for (auto& c : text) c = chars[rng() % 64];
    const size_t stop = rng() % (limit + 1);
    if (stop < limit) text[stop] = static_cast<uint8_t>(")(\0:{"[rng() % 5]);
    size_t plain_read = 0;
    std::vector<uint8_t> plain(3 * limit / 4 + 4);
    const size_t plain_n =
        DecodeSixBitRun(text.data(), limit, plain.data(), &plain_read, SixBitPath::kPlain);
    for (SixBitPath path : Paths()) {
      size_t read = 0;
      std::vector<uint8_t> out(3 * limit / 4 + 4);
      const size_t n = DecodeSixBitRun(text.data(), limit, out.data(), &read, path);
      ASSERT_EQ(read, plain_read) << "path " << static_cast<int>(path) << " limit " << limit;
      ASSERT_EQ(n, plain_n);
      ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(n), plain.begin()));
    }
  }
}

TEST(SixBitTest, ABadCharacterAnywhereInALongTextIsRefused) {
  // Long texts are decoded sixteen characters a step where the processor allows: every
  // position of each step, and the scalar tail after it, must still see a stranger.
  std::vector<uint8_t> in(90);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 53 + 7);
  std::vector<uint8_t> text(EncodedSize(in.size()));
  EncodeSixBit(in.data(), in.size(), text.data());
  std::vector<uint8_t> out(text.size() / 4 * 3 + 2);
  ASSERT_EQ(DecodeSixBit(text.data(), text.size(), out.data()), static_cast<long>(in.size()));
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
  for (size_t at = 0; at < text.size(); ++at)
    for (uint8_t stranger : {uint8_t{58}, uint8_t{123}, uint8_t{'('}, uint8_t{')'}, uint8_t{0},
                             uint8_t{0xC8}, uint8_t{0xFF}}) {
      std::vector<uint8_t> broken = text;
      broken[at] = stranger;
      for (SixBitPath path : Paths())
        ASSERT_EQ(DecodeSixBit(broken.data(), broken.size(), out.data(), path), -1)
            << at << " " << int{stranger} << " path " << static_cast<int>(path);
    }
}

TEST(CheckValueTest, IsCrc32AndStable) {
  const auto s = Bytes("123456789");
  EXPECT_EQ(CheckValue(s.data(), s.size()), 0xCBF43926u);
  const uint8_t eleven[11] = {11, 2, 0, 5, 0, 6, 0, 0, 0, 0, 0};
  // The first 11 bytes of a walk message, as a walk carries their check value (reckoned apart
  // with another CRC-32 implementation).
  EXPECT_EQ(CheckValue(eleven, 11), 0xD2EA0BECu);
  uint8_t b[3] = {0x12, 0xAB, 0x0F};
  SwapNibbles(b, 3);
  EXPECT_EQ(b[0], 0x21);
  EXPECT_EQ(b[1], 0xBA);
  EXPECT_EQ(b[2], 0xF0);
  SwapNibbles(b, 3);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[2], 0x0F);
}

TEST(SenderTest, PayloadLimitsAndFullBuffer) {
  TPacketSender s("Sender", 65535);
  std::vector<uint8_t> p(kMaxPayload, 'x');
  EXPECT_TRUE(s.PutPacket(0, 0, 0, p.data(), kMaxPayload));
  EXPECT_FALSE(s.PutPacket(0, 0, 0, p.data(), kMaxPayload + 1));
  EXPECT_FALSE(s.PutPacket(0, 0, 0, p.data(), -1));
  const int32_t held = s.SendBuffer().Count();
  EXPECT_EQ(held, static_cast<int32_t>(EncodedSize(kMaxPacket) + 2));
  // Fill up: a packet that does not fit is refused and leaves the buffer as it was.
  TPacketSender small("Sender", 100);
  EXPECT_TRUE(small.PutPacket(1, 0, 0, p.data(), 50));  // 58 bytes -> 80 chars + 2
  EXPECT_FALSE(small.PutPacket(2, 0, 0, p.data(), 10));
  EXPECT_EQ(small.SendBuffer().Count(), 82);
}

TEST(ReceiverTest, FramesAmongGarbageAndBrokenFrames) {
  TPacketReceiver r("Receiver", 65535);
  const auto good1 = Packet(Bytes("\x04hello"), 1);
  const auto good2 = Packet(Bytes("\x0bworld"), 2);
  // Oversized length field (4105): discarded.
  auto big = Packet(Bytes("\x01x"));
  big[0] = 0x09;
  big[1] = 0x10;
  // Length 0: discarded. Length longer than the frame holds: discarded.
  auto zero = Packet(Bytes("\x01x"));
  zero[0] = zero[1] = 0;
  auto longer = Packet(Bytes("\x01x"));
  longer[0] = 200;
  const std::string stream = "garbage;;zz" + Frame(good1) + "(abc" + Frame(good2) + "xx" +
                             Frame(big) + Frame(zero) + Frame(longer) + "()" + "(ab:d)" +
                             "(abcde)" + Frame(good1);
  ASSERT_TRUE(r.PutData(reinterpret_cast<const uint8_t*>(stream.data()),
                        static_cast<int32_t>(stream.size())));
  for (int i = 0; i < 5; ++i) r.Process(0);  // a broken frame ends a call; the next goes on
  const auto got = Drain(r);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], good1);
  EXPECT_EQ(got[1], good2);
  EXPECT_EQ(got[2], good1);
  EXPECT_EQ(r.ReceiveBuffer().Count(), 0);
}

TEST(ReceiverTest, TheQuickScanCutsExactlyAsTheCarefulOne) {
  // Random streams of frames of every size (up to the longest), garbage with brackets and
  // alphabet characters, frames cut short, texts of a wrong length, too-long texts and
  // strangers inside frames, fed in random pieces: the receiver that decodes clean frames at
  // once must queue the same packets and throw away the same frames as the careful scan.
  std::mt19937 rng(2026);
  const std::string alphabet_chars(Alphabet().encode_char.begin(), Alphabet().encode_char.end());
  size_t packets = 0;
  int32_t discarded = 0;
  for (int round = 0; round < 60; ++round) {
    std::string stream;
    while (stream.size() < 60000) {
      const int what = static_cast<int>(rng() % 10);
      if (what < 5) {
        std::vector<uint8_t> message(1 + rng() % (rng() % 4 == 0 ? 4000 : 80));
        for (auto& b : message) b = static_cast<uint8_t>(rng());
        message[0] = static_cast<uint8_t>(1 + rng() % 250);
        std::string f = Frame(Packet(message, static_cast<uint32_t>(round)));
        if (what == 1) f.resize(1 + rng() % (f.size() - 1));  // cut short
        if (what == 2)
          f.insert(1 + rng() % (f.size() - 1), 1 + rng() % 3, alphabet_chars[rng() % 64]);
        if (what == 3) f[1 + rng() % (f.size() - 2)] = "(:{\x01\xC8"[rng() % 5];  // a stranger
        stream += f;
      } else if (what < 8) {
        for (int i = static_cast<int>(rng() % 12); i > 0; --i)
          stream += rng() % 3 == 0 ? "()x"[rng() % 3] : alphabet_chars[rng() % 64];
      } else if (what == 8) {
        stream +=
            "(" + std::string(kMaxFrameText + rng() % 10 - 5, alphabet_chars[rng() % 64]) + ")";
      } else {
        stream += "(" + std::string(rng() % 20, alphabet_chars[rng() % 64]) + ")";
      }
    }
    std::vector<size_t> pieces;
    for (size_t at = 0; at < stream.size();) {
      pieces.push_back(std::min<size_t>(1 + rng() % 9000, stream.size() - at));
      at += pieces.back();
    }
    auto run = [&](bool fast, int32_t* discarded) {
      TPacketReceiver r("Receiver", 1 << 20);
      r.SetFastScan(fast);
      std::vector<std::vector<uint8_t>> got;
      size_t at = 0;
      for (size_t piece : pieces) {
        EXPECT_TRUE(r.PutData(reinterpret_cast<const uint8_t*>(stream.data() + at),
                              static_cast<int32_t>(piece)));
        at += piece;
        for (int i = 0; i < 4; ++i) r.Process(0);
        for (auto& p : Drain(r)) got.push_back(std::move(p));
      }
      *discarded = r.DiscardedFrames();
      return got;
    };
    int32_t quick_discarded = 0, careful_discarded = 0;
    const auto quick = run(true, &quick_discarded);
    const auto careful = run(false, &careful_discarded);
    packets += careful.size();
    discarded += careful_discarded;
    ASSERT_EQ(quick, careful) << "round " << round;
    ASSERT_EQ(quick_discarded, careful_discarded) << "round " << round;
  }
  EXPECT_GT(packets, 500u);  // the streams held many good frames and many bad ones
  EXPECT_GT(discarded, 500);
}

TEST(ReceiverTest, FrameSplitAcrossReadsIsDeliveredOnceAfterTheSecond) {
  TPacketReceiver r("Receiver", 65535);
  const std::string f = Frame(Packet(Bytes("\x0csplit")));
  const size_t cut = f.size() / 2;
  r.PutData(reinterpret_cast<const uint8_t*>(f.data()), static_cast<int32_t>(cut));
  r.Process(0);
  EXPECT_EQ(r.PacketCount(), 0u);
  r.PutData(reinterpret_cast<const uint8_t*>(f.data() + cut), static_cast<int32_t>(f.size() - cut));
  r.Process(0);
  EXPECT_EQ(r.PacketCount(), 1u);
  r.Process(0);
  EXPECT_EQ(r.PacketCount(), 1u);
}

TEST(ReceiverTest, AnEndlessFrameDoesNotStopTheConnection) {
  // A '(' followed by more characters than any packet can have, and no ')': it is dropped once
  // it is longer than the longest frame, and good frames after it still arrive.
  TPacketReceiver r("Receiver", 65535);
  std::string s = "(" + std::string(9000, 'a');
  const std::string good = Frame(Packet(Bytes("\x04ok")));
  for (int i = 0; i < 10; ++i) {
    r.PutData(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
    r.Process(0);
  }
  r.PutData(reinterpret_cast<const uint8_t*>(good.data()), static_cast<int32_t>(good.size()));
  for (int i = 0; i < 20 && r.PacketCount() == 0; ++i) r.Process(0);
  EXPECT_EQ(r.PacketCount(), 1u);
  EXPECT_GT(r.DiscardedFrames(), 0);
}

TEST(ReceiverTest, FullReceiveBufferDropsBytesAndFramesRecover) {
  TPacketReceiver r("Receiver", 64);
  const std::string f =
      Frame(Packet(Bytes("\x04"
                         "abc")));     // 28 chars
  const std::string lots = f + f + f;  // 84 > 64
  EXPECT_FALSE(r.PutData(reinterpret_cast<const uint8_t*>(lots.data()), 84));
  EXPECT_TRUE(
      r.PutData(reinterpret_cast<const uint8_t*>(f.data()), static_cast<int32_t>(f.size())));
  r.Process(0);
  EXPECT_EQ(r.PacketCount(), 1u);
  EXPECT_FALSE(r.PutData(nullptr, 0));
}

}  // namespace
}  // namespace net

#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace net {
namespace {

TEST(TransportLogTest, OverflowLinesGoToTheLogFolderOnlyWhenItExists) {
  namespace fs = std::filesystem;
  const test::TempDir dir;
  const fs::path& root = dir.path();
  platform::Files files(root.string());
  std::vector<uint8_t> p(100, 'x');

  TPacketSender s("Sender", 64, &files);
  EXPECT_FALSE(s.PutPacket(0, 0, 0, p.data(), 100));  // the frame does not fit
  EXPECT_FALSE(fs::exists(root / "Log"));             // the folder is not created

  fs::create_directories(root / "Log");
  EXPECT_FALSE(s.PutPacket(0, 0, 0, p.data(), 100));
  TPacketReceiver r("Receiver", 16, &files);
  EXPECT_FALSE(r.PutData(p.data(), 20));
  std::ifstream sl(root / "Log" / "SenderSender.Log", std::ios::binary);
  std::string line;
  ASSERT_TRUE(std::getline(sl, line));
  EXPECT_NE(line.find("]SenderSendBuffer.Put failed BufferSize=0, InputSize=146"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.back(), '\r');
  std::ifstream rl(root / "Log" / "ReceiverReceiver.Log", std::ios::binary);
  ASSERT_TRUE(std::getline(rl, line));
  EXPECT_NE(line.find("]ReceiverReceiveBuffer.Put failed BufferSize=0, InputSize=20"),
            std::string::npos)
      << line;
  // Windows deletes no file that is open.
  sl.close();
  rl.close();
  fs::remove_all(root);
}

}  // namespace
}  // namespace net
