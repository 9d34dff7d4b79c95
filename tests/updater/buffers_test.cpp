/*
 * Exercises the byte ring, the frame queue and the WinSock error texts on their own, with no
 * socket, session or event loop. The ring tests fill and drain a TBufferClass through Put, Peek
 * and Get, first at its size limits and then across the end of its storage. The queue test covers
 * which frame sizes are taken, the order they come out in and what Clear drops. The last test
 * looks up codes in a table that mixes known numbers with unlisted neighbours.
 */
#include "updater/buffers.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "updater/winsock_text.h"

namespace updater {
namespace {

// The cast makes the values repeat after 256 bytes; another start value gives a pattern that can
// be told apart from bytes stored earlier.
std::vector<uint8_t> Seq(int n, int start = 0) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(start + i);
  return v;
}

TEST(BufferClassTest, HoldsAtMost8191AndDiscardsAChunkThatDoesNotFit) {
  TBufferClass ring;
  const auto big = Seq(8191);
  EXPECT_FALSE(ring.Put(8192, Seq(8192).data()));
  EXPECT_EQ(ring.Count(), 0);
  ASSERT_TRUE(ring.Put(8191, big.data()));
  EXPECT_EQ(ring.Count(), 8191);
  EXPECT_FALSE(ring.Put(1, big.data())) << "full at 8,191: equal positions would mean empty";
  EXPECT_FALSE(ring.Put(0, big.data()));
  EXPECT_FALSE(ring.Put(-1, big.data()));

  std::vector<uint8_t> out(8191);
  EXPECT_EQ(ring.Get(8192, out.data()), 0);
  EXPECT_EQ(ring.Get(0, out.data()), 0);
  EXPECT_EQ(ring.Count(), 8191);
  ASSERT_EQ(ring.Get(8191, out.data()), 8191);
  EXPECT_EQ(out, big);
  EXPECT_EQ(ring.Count(), 0);
}

TEST(BufferClassTest, WrapsAroundTheEndInTwoPieces) {
  TBufferClass ring;
  std::vector<uint8_t> out(8192);
  // Move the positions near the end, then store across it.
  ASSERT_TRUE(ring.Put(8000, Seq(8000).data()));
  ASSERT_EQ(ring.Get(8000, out.data()), 8000);
  const auto chunk = Seq(500, 7);
  // From position 8000 only 192 bytes remain before the end at 8192, so the other 308 continue at
  // the front.
  ASSERT_TRUE(ring.Put(500, chunk.data()));
  EXPECT_EQ(ring.Count(), 500);
  // A chunk larger than the room left is discarded whole, the held bytes stay.
  EXPECT_FALSE(ring.Put(7692, Seq(7692).data()));
  // 8,191 less the 500 held leaves room for 7,691, one byte fewer than was offered.
  EXPECT_EQ(ring.Count(), 500);
  std::vector<uint8_t> peek(4);
  ASSERT_TRUE(ring.Peek(4, peek.data()));
  EXPECT_EQ(peek, Seq(4, 7));
  EXPECT_FALSE(ring.Peek(501, out.data()));
  // Peek consumed nothing, so all 500 bytes are still there to take.
  ASSERT_EQ(ring.Get(500, out.data()), 500);
  out.resize(500);
  EXPECT_EQ(out, chunk);
}

TEST(ComDataListTest, FramesOfOneTo4096BytesInOrder) {
  TComDataList q;
  const auto frame = Seq(4097);
  // 1000 means refused; a stored frame returns the number now queued, 1 and then 2 below.
  EXPECT_EQ(q.Add(0, frame.data()), 1000);
  EXPECT_EQ(q.Add(4097, frame.data()), 1000);
  EXPECT_EQ(q.Add(-3, frame.data()), 1000);
  EXPECT_EQ(q.Add(4096, frame.data()), 1);
  EXPECT_EQ(q.Add(1, frame.data() + 9), 2);
  std::vector<uint8_t> out;
  ASSERT_TRUE(q.TakeFirst(&out));
  EXPECT_EQ(out.size(), 4096u);
  ASSERT_TRUE(q.TakeFirst(&out));
  EXPECT_EQ(out, std::vector<uint8_t>{9});
  EXPECT_FALSE(q.TakeFirst(&out));

  q.SetPendingBatch(Seq(3));
  q.Add(2, frame.data());
  // Clear must drop the pending batch as well as the queued frame.
  q.Clear();
  EXPECT_TRUE(q.PendingBatch().empty());
  EXPECT_EQ(q.FrameCount(), 0);
}

TEST(WinSockErrorTextTest, KnownAndUnknownCodes) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {10004, "Interrupted system call"},
      {10049, "Can't assign requested address"},
      {10053, "Software caused connection abort"},
      {10061, "Connection refused"},
      {10071, "Too many levels of remote in path"},
      {10091, "Network sub-system is unusable"},
      {11004, "No Data"},
      {0, "Not a WinSock error"},
      {10072, "Not a WinSock error"},
      {10090, "Not a WinSock error"},
      {11005, "Not a WinSock error"},
      {-10061, "Not a WinSock error"},
  };
  for (const auto& c : cases) EXPECT_EQ(WinSockErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace updater
