#include "net/buffers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace net {
namespace {

std::vector<uint8_t> Seq(int n, int start = 0) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), static_cast<uint8_t>(start));
  return v;
}

TEST(TPacketBufferTest, RefusesThe8193rdPacketEvenWithRoom) {
  TPacketBuffer p(1 << 20);
  uint8_t b = 7;
  for (uint32_t i = 0; i < TPacketBuffer::kSlots; ++i) ASSERT_TRUE(p.PutPacket(&b, 1)) << i;
  EXPECT_FALSE(p.PutPacket(&b, 1));
  EXPECT_EQ(p.PacketCount(), 8192u);
}

TEST(TPacketBufferTest, PacketsComeOutInOrderWithTheirLengthsAfterWraps) {
  TPacketBuffer p(100);  // small store: wraps often
  uint8_t out[64];
  int next_in = 0, next_out = 0;
  // Ring of lengths wraps too: push and pop 20,000 packets, a few at a time.
  for (int round = 0; round < 5000; ++round) {
    for (int k = 0; k < 4; ++k) {
      const int len = 1 + (next_in % 23);
      auto data = Seq(len, next_in);
      if (!p.PutPacket(data.data(), len)) break;
      ++next_in;
    }
    while (p.PacketCount() > 1) {
      uint32_t len = 0;
      ASSERT_TRUE(p.GetPacket(out, sizeof out, &len));
      ASSERT_EQ(len, 1u + (next_out % 23));
      for (uint32_t i = 0; i < len; ++i) ASSERT_EQ(out[i], static_cast<uint8_t>(next_out + i));
      ++next_out;
    }
  }
  EXPECT_GT(next_out, 8192 * 2);
  uint8_t small[2];
  // A packet longer than the caller's room stays queued.
  uint8_t big[10] = {};
  p.Clear();
  ASSERT_TRUE(p.PutPacket(big, 10));
  EXPECT_FALSE(p.GetPacket(small, 2));
  EXPECT_EQ(p.PacketCount(), 1u);
  p.Clear();
  EXPECT_FALSE(p.GetPacket(out, sizeof out));
}

// Packets are decoded into the queue and handed out where they lie: each lies in one piece
// even as the block wraps, stays put while others are added, and is a packet only once
// committed.
TEST(TPacketBufferTest, PacketsLieInOnePieceAndStayPutUntilPopped) {
  TPacketBuffer p(64);
  uint8_t* room = p.Reserve(40);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(p.PacketCount(), 0u) << "reserved is not put";
  auto a = Seq(30, 1);
  std::copy(a.begin(), a.end(), room);
  p.Commit(30);
  const auto front = p.Front();
  ASSERT_EQ(front.size(), 30u);
  ASSERT_TRUE(p.PutPacket(Seq(20, 100).data(), 20));  // fits behind it: 50 of 64
  EXPECT_EQ(p.Reserve(20), nullptr) << "no room in one piece: 14 at the end, none at the start";
  EXPECT_EQ(std::vector<uint8_t>(front.begin(), front.end()), a) << "not moved nor overwritten";
  p.Pop();
  // The next one wraps to the start, in one piece, before the 20 still held at 30.
  ASSERT_TRUE(p.PutPacket(Seq(25, 200).data(), 25));
  EXPECT_EQ(p.Reserve(10), nullptr) << "the wrapped tail never reaches the head";
  EXPECT_EQ(std::vector<uint8_t>(p.Front().begin(), p.Front().end()), Seq(20, 100));
  p.Pop();
  EXPECT_EQ(std::vector<uint8_t>(p.Front().begin(), p.Front().end()), Seq(25, 200));
  // A popped packet's bytes stay where they were until something is put.
  const auto last = p.Front();
  p.Pop();
  EXPECT_EQ(std::vector<uint8_t>(last.begin(), last.end()), Seq(25, 200));
  EXPECT_TRUE(p.Front().empty());
  p.Clear();
  EXPECT_NE(p.Reserve(64), nullptr) << "empty again: the whole block";
  EXPECT_EQ(p.Reserve(65), nullptr);
}

}  // namespace
}  // namespace net
