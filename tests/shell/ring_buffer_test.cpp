/*
 * Checks TBuffer, a byte ring of fixed capacity, through its positions, counts and totals. Put and
 * Get move whole blocks or refuse and change nothing, Peek reads without removing, and Skip
 * removes without copying.
 */
#include "shell/ring_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace shell {
namespace {

std::vector<uint8_t> Seq(int n, int start = 0) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), static_cast<uint8_t>(start));
  return v;
}

TEST(TBufferTest, FillsToCapacityExactly) {
  TBuffer b(8);
  auto five = Seq(5);
  ASSERT_TRUE(b.Put(five.data(), 5));
  // Three bytes are free, so a block of four is refused whole, not cut to fit.
  EXPECT_FALSE(b.Put(five.data(), 4));  // more than Capacity - Count: nothing changes
  EXPECT_EQ(b.Count(), 5);
  ASSERT_TRUE(b.Put(five.data(), 3));  // exactly Capacity - Count
  EXPECT_EQ(b.Count(), 8);
  EXPECT_EQ(b.WritePos(), 0);  // wrapped, never rests at Capacity
  uint8_t one = 1;
  EXPECT_FALSE(b.Put(&one, 1));
  // 5 + 3: refused blocks are not counted.
  EXPECT_EQ(b.TotalIn(), 8);
}

TEST(TBufferTest, WrapsAroundTheEndAndKeepsOrder) {
  TBuffer b(10);
  auto a = Seq(7);
  uint8_t out[10];
  ASSERT_TRUE(b.Put(a.data(), 7));
  ASSERT_TRUE(b.Get(out, 6));  // ReadPos 6
  auto c = Seq(8, 100);        // 4 bytes to the end, 4 from index 0
  ASSERT_TRUE(b.Put(c.data(), 8));
  // Writing began at index 7, so it ends at (7 + 8) mod 10 = 5.
  EXPECT_EQ(b.WritePos(), 5);
  // One byte of the first block, value 6, is still held ahead of the eight new ones.
  ASSERT_TRUE(b.Peek(out, 9));
  EXPECT_EQ(out[0], 6);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[1 + i], 100 + i);
  ASSERT_TRUE(b.Skip(1));
  ASSERT_TRUE(b.Get(out, 8));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 100 + i);
  EXPECT_EQ(b.Count(), 0);
  // 6 + 1 + 8: skipped bytes count as taken out, peeked ones do not.
  EXPECT_EQ(b.TotalOut(), 15);
}

TEST(TBufferTest, ZeroLengthsAndRefusals) {
  TBuffer b(4);
  uint8_t x[4] = {1, 2, 3, 4};
  EXPECT_FALSE(b.Put(x, 0));
  EXPECT_FALSE(b.Get(x, 0));
  // Peeking at nothing succeeds, unlike Put, Get and Skip with length 0.
  EXPECT_TRUE(b.Peek(x, 0));
  ASSERT_TRUE(b.Put(x, 2));
  EXPECT_FALSE(b.Skip(3));  // more than held: removes nothing
  EXPECT_FALSE(b.Skip(0));
  EXPECT_FALSE(b.Skip(-1));
  EXPECT_EQ(b.Count(), 2);
  EXPECT_FALSE(b.Peek(x, 3));
  b.Clear();
  EXPECT_EQ(b.Count(), 0);
  EXPECT_EQ(b.TotalIn(), 2);  // statistics survive Clear

  TBuffer none(0);
  EXPECT_EQ(none.Capacity(), 0);
  EXPECT_FALSE(none.Put(x, 1));
}

}  // namespace
}  // namespace shell
