// The patcher against small distribution and patch servers on loopback: choosing the patch
// server, the texts sent on connect, frames split and joined by the network, bursts, refused
// frames and send batches.
#include <gtest/gtest.h>

#include "session_fixture.h"

namespace updater {
namespace {

using testing::TextFrame;
using testing::WriteFile;

// Adds a small distribution server to the session fixture: it records what the updater sends and,
// if div_answer is set, replies once the greeting is complete. The servers and the updater share
// one event loop, so neither side makes progress unless the test runs that loop. Network events
// happen in real time, while timers follow the simulated clock that Advance moves.
struct PatchWireTest : testing::SessionTest {
  platform::ListenSocket div_server{loop};
  // Owns the accepted sockets; without it they would be destroyed when OnAccept returns.
  std::vector<std::unique_ptr<platform::ClientSocket>> div_peers;
  std::string div_got;
  std::string div_answer;  // sent when "Morvane" has arrived; empty: stay silent
  int div_disconnects = 0;

  void ListenDiv() {
    // Port 0 lets the system choose a free port, so a test must call this before it writes
    // div_server.Port() into the settings.
    ASSERT_TRUE(div_server.Listen("127.0.0.1", 0)) << div_server.LastError();
    div_server.OnAccept = [this](std::unique_ptr<platform::ClientSocket> s) {
      // The handlers need a plain pointer because s is moved into div_peers below. The socket
      // object itself stays in place when the vector grows.
      platform::ClientSocket* raw = s.get();
      raw->OnRead = [this, raw] {
        // Text is collected because the greeting may arrive in several pieces.
        div_got += raw->ReceiveText();
        if (div_got == "Morvane" && !div_answer.empty()) raw->SendText(div_answer);
      };
      raw->OnDisconnect = [this] { ++div_disconnects; };
      div_peers.push_back(std::move(s));
    };
  }

  // Starts with the distribution server unreachable, so the patch connection opens at once,
  // and waits for the three texts of the connection.
  void StartConnected() {
    // The order matters: the port is known only after listening, and the settings must be on disk
    // before Start().
    ListenPatch();
    WriteIni(ClosedPort(), patch_server.Port());
    MakeSession();
    session->Start();
    ASSERT_TRUE(RunUntil([&] { return session->StatusText() == "Connected"; }));
    // The first 10 ms tick sends the queued texts. After this, patch_texts holds three entries,
    // and a test's own texts begin at index 3.
    loop.Advance(10);
    ASSERT_TRUE(RunUntil([&] { return patch_texts.size() == 3; }));
  }

  int64_t Shown() const { return session->StatusLinesShown(); }
  void Idle(int ms = 60) {
    // The condition is never true, so the loop runs for the full time; this gives an unwanted
    // connection or message the chance to show up.
    loop.RunUntil([] { return false; }, ms);
  }
};

TEST_F(PatchWireTest, DistributionAnswerChoosesThePatchServer) {
  ListenPatch();
  ListenDiv();
  div_answer = "127.0.0.1," + std::to_string(patch_server.Port()) + ",more,text";
  // The configured patch port is closed, so only the port from the answer can lead to "Connected".
  WriteIni(div_server.Port(), ClosedPort());
  WriteFile(inst / "patch.dat", std::string("\x0C\0\0\0", 4));
  MakeSession();
  session->Start();
  ASSERT_TRUE(RunUntil([&] { return session->StatusText() == "Connected"; }));
  EXPECT_EQ(div_got, "Morvane") << "plain text, no length, no terminator";
  EXPECT_EQ(session->PatchSocket().Port(), patch_server.Port());
  ASSERT_TRUE(RunUntil([&] { return div_disconnects == 1; })) << "the updater closes it";
  EXPECT_TRUE(patch_texts.empty()) << "nothing is sent before the first tick";
  loop.Advance(10);
  ASSERT_TRUE(RunUntil([&] { return patch_texts.size() == 3; }));
  EXPECT_EQ(patch_texts,
            (std::vector<std::string>{"Version 3", "ClientString Morvane", "Patch 12"}));
  EXPECT_EQ(clock.NowMs(), 10);
}

TEST_F(PatchWireTest, PortThatIsNotANumberKeepsTheConfiguredOne) {
  ListenPatch();
  ListenDiv();
  div_answer = "127.0.0.1,abc";
  WriteIni(div_server.Port(), patch_server.Port());
  MakeSession();
  session->Start();
  ASSERT_TRUE(RunUntil([&] { return session->StatusText() == "Connected"; }));
  // The address and port are judged separately from the text "abc": the connection succeeds only
  // because the port from the settings remains.
  EXPECT_EQ(session->PatchSocket().Port(), patch_server.Port());
}

TEST_F(PatchWireTest, UnreachableDistributionServerFallsBackAtOnce) {
  ListenPatch();
  WriteIni(ClosedPort(), patch_server.Port());
  MakeSession();
  session->Start();
  // The two sides notice the connection at different moments, so both are awaited before the peers
  // are counted.
  ASSERT_TRUE(
      RunUntil([&] { return patch_peers.size() == 1 && session->StatusText() == "Connected"; }));
  EXPECT_EQ(clock.NowMs(), 0) << "no wait for the 3-second timer";
  const int64_t shown = Shown();
  // The 3-second timer still fires, but the open connection is kept.
  loop.Advance(3000);
  Idle();
  EXPECT_EQ(patch_peers.size(), 1u);
  EXPECT_EQ(Shown(), shown) << "the distribution server's failure is silent";
}

TEST_F(PatchWireTest, SilentDistributionServerFallsBackAfterThreeSeconds) {
  ListenPatch();
  ListenDiv();  // accepts, never answers
  WriteIni(div_server.Port(), patch_server.Port());
  MakeSession();
  session->Start();
  ASSERT_TRUE(RunUntil([&] { return div_got == "Morvane"; }));
  // Stops one 10 ms step before the limit, and the idle run lets a connection made too early reach
  // the server.
  loop.Advance(2990);
  Idle(100);
  EXPECT_TRUE(patch_peers.empty());
  loop.Advance(10);
  ASSERT_TRUE(
      RunUntil([&] { return patch_peers.size() == 1 && session->StatusText() == "Connected"; }));

  // An answer that comes now cannot move the open connection; the updater closes the
  // distribution connection.
  div_peers[0]->SendText("127.0.0.2,4000");
  // The disconnect shows that the late answer has been dealt with, so the address checks after it
  // are not made too soon.
  ASSERT_TRUE(RunUntil([&] { return div_disconnects == 1; }));
  EXPECT_EQ(session->PatchSocket().Address(), "127.0.0.1");
  EXPECT_EQ(session->PatchSocket().Port(), patch_server.Port());
}

TEST_F(PatchWireTest, AnswerWithPort4000) {
  ListenDiv();
  // Nothing listens on 127.0.0.1:4000 here (or the test learns nothing from the error text);
  // what counts is where the updater tried to connect.
  div_answer = "127.0.0.1,4000,extra";
  // With a closed port in the settings, 4000 can only have come from the answer.
  WriteIni(div_server.Port(), ClosedPort());
  MakeSession();
  session->Start();
  ASSERT_TRUE(RunUntil([&] { return div_disconnects == 1; }));
  EXPECT_EQ(session->PatchSocket().Address(), "127.0.0.1");
  EXPECT_EQ(session->PatchSocket().Port(), 4000);
}

TEST_F(PatchWireTest, BothServersUnreachableShowTheError) {
  WriteIni(ClosedPort(), ClosedPort());
  MakeSession();
  session->Start();
  ASSERT_TRUE(RunUntil([&] { return session->StatusLines()[2] == "Connection refused"; }));
  EXPECT_EQ(session->StatusText(), "Connecting...");
  EXPECT_EQ(session->StatusLines()[3], "") << "the distribution server's error is not shown";
}

TEST_F(PatchWireTest, SplitFrameIsHandledOnceAndTwoFramesOnTwoTicks) {
  StartConnected();
  const auto frame = TextFrame("hello");
  const int64_t base = Shown();
  // The frame has 12 bytes, a 7-byte head and "hello". The first cut falls inside the 4-byte
  // length and the second just before the end of the head, so each incomplete stage is met by
  // three ticks.
  SendToUpdater({frame.begin(), frame.begin() + 3});
  ASSERT_TRUE(RunUntil([&] { return session->RecvRing().Count() == 3; }));
  loop.Advance(30);
  SendToUpdater({frame.begin() + 3, frame.begin() + 6});
  ASSERT_TRUE(RunUntil([&] { return session->RecvRing().Count() == 6; }));
  loop.Advance(30);
  EXPECT_EQ(Shown(), base) << "nothing before the last byte";
  SendToUpdater({frame.begin() + 6, frame.end()});
  ASSERT_TRUE(
      RunUntil([&] { return session->RecvRing().Count() == static_cast<int>(frame.size()); }));
  loop.Advance(10);
  EXPECT_EQ(Shown(), base + 1);
  EXPECT_EQ(session->StatusLines()[2], "hello");
  loop.Advance(50);
  EXPECT_EQ(Shown(), base + 1) << "handled once";

  auto two = TextFrame("one");
  const auto second = TextFrame("two");
  two.insert(two.end(), second.begin(), second.end());
  SendToUpdater(two);
  // Both frames must be in the ring before the tick; otherwise the single new line could merely
  // mean that "two" had not arrived.
  ASSERT_TRUE(
      RunUntil([&] { return session->RecvRing().Count() == static_cast<int>(two.size()); }));
  loop.Advance(10);
  EXPECT_EQ(Shown(), base + 2);
  EXPECT_EQ(session->StatusLines()[3], "one");
  loop.Advance(10);
  EXPECT_EQ(Shown(), base + 3);
  EXPECT_EQ(session->StatusLines()[4], "two");

  // A frame of length 0 is taken and dropped; the next one is read normally.
  std::vector<uint8_t> empty_then_text = {0, 0, 0, 0};
  const auto after = TextFrame("after");
  empty_then_text.insert(empty_then_text.end(), after.begin(), after.end());
  SendToUpdater(empty_then_text);
  ASSERT_TRUE(RunUntil(
      [&] { return session->RecvRing().Count() == static_cast<int>(empty_then_text.size()); }));
  // Two ticks: the empty frame uses up the first one and the text is handled on the second.
  loop.Advance(20);
  EXPECT_EQ(session->StatusLines()[4], "after");

  // The server hangs up.
  patch_peers[0]->Close();
  ASSERT_TRUE(RunUntil([&] { return session->StatusText() == "DisConnected"; }));
}

TEST_F(PatchWireTest, BurstLargerThanTheRingLosesNothing) {
  StartConnected();
  const int64_t base = Shown();
  std::vector<uint8_t> burst;
  constexpr int kCount = 700;  // 700 frames of 15 bytes: more than the ring holds
  for (int i = 0; i < kCount; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "line %03d", i);
    const auto f = TextFrame(text);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  ASSERT_GT(burst.size(), 8191u);
  SendToUpdater(burst);
  ASSERT_TRUE(RunUntil([&] { return session->RecvRing().Count() > 0; }));
  // Each tick handles one frame. The limit of 2,100 rounds ends the loop if a frame is lost, where
  // waiting for the count alone would hang.
  for (int i = 0; i < 3 * kCount && Shown() < base + kCount; ++i) {
    loop.Advance(10);
    // Once the ring is empty, the loop must run so that the bytes still waiting in the socket can
    // move into it.
    if (session->RecvRing().Count() == 0) Idle(5);
  }
  EXPECT_EQ(Shown(), base + kCount);
  // 700 texts have scrolled through five lines, so the last five, 695 to 699, remain in order.
  EXPECT_EQ(session->StatusLines()[0], "line 695");
  EXPECT_EQ(session->StatusLines()[4], "line 699");
}

TEST_F(PatchWireTest, OversizedFrameIsRefusedAndTheConnectionClosed) {
  StartConnected();
  // 88 13 read low byte first is 0x1388 = 5000, above the limit of 4,096. Only 7 bytes are sent,
  // so the refusal must come from the length alone, without waiting for the rest.
  SendToUpdater({0x88, 0x13, 0, 0, 1, 0, 0});  // L = 5000
  ASSERT_TRUE(RunUntil([&] { return session->RecvRing().Count() == 7; }));
  loop.Advance(10);
  EXPECT_EQ(session->StatusLines()[2], "Refused a frame of 5000 bytes");
  EXPECT_EQ(session->RecvRing().Count(), 0);
  ASSERT_TRUE(RunUntil([&] { return session->StatusText() == "DisConnected"; }));
}

TEST_F(PatchWireTest, QueuedFramesGoOutInBatchesOf10240Bytes) {
  StartConnected();
  for (int i = 0; i < 5; ++i) session->SendText(std::string(4089, static_cast<char>('a' + i)));
  // 4,096-byte frames: two make a batch, a third would pass 10,240.
  loop.Advance(10);
  // The three texts of the connection plus the first batch of two. The clock then stands still
  // while the loop runs, so a third text would mean that a batch went out without a tick.
  ASSERT_TRUE(RunUntil([&] { return patch_texts.size() == 5; }));
  Idle(100);
  EXPECT_EQ(patch_texts.size(), 5u);
  loop.Advance(10);
  ASSERT_TRUE(RunUntil([&] { return patch_texts.size() == 7; }));
  loop.Advance(10);
  ASSERT_TRUE(RunUntil([&] { return patch_texts.size() == 8; }));
  // The fifth frame goes out alone in the third batch, after the other four.
  EXPECT_EQ(patch_texts[7], std::string(4089, 'e'));
}

}  // namespace
}  // namespace updater
