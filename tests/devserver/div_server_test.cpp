/*
 * Connects raw clients to a server on loopback and checks the "address,port" text it sends back
 * before closing. A client that says nothing, or more than the greeting limit, is closed without
 * an answer.
 */
#include "devserver/div_server.h"

#include <gtest/gtest.h>

#include "helpers.h"
#include "platform/clock.h"

namespace devserver {
namespace {

using namespace test;

struct DivServerTest : ::testing::Test {
  platform::SteadyClock clock;
  // The loop holds on to the clock and the server to the loop and log, so the declaration order
  // matters.
  platform::EventLoop loop{clock};
  LogLines logs;
  DivServer server{loop, logs.log, "10.1.2.3", 4000, {300, 256}};
  void SetUp() override {
    std::string error;
    // Port 0 lets the system pick a free port, which clients learn from Port(); 4000 is only what
    // they are told.
    ASSERT_TRUE(server.Start("127.0.0.1", 0, &error)) << error;
  }
};

TEST_F(DivServerTest, AnswersAddressAndPortAndCloses) {
  RawClient c(loop);
  c.Connect(server.Port(), Bytes("Morvane"));
  ASSERT_TRUE(loop.RunUntil([&] { return c.closed; }));
  EXPECT_EQ(c.received, "10.1.2.3,4000");

  server.SetPatchServer("127.0.0.1", 3050);
  RawClient again(loop);
  again.Connect(server.Port(), Bytes("Morvane"));
  ASSERT_TRUE(loop.RunUntil([&] { return again.closed; }));
  EXPECT_EQ(again.received, "127.0.0.1,3050");
  ASSERT_TRUE(loop.RunUntil([&] { return server.ClientCount() == 0; }));
  EXPECT_TRUE(logs.Has("answered; said \"Morvane\", told \"127.0.0.1,3050\"")) << logs.All();
}

TEST_F(DivServerTest, FloodsAndSilentPeersAreClosed) {
  RawClient flood(loop), silent(loop);
  flood.Connect(server.Port(), std::vector<uint8_t>(5000, 'M'));
  silent.Connect(server.Port(), {});
  ASSERT_TRUE(loop.RunUntil([&] { return flood.closed && silent.closed; }, 5000));
  EXPECT_TRUE(silent.received.empty());
  EXPECT_TRUE(logs.Has("silent for 0 s, closed; said nothing")) << logs.All();
  EXPECT_TRUE(flood.received.empty());
  EXPECT_TRUE(logs.Has("dropped: more than 256 bytes of greeting")) << logs.All();
}

}  // namespace
}  // namespace devserver
