/*
 * Drives a TConnection from outside and checks what it frames, what it refuses and how it hands
 * received messages on. Most tests never connect: they let frames pile up in the send buffer and
 * unpack them with Framed, while a hand-moved clock decides when a message code may be sent again.
 * The loopback test uses a real socket and real time with a small server, and the pump test feeds
 * frames straight into the receiver.
 */
#include "net/connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/check_value.h"
#include "net/client_messages.h"
#include "net/server_messages.h"
#include "net/sixbit.h"
#include "platform/clock.h"
#include "platform/socket.h"

namespace net {
namespace {

// Reads back what the connection framed into its send buffer: the messages, in order.
std::vector<std::vector<uint8_t>> Framed(TConnection& c, std::vector<uint32_t>* seqs = nullptr) {
  // Peek leaves the bytes in the send buffer, so a second call without a Clear between would
  // return the same messages again.
  const TBuffer& b = c.Sender().SendBuffer();
  std::vector<uint8_t> bytes(b.Count());
  b.Peek(bytes.data(), b.Count());
  TPacketReceiver r("R", 1 << 20);
  r.PutData(bytes.data(), static_cast<int32_t>(bytes.size()));
  r.Process(0);
  std::vector<std::vector<uint8_t>> out;
  uint8_t p[kMaxPacket];
  uint32_t len;
  while (r.GetPacket(p, &len)) {
    // An unpacked packet has a ten-byte header: the sequence number at 2..5 and the message length
    // at 8..9, both low byte first. The message starts at 10.
    if (seqs) seqs->push_back(p[2] | (p[3] << 8) | (p[4] << 16) | (p[5] << 24));
    const size_t n = p[8] | (p[9] << 8);
    EXPECT_EQ(len, n + 10);
    out.emplace_back(p + 10, p + 10 + n);
  }
  return out;
}

// The order of the members matters: the loop keeps to the clock and the connection to the loop, so
// each is built after what it needs and destroyed before it.
struct ConnectionTest : ::testing::Test {
  platform::ManualClock clock{10000};  // well past the first 250 ms of the tick counter
  platform::EventLoop loop{clock};
  TConnection conn{loop};
};

// The refused try at 240 ms must not restart the wait, or the send at 250 ms would fail too.
TEST_F(ConnectionTest, OneMessageOfACodePer250Ms) {
  CSay say;
  say.text = "hi";
  EXPECT_TRUE(conn.Send(say));
  EXPECT_FALSE(conn.Send(say));  // same code at once: not sent
  loop.Advance(240);
  EXPECT_FALSE(conn.Send(say));
  CQuit other;
  EXPECT_TRUE(conn.Send(other));  // another code is free
  loop.Advance(10);
  EXPECT_TRUE(conn.Send(say));  // 250 ms later
  EXPECT_EQ(Framed(conn).size(), 3u);
}

TEST_F(ConnectionTest, MessageSizeLimits) {
  std::vector<uint8_t> m(TConnection::kMaxMessage, 'x');
  m[0] = 12;
  EXPECT_TRUE(conn.SendData(m));
  // Waits out the 250 ms limit for code 12, so that the refusal below can come from the size
  // alone.
  loop.Advance(300);
  m.push_back('x');  // 4095 bytes: refused
  EXPECT_FALSE(conn.SendData(m));
  EXPECT_FALSE(conn.SendData(nullptr, 0));
}

TEST_F(ConnectionTest, SequenceRunsToNineThousandNineHundredNinetyNineThenZero) {
  std::vector<uint32_t> seqs;
  for (int i = 0; i < 10002; ++i) {
    // Codes run from 100 to 199 and the clock moves 250 ms after each hundred, so no code returns
    // too early: message 100 uses code 100 again, one interval after message 0.
    uint8_t msg[3] = {static_cast<uint8_t>(100 + i % 100), 0, 0};
    if (i % 100 == 0) loop.Advance(250);
    ASSERT_TRUE(conn.SendData(msg, 3)) << i;
    // Collects and empties the buffer before it fills up. The numbering has to go on across Clear,
    // since the checks below index one continuous list.
    if (conn.Sender().SendBuffer().Count() > 40000) {
      Framed(conn, &seqs);
      conn.Sender().Clear();
    }
  }
  Framed(conn, &seqs);
  ASSERT_EQ(seqs.size(), 10002u);
  EXPECT_EQ(seqs[0], 0u);
  EXPECT_EQ(seqs[9999], 9999u);
  EXPECT_EQ(seqs[10000], 0u);
  EXPECT_EQ(seqs[10001], 1u);
}

TEST_F(ConnectionTest, WalkCarriesCheckValuesAndEveryThirdIsComputedTwice) {
  CWalk walk;
  walk.direction = 2;
  walk.x = 100;
  walk.y = 200;
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(conn.Send(walk));
    loop.Advance(250);
  }
  const auto sent = Framed(conn);
  ASSERT_EQ(sent.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(sent[i].size(), 11u);
    auto m = WriteMessage(walk);
    // Rebuilds the check by hand: the counter goes low byte first into bytes 7..10, and the check
    // value of all 11 bytes then takes its place. For the third walk (i = 2) that result is put in
    // the same bytes and the sum is run once more.
    for (int k = 0; k < 4; ++k) m[7 + k] = static_cast<uint8_t>(i >> (8 * k));  // the counter
    uint32_t want = CheckValue(m.data(), 11);
    if ((i + 1) % 3 == 0) {
      for (int k = 0; k < 4; ++k) m[7 + k] = static_cast<uint8_t>(want >> (8 * k));
      want = CheckValue(m.data(), 11);
    }
    const auto got = ReadMessage<CWalk>(sent[i]);
    EXPECT_EQ(got.check, want) << "walk " << i;
    EXPECT_NE(got.check, static_cast<uint32_t>(i));  // never the counter itself
  }
  EXPECT_EQ(conn.WalkCounter(), 4);
}

TEST_F(ConnectionTest, ChallengeAnswerResetsTheWalkCounter) {
  CWalk walk;
  ASSERT_TRUE(conn.Send(walk));
  EXPECT_EQ(conn.WalkCounter(), 1);
  SChallenge ch;
  ch.first = 0x11223344;
  ch.second = 77;
  for (int i = 0; i < 16; ++i) ch.block[i] = static_cast<uint8_t>(i * 9);
  ASSERT_TRUE(conn.AnswerChallenge(ch));
  EXPECT_EQ(conn.WalkCounter(), 0);
  const auto sent = Framed(conn);
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[1].size(), 21u);
  const auto a = ReadMessage<CChallengeAnswer>(sent[1]);
  EXPECT_EQ(a.first, ch.first);
  EXPECT_EQ(a.second, ch.second);
  // The clock has not moved since the answer was sent, so the tick read now is the one in the
  // message.
  EXPECT_EQ(a.tick, static_cast<uint32_t>(conn.Tick()));
  EXPECT_EQ(a.block_check, CheckValue(ch.block.data(), 16));
  // The message's own check covers the first 17 of its 21 bytes, which leaves itself out.
  EXPECT_EQ(a.own_check, CheckValue(sent[1].data(), 17));
}

TEST_F(ConnectionTest, FullSendBufferMakesSendDataFalse) {
  std::vector<uint8_t> m(TConnection::kMaxMessage, 'x');
  int accepted = 0;
  for (int code = 100; code < 130; ++code) {
    // A new code each time keeps the 250 ms limit out of the way, so a refusal means a full
    // buffer. A twelfth frame would bring it to 65688 bytes.
    m[0] = static_cast<uint8_t>(code);
    if (conn.SendData(m)) ++accepted;
  }
  // 65535 bytes hold 11 frames of 5474; the rest were dropped and said so.
  EXPECT_EQ(accepted, 11);
}

// A tiny server on loopback that speaks the same framing.
struct LoopbackServer {
  // The sender keeps a raw pointer to the peer, so the peer is declared first and outlives it. The
  // callbacks capture this, so the server must stay where it was built.
  platform::ListenSocket listen;
  std::unique_ptr<platform::ClientSocket> peer;
  TPacketSender sender{"ServerSender", 1 << 20};
  TPacketReceiver receiver{"ServerReceiver", 1 << 20};
  explicit LoopbackServer(platform::EventLoop& loop) : listen(loop) {
    // Port 0 lets the system pick a free port, which the test reads back from the listening
    // socket.
    listen.Listen("127.0.0.1", 0);
    listen.OnAccept = [this](std::unique_ptr<platform::ClientSocket> s) {
      peer = std::move(s);
      sender.SetSocket(peer.get());
      sender.SetWritable(true);
      peer->OnWrite = [this] { sender.SetWritable(true); };
      peer->OnRead = [this] {
        uint8_t buf[4096];
        int n = peer->ReceiveBuf(buf, sizeof buf);
        if (n > 0) receiver.PutData(buf, n);
      };
    };
  }
  void SendRecord(const std::vector<uint8_t>& record, uint32_t seq = 0) {
    sender.PutPacket(seq, 0, 0, record.data(), static_cast<int32_t>(record.size()));
  }
};

TEST(ConnectionLoopbackTest, BothWaysOverARealSocketWithSplitFrames) {
  platform::SteadyClock clock;
  platform::EventLoop loop(clock);
  LoopbackServer server(loop);
  TConnection conn(loop);
  std::vector<std::string> texts;
  bool connected = false;
  conn.OnConnect = [&] { connected = true; };
  conn.OnMessage = [&](std::span<const uint8_t> rec) {
    texts.push_back(ReadMessage<SStatusText>(rec).text);
    return true;
  };
  ASSERT_TRUE(conn.Connect("127.0.0.1", server.listen.Port()));
  // Waits for both ends, as the client may see its connection before the server has accepted it,
  // and the test uses the peer later.
  ASSERT_TRUE(loop.RunUntil([&] { return connected && server.peer; }));

  // Client to server.
  CLogOn logon;
  logon.account = "tester";
  logon.password = "secret";
  // The first 250 ms of the tick counter count as "just sent" for every code.
  loop.RunUntil([] { return false; }, 260);
  ASSERT_TRUE(conn.Send(logon));
  // The socket event only stores raw bytes in the server's receiver. Process turns them into
  // packets, so it is called on each turn of the wait.
  ASSERT_TRUE(loop.RunUntil([&] {
    server.receiver.Process(clock.NowMs());
    return server.receiver.PacketCount() == 1;
  }));
  uint8_t p[kMaxPacket];
  uint32_t len;
  ASSERT_TRUE(server.receiver.GetPacket(p, &len));
  ASSERT_EQ(len, 10u + 58u);
  const auto got = ReadMessage<CLogOn>(std::span<const uint8_t>(p + 10, 58));
  EXPECT_EQ(got.account, "tester");
  EXPECT_EQ(got.password, "secret");

  // Server to client, one frame cut in two with a pause between the halves.
  SStatusText st;
  st.where = 1;
  st.text = "welcome";
  server.SendRecord(WriteMessage(st));
  // Takes the finished frame out of the sender and clears it, so that the bytes travel only
  // through the two SendBuf calls below.
  const TBuffer& out = server.sender.SendBuffer();
  std::vector<uint8_t> frame(out.Count());
  out.Peek(frame.data(), out.Count());
  server.sender.Clear();
  const size_t cut = frame.size() / 2;
  server.peer->SendBuf(frame.data(), static_cast<int>(cut));
  // Gives the first half time to arrive, so that the empty list shows that half a frame is held
  // back.
  loop.RunUntil([] { return false; }, 50);
  EXPECT_TRUE(texts.empty());
  server.peer->SendBuf(frame.data() + cut, static_cast<int>(frame.size() - cut));
  ASSERT_TRUE(loop.RunUntil([&] { return !texts.empty(); }));
  EXPECT_EQ(texts, std::vector<std::string>{"welcome"});

  // The peer closes: the connection says so and both sides are cleared.
  bool gone = false;
  conn.OnDisconnect = [&] { gone = true; };
  server.peer->Close();
  ASSERT_TRUE(loop.RunUntil([&] { return gone; }));
  EXPECT_FALSE(conn.Connected());
}

TEST(ConnectionPumpTest, SixtyQueuedMessagesGoFiftyThenTen) {
  platform::ManualClock clock(10000);
  platform::EventLoop loop(clock);
  platform::ListenSocket listen(loop);
  ASSERT_TRUE(listen.Listen("127.0.0.1", 0));
  std::unique_ptr<platform::ClientSocket> peer;
  listen.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) { peer = std::move(s); };
  TConnection conn(loop);
  int handled = 0;
  bool refuse_after_five = false;
  conn.OnMessage = [&](std::span<const uint8_t>) {
    // The message that is refused has been counted already, which is why the handler stops at
    // exactly 5.
    ++handled;
    return !(refuse_after_five && handled == 5);
  };
  ASSERT_TRUE(conn.Connect("127.0.0.1", listen.Port()));
  ASSERT_TRUE(loop.RunUntil([&] { return conn.Connected() && peer; }));

  // This sender has no socket and serves to frame the records.
  TPacketSender s("S", 1 << 20);
  SStatusText st;
  st.text = "x";
  for (int i = 0; i < 60; ++i) {
    auto rec = WriteMessage(st);
    s.PutPacket(0, 0, 0, rec.data(), static_cast<int32_t>(rec.size()));
  }
  std::vector<uint8_t> bytes(s.SendBuffer().Count());
  s.SendBuffer().Peek(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Hand the bytes to the receiver directly, as the read event does, so the count per pump is
  // exact.
  conn.Receiver().PutData(bytes.data(), static_cast<int32_t>(bytes.size()));
  conn.Pump();
  EXPECT_EQ(handled, 50);
  conn.Pump();
  EXPECT_EQ(handled, 60);

  // A handler that returns false stops the tick; the rest wait.
  handled = 0;
  refuse_after_five = true;
  conn.Receiver().PutData(bytes.data(), static_cast<int32_t>(bytes.size()));
  conn.Pump();
  EXPECT_EQ(handled, 5);
  refuse_after_five = false;
  // The next pump again handles up to 50 messages: 5 + 50 = 55.
  conn.Pump();
  EXPECT_EQ(handled, 55);
}

}  // namespace
}  // namespace net
