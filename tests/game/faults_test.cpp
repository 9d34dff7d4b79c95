// The client against a peer that misbehaves: a raw listening socket of the test's own plays
// the server. Whatever it sends, the client never crashes, its frames go on, and a lost
// connection during play shows what it should.
#include "client_fixture.h"

#include "devserver/game_frames.h"
#include "game/dispatcher.h"
#include "logon/logon_window.h"
#include "net/connection.h"
#include "assetgen/sample_entry.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "ui/a2_controls.h"

namespace game::test {
namespace {

using platform::K;

struct FaultTest : ::testing::Test {
  ::test::TempDir tmp;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  platform::ListenSocket listener{loop};
  std::unique_ptr<platform::ClientSocket> peer;
  std::unique_ptr<Client> c;
  uint32_t sequence = 0;

  void SetUp() override {
    platform::InstallTickClock(&clock);
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    listener.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) { peer = std::move(s); };
  }
  void TearDown() override {
    c.reset();
    platform::InstallTickClock(nullptr);
  }
  void Start(int port) {
    LinkInstallation(tmp / "install", port);
    c = std::make_unique<Client>(clock, loop, tmp / "install");
  }
  bool RunUntil(const std::function<bool()>& done, int real_ms = 8000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(real_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      loop.Advance(10);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
  }
  void Send(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(peer);
    size_t at = 0;
    while (at < bytes.size()) {
      const int n = peer->SendBuf(bytes.data() + at, static_cast<int>(bytes.size() - at));
      if (n > 0) at += static_cast<size_t>(n);
      loop.Advance(10);
    }
  }
  template <class T>
  std::vector<uint8_t> Framed(const T& m) {
    return devserver::FrameRecord(net::WriteMessage(m), sequence++);
  }
  void EnterMap() {
    const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
    Send(Framed(e));
    ASSERT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
  }
  void Connected() {
    Start(listener.Port());
    ASSERT_TRUE(RunUntil([&] { return peer && c->Session().ConnectPhase == 1; }));
  }
};

TEST_F(FaultTest, ARefusedConnectionIsShownAndNothingElseHappens) {
  Start(1);
  ASSERT_TRUE(RunUntil([&] { return c->Main().LogOn().Info().Caption == K("연결실패!!!"); }));
  EXPECT_FALSE(c->closed);
  EXPECT_FALSE(c->Main().MessageBox().Open());
}

TEST_F(FaultTest, AFloodIsTakenFiftyATickWhileTheFramesGoOnAndTheClientRecovers) {
  Connected();
  EnterMap();
  std::vector<uint8_t> burst;
  for (int i = 0; i < 10000; ++i) {
    net::SItemEnters item;
    item.id = static_cast<uint32_t>(300000 + i % 50);
    item.name = "stone";
    item.x = 100;
    item.y = 100;
    const auto f = Framed(item);
    burst.insert(burst.end(), f.begin(), f.end());
  }
  int handled = 0;
  c->Main().LogOn().OnMessageHandled = [&](uint8_t) { ++handled; };
  const int64_t frames = c->display.FramesPresented();
  Send(burst);
  // What the receive buffer (64 KiB) could not hold while the pump took 50 a tick is dropped
  // and logged, as the transport does; the client goes on and takes what comes after.
  RunUntil([&] { return false; }, 3000);
  EXPECT_GT(handled, 500);
  EXPECT_GT(c->display.FramesPresented() - frames, 50) << "the frames went on";
  net::SEventText event;
  event.text = "after the flood";
  Send(Framed(event));
  ASSERT_TRUE(RunUntil([&] { return c->Main().EventText() == "after the flood"; }));
  EXPECT_FALSE(c->closed);
}

TEST_F(FaultTest, LyingLengthsAndGarbageAreDroppedAndTheClientGoesOn) {
  Connected();
  EnterMap();
  // A frame whose packet claims 4,000 bytes, one with a message length past its packet, bytes
  // that are no frame at all, an unknown code, and then a good message.
  std::vector<uint8_t> junk = {'(', 'A', 'B', 'C', ')', 'x', 'y', 0, 255, '(', ')', '(', '('};
  std::vector<uint8_t> lying = Framed(net::SItemLeaves{});
  lying[2] ^= 0x15;  // a different length in the encoded header
  const std::vector<uint8_t> unknown = devserver::FrameRecord(std::vector<uint8_t>{5, 0, 250, 1, 2, 3, 4}, 0);
  net::SEventText event;
  event.text = "still here";
  for (const auto& b : {junk, lying, unknown, Framed(event)}) Send(b);
  ASSERT_TRUE(RunUntil([&] { return c->Main().EventText() == "still here"; }));
  EXPECT_FALSE(c->closed);
}

TEST_F(FaultTest, OneByteAtATimeStillMakesAMessage) {
  Connected();
  EnterMap();
  net::SEventText event;
  event.text = "slowly";
  const auto f = Framed(event);
  const int64_t frames = c->display.FramesPresented();
  for (uint8_t b : f) {
    Send({b});
    loop.Advance(200);  // a fifth of a second of program time between the bytes
  }
  ASSERT_TRUE(RunUntil([&] { return c->Main().EventText() == "slowly"; }));
  EXPECT_GE(c->display.FramesPresented() - frames, static_cast<int64_t>(f.size()) * 6)
      << "a frame every 30 ms while the bytes trickled in";
}

TEST_F(FaultTest, AResetInTheMiddleOfAFrameDuringPlayShowsTheLostConnection) {
  Connected();
  EnterMap();
  ASSERT_TRUE(c->Main().WindowOf("TFrmBottom")->Visible);
  net::SEventText event;
  event.text = "cut";
  auto f = Framed(event);
  f.resize(f.size() / 2);
  Send(f);
  peer->Close();
  ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
  EXPECT_EQ(c->Main().MessageBox().Text(), K("서버와의 연결이 끊어졌습니다."));
  EXPECT_NE(c->Main().EventText(), "cut") << "half a frame is never a message";
  c->Main().MessageBox().Answer(true);
  EXPECT_TRUE(c->closed);
}

}  // namespace
}  // namespace game::test
