// The client against a peer that misbehaves: a raw listening socket of the test's own plays
// the server. Whatever it sends, the client never crashes, its frames go on, and a lost
// connection during play shows what it should.
#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "devserver/game_frames.h"
#include "game/dispatcher.h"
#include "logon/logon_window.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "net/transport.h"
#include "ui/a2_controls.h"
#include "windows/chat_manager.h"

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
    ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
    listener.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) { peer = std::move(s); };
  }
  void TearDown() override { c.reset(); }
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
  // The first message of that code the client sent, once it came (empty when it did not).
  std::vector<uint8_t> Awaited(uint8_t code) {
    std::vector<uint8_t> found;
    RunUntil([&] {
      for (const auto& m : from_client_.Read(*peer))
        if (m[0] == code) found = m;
      return !found.empty();
    });
    return found;
  }
  // The closing box of a server's text: shown as it is, and the program ends once it is read.
  void ExpectTheServersWordsAndTheEnd(const std::string& text) {
    ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
    EXPECT_EQ(c->Main().MessageBox().Text(), text) << "the server's words, not a lost connection";
    RunUntil([] { return false; }, 300);
    EXPECT_FALSE(c->closed) << "open until answered";
    c->Main().MessageBox().Answer(true);
    EXPECT_FALSE(c->Main().MessageBox().Open()) << "no second box";
    EXPECT_TRUE(c->closed);
  }
  ClientMessages from_client_;
};

// Between the character list and the first map entry the game's messages act at once: the
// challenge and the status question are answered, chat lines, music, windows and the hit
// permission take effect. Only what lives in the scene waits for a map (dropped, logged once).
TEST_F(FaultTest, MessagesBeforeTheFirstMapEntryActAtOnce) {
  Connected();
  net::SShowWindow show;
  show.window = 3;
  show.show = 1;
  net::SCharacterList list;
  list.entries = "hero:" + K("창조") + ",";
  Send(Framed(show));
  Send(Framed(list));
  ASSERT_TRUE(RunUntil([&] { return c->Main().SelChar().Window().Form().Visible; }));
  RunUntil([] { return false; }, 300);
  c->audio.ClearRequests();

  net::SChallenge challenge;
  challenge.first = 0x01020304;
  challenge.second = 77;
  net::SStatusQuestion question;
  question.question = 1;
  net::SChatLine line;
  line.colour = 31;
  line.text = "kim:welcome";
  net::SMusic music;
  music.file = "village.wav";
  net::SHitPermission forbid;
  forbid.forbidden = 1;
  net::SOpenWindow box;
  box.window = 9;
  box.key = 4;
  box.caption = "Q";
  box.text = "ready?";
  net::SCharacterEnters wolf;
  wolf.id = 500001;
  wolf.name = "wolf";
  for (const auto& f : {Framed(challenge), Framed(question), Framed(line), Framed(music),
                        Framed(forbid), Framed(box), Framed(wolf), Framed(wolf)})
    Send(f);

  const auto answer = Awaited(36);
  ASSERT_EQ(answer.size(), 21u) << "the challenge is answered before any map";
  EXPECT_EQ(U32At(answer, 1), challenge.first);
  EXPECT_EQ(U32At(answer, 5), challenge.second);
  const auto status = Awaited(31);
  ASSERT_FALSE(status.empty()) << "the status question too";
  EXPECT_EQ(status[1], 1);
  EXPECT_FALSE(c->Main().MapEntered());
  const auto& lines = c->Main().Chat().Lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const auto& l) { return l.text == "kim:welcome"; }));
  const auto& requests = c->audio.Requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.what == "music-open";
  })) << "the music starts";
  EXPECT_FALSE(c->Main().Dispatcher().HitsAllowed);
  EXPECT_TRUE(c->Main().WindowOf("TFrmcMessageBox")->Visible) << "the server's question opens";
  EXPECT_EQ(c->Main().Scene().FindCharacter(500001), nullptr) << "a figure waits for a map";
  const auto& problems = c->Main().Dispatcher().Problems();
  ASSERT_EQ(problems.size(), 1u) << "logged once";
  EXPECT_NE(problems[0].find("before the map entry"), std::string::npos) << problems[0];

  // The map entry leaves the hit permission as the server last said.
  EnterMap();
  EXPECT_FALSE(c->Main().Dispatcher().HitsAllowed);
}

// Status question 1 asks whether the starting map and its libraries are installed, whatever
// map is shown.
TEST_F(FaultTest, TheMapFilesQuestionLooksAtTheInstalledFiles) {
  Connected();
  net::SEnterMap nowhere = assetgen::SampleMapEntry(1000001, "hero");
  nowhere.map = ".\\Nowhere.map";
  Send(Framed(nowhere));
  ASSERT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
  RunUntil([] { return false; }, 300);
  net::SStatusQuestion question;
  question.question = 1;
  Send(Framed(question));
  auto answer = Awaited(31);
  ASSERT_EQ(answer.size(), 6u);
  EXPECT_EQ(answer[1], 1);
  EXPECT_EQ(U32At(answer, 2), 1u) << "the four files are there";

  fs::remove(tmp / "install" / "Southrof.Obj");
  from_client_.got.clear();
  RunUntil([] { return false; }, 300);
  Send(Framed(question));
  answer = Awaited(31);
  ASSERT_EQ(answer.size(), 6u);
  EXPECT_EQ(U32At(answer, 2), 0u) << "one of them is missing";
}

// A closing notice or a version refusal during play is shown, not the lost connection its
// closing of the connection would otherwise mean, and the program ends once it is read.
TEST_F(FaultTest, AClosingNoticeDuringPlayIsShownAndEndsTheProgram) {
  Connected();
  EnterMap();
  ASSERT_TRUE(c->Main().WindowOf("TFrmBottom")->Visible);
  ASSERT_TRUE(c->Session().TransferText1.empty());
  net::SClosingNotice notice;
  notice.text = K("서버 점검으로 접속을 종료합니다.");
  Send(Framed(notice));
  ExpectTheServersWordsAndTheEnd(notice.text);
}

TEST_F(FaultTest, AVersionRefusalDuringPlayIsShownAndEndsTheProgram) {
  Connected();
  EnterMap();
  net::SVersionCheck refusal;
  refusal.refused = 1;
  Send(Framed(refusal));
  ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
  EXPECT_EQ(c->Main().MessageBox().Caption(), K("버전이틀립니다"));
  ExpectTheServersWordsAndTheEnd(c->Main().MessageBox().Text());
}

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
  const std::vector<uint8_t> unknown =
      devserver::FrameRecord(std::vector<uint8_t>{5, 0, 250, 1, 2, 3, 4}, 0);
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
