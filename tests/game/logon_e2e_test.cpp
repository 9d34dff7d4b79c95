// Log-on and character choice end to end: the real client, its windows clicked and typed into,
// against the devserver's log-on and game servers over loopback.
#include "client_fixture.h"
#include "common/closed_port.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/connection.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"

namespace game::test {
namespace {

using platform::K;

// Places of the controls on the 640 x 480 picture.
constexpr int kAccountX = 400, kAccountY = 250, kPasswordX = 400, kPasswordY = 285;
constexpr int kLoginX = 289, kLoginY = 325;
constexpr int kNameX = 420, kNameY = 183, kCreateX = 420, kCreateY = 322;
constexpr int kSelectX = 290, kSelectY = 162;

// Drives a real client by clicks and keys, and reads its progress from its own state. The waits
// follow the session's path: phase 1, then the selection window, then the bottom bar.
struct LogOnTest : ClientTest {
  // True before any account has been entered, so it means ready for a log-on, not logged on. After
  // the log-on the phase is 2 and this turns false again.
  bool LoggedOnScreen(Client& c) { return c.Session().ConnectPhase == 1; }
  // Only fills the fields. The focus stays in the password field, so a caller can send the request
  // with Enter or click the log-on button.
  void EnterAccount(Client& c, const std::string& account, const std::string& password) {
    c.Click(kAccountX, kAccountY);
    c.Type(account);
    c.Click(kPasswordX, kPasswordY);
    c.Type(password);
  }
  bool Selecting(Client& c) { return c.Main().SelChar().Window().Form().Visible; }
  // The window lookup gives a pointer, so it is tested before use; a missing bottom bar counts as
  // not playing.
  bool Playing(Client& c) {
    const toolkit::TForm* bottom = c.Main().WindowOf("TFrmBottom");
    return bottom && bottom->Visible;
  }
};

// The account is used here for the first time, so this log-on also creates it. Each wait ends on
// something the server's answer changes, and the next click depends on that window being there.
TEST_F(LogOnTest, NewAccountLogsOnCreatesACharacterSelectsItAndEntersTheMap) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  EXPECT_TRUE(c->Main().LogOn().Account().Focused()) << "the account field takes the focus";
  EnterAccount(*c, "hero01", "secret");
  EXPECT_TRUE(c->Main().LogOn().KeyboardVisible) << "the password field shows the keyboard";
  c->Click(kLoginX, kLoginY);
  EXPECT_EQ(c->Main().LogOn().Info().Caption, K("잠시 기다리세요 ..."));
  ASSERT_TRUE(RunUntil([&] { return Selecting(*c); })) << servers->All();
  EXPECT_FALSE(c->Main().LogOn().Window().Form().Visible) << "the server hid the log-on window";
  EXPECT_EQ(c->Session().ConnectPhase, 2);

  c->Click(kNameX, kNameY);
  c->Type("용사");
  c->Click(kCreateX, kCreateY);
  ui::TA2ListBox& list = c->Main().SelChar().List();
  ASSERT_TRUE(RunUntil([&] { return list.ItemCount() == 1; }));
  // An entry is the character's name and the server's name joined by a colon, as the server's list
  // sends them.
  EXPECT_EQ(list.GetItem(0), K("용사") + ":" + K("창조"));
  // The new character is already the chosen one, which is why the select button can be clicked
  // next without a click in the list.
  EXPECT_EQ(list.ItemIndex, 0);

  c->Click(kSelectX, kSelectY);
  ASSERT_TRUE(RunUntil([&] { return Playing(*c); }));
  EXPECT_EQ(c->Session().PlayerName, K("용사"));
  EXPECT_GT(c->Session().PlayerId, 0);
  EXPECT_FALSE(Selecting(*c));
  EXPECT_FALSE(c->closed) << "the selection window was hidden by the server, not closed";
  // Gives the frame timer time to draw the windows that have just become visible before the
  // picture is read.
  RunFor(60);
  // The frame shows the bottom bar with its moulding and the attribute window.
  const auto& frame = c->display.LastFrame();
  // The frame is one row of pixels after another, 640 to a row, so x = 100, y = 400 is index 400 *
  // 640 + 100 = 256100. A value other than 0 shows only that something was drawn there.
  EXPECT_NE(frame[400 * 640 + 100], 0) << "the bottom bar";
  EXPECT_NE(frame[100 * 640 + 600], 0) << "the attribute window";
  EXPECT_TRUE(c->Main().MapLoaded());
  EXPECT_NE(frame[100 * 640 + 100], 0) << "the ground of the map around the player";
}

TEST_F(LogOnTest, WrongPasswordShowsTheServersTextAndEmptiesTheFields) {
  StartServers();
  {
    // This log-on registers hero02 with the password "secret", so that the second client's
    // "guessed" is a wrong password and not a new account. The client is destroyed at the end of
    // the block.
    auto first = MakeClient("first");
    ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*first); }));
    EnterAccount(*first, "hero02", "secret");
    first->Key(platform::vk::kReturn);
    ASSERT_TRUE(RunUntil([&] { return Selecting(*first); }));
  }
  auto c = MakeClient("second");
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  EnterAccount(*c, "hero02", "guessed");
  c->Key(platform::vk::kReturn);  // Enter in the password field
  // The request is answered over the socket, so the caption has to be waited for; the emptied
  // fields and the focus are then checked with no further wait.
  ASSERT_TRUE(
      RunUntil([&] { return c->Main().LogOn().Info().Caption == K("비밀번호가 틀립니다."); }));
  EXPECT_EQ(c->Main().LogOn().Account().Text(), "");
  EXPECT_EQ(c->Main().LogOn().Password().Text(), "");
  EXPECT_TRUE(c->Main().LogOn().Account().Focused());
  EXPECT_FALSE(Selecting(*c));
}

TEST_F(LogOnTest, PasswordEnterChecksTheFieldsBeforeSendingAnything) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  logon::TFrmLogOn& w = c->Main().LogOn();
  struct Case {
    const char* account;
    const char* password;
    bool account_focused;
  };
  // The last value tells where the focus must land, on the field that was refused: "a" with a good
  // password moves it to the account, "hero" with "abc" leaves it in the password.
  const Case cases[] = {
      {"a", "secret", true},       // an account of one character
      {"hero", "abc", false},      // a password of three
      {"he,ro", "secret", true},   // a comma in the account
      {"hero", "sec,ret", false},  // a comma in the password
  };
  for (const Case& k : cases) {
    w.Account().SetText(k.account);
    w.Password().SetText(k.password);
    // Enter is handled by the field with the focus, so each case starts from the password field,
    // wherever the case before left the focus.
    w.Password().SetFocus();
    c->Key(platform::vk::kReturn);
    EXPECT_EQ(w.Account().Focused(), k.account_focused) << k.account << " / " << k.password;
    EXPECT_EQ(w.Password().Focused(), !k.account_focused);
  }
  // Time for a request to go out, had one been started; without it the check below could pass too
  // early.
  RunFor(300);
  // Code 3 is the log-on request, and a last-send tick of 0 means that it has not been sent on
  // this connection object.
  EXPECT_EQ(w.Connection().LastSendTick(3), 0) << "no log-on request went out";
  EXPECT_FALSE(Selecting(*c));
}

TEST_F(LogOnTest, OnScreenKeyboardTypesThePasswordAndEnterLogsOn) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  logon::TFrmLogOn& w = c->Main().LogOn();
  c->Click(kAccountX, kAccountY);
  c->Type("hero03");
  c->Click(kPasswordX, kPasswordY);
  ASSERT_TRUE(w.KeyboardVisible);
  // Random() gives 0: the keyboard's corner is at (8, 344).
  ASSERT_EQ(w.KeyboardX, 8);
  ASSERT_EQ(w.KeyboardY, 344);
  // Takes a point relative to the keyboard's corner: press(80, 40) clicks the screen at (88, 384).
  // The corner is written in as numbers, so the two checks above must hold first.
  auto press = [&](int kx, int ky) { c->Click(8 + kx, 344 + ky); };
  // The text grows as w, wd, wd1, stays at the gap, then wd11, back to wd1, wd12 and wd12w. The
  // two presses for w differ by four pixels in height and must hit the same key.
  press(80, 40);   // w
  press(110, 66);  // d
  press(40, 10);   // 1
  press(54, 10);   // a gap: nothing
  press(40, 10);   // 1
  press(300, 10);  // <-
  press(70, 14);   // 2
  press(80, 44);   // w
  EXPECT_EQ(w.Password().Text(), "wd12w");
  EXPECT_TRUE(w.KeyboardVisible) << "the field keeps the focus";
  // The real Shift key is held while the on-screen key is clicked, and let go again so that it
  // does not affect later presses.
  c->input.FeedKey(true, platform::vk::kLShift);
  press(40, 10);  // Shift+1 gives "!"
  c->input.FeedKey(false, platform::vk::kLShift);
  EXPECT_EQ(w.Password().Text(), "wd12w!");
  press(310, 60);  // Enter: the request goes at once
  ASSERT_TRUE(RunUntil([&] { return Selecting(*c); }));
}

TEST_F(LogOnTest, ChoosingTheConnectedServerDoesNotReconnect) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  logon::TFrmLogOn& w = c->Main().LogOn();
  w.ServerBox().SetText(K("창조"));
  // The name set is that of the server already connected to. A reconnect would show as a changed
  // phase or client count, and the wait gives it time to happen.
  w.ServerChange();
  RunFor(200);
  EXPECT_EQ(c->Session().ConnectPhase, 1);
  EXPECT_TRUE(w.Connection().Connected());
  EXPECT_EQ(servers->logon->ClientCount(), 1u);
}

TEST_F(LogOnTest, TheGameHelloGoesOnceAfterTheTransfer) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  EnterAccount(*c, "hero04", "secret");
  c->Key(platform::vk::kReturn);
  ASSERT_TRUE(RunUntil([&] { return Selecting(*c); }));
  net::TConnection& conn = c->Main().LogOn().Connection();
  // Code 2 is the hello to the game server. The tick of its last sending is kept, because a second
  // hello after program time has passed would change it.
  const int32_t hello = conn.LastSendTick(2);
  EXPECT_NE(hello, 0);
  // The connection to the game server is made again: in phase 2 nothing is sent on connect.
  conn.Connect("127.0.0.1", servers->game->Port());
  ASSERT_TRUE(RunUntil([&] { return conn.Connected(); }));
  // The wait matters: the hello would go out some time after the connect, and an unchanged tick
  // proves something only once that time is over.
  RunFor(500);
  EXPECT_EQ(conn.LastSendTick(2), hello);
}

TEST_F(LogOnTest, VersionRefusalShowsItsBoxAndEndsTheProgram) {
  devserver::LogOnServer::Options lo;
  lo.refuse_version = true;
  StartServers(lo);
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
  EXPECT_EQ(c->Main().MessageBox().Caption(), K("버전이틀립니다"));
  EXPECT_NE(c->Main().MessageBox().Text().find("https://"), std::string::npos);
  EXPECT_FALSE(c->closed) << "until the player has read it";
  RunFor(60);
  // The box is drawn in the frame.
  const auto& frame = c->display.LastFrame();
  const auto& box = c->Main().MessageBox().Window().Form();
  // A point inside the box, 200 right and 100 down from its corner, turned into an index by rows
  // of 640.
  EXPECT_NE(frame[(box.Top + 100) * 640 + box.Left + 200], 0);
  c->Key(platform::vk::kReturn);
  EXPECT_TRUE(c->closed);
}

TEST_F(LogOnTest, ClosingNoticeShowsTheServersTextAndEndsTheProgram) {
  devserver::LogOnServer::Options lo;
  lo.closing_text = platform::K("점검 중입니다.");
  StartServers(lo);
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
  EXPECT_EQ(c->Main().MessageBox().Text(), K("점검 중입니다."));
  EXPECT_EQ(c->Main().MessageBox().Caption(), "Morvane");
  c->Main().MessageBox().Answer(true);
  EXPECT_TRUE(c->closed);
}

TEST_F(LogOnTest, TheServerGoingAwayDuringPlayShowsTheLostConnectionMessage) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  EnterAccount(*c, "hero05", "secret");
  c->Key(platform::vk::kReturn);
  ASSERT_TRUE(RunUntil([&] { return Selecting(*c); }));
  c->Click(kNameX, kNameY);
  c->Type("ab");
  c->Click(kCreateX, kCreateY);
  ASSERT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
  // Calls the window's method directly; the click on its button is covered by the first test.
  c->Main().SelChar().Select();
  ASSERT_TRUE(RunUntil([&] { return Playing(*c); }));
  servers->Stop();
  ASSERT_TRUE(RunUntil([&] { return c->Main().MessageBox().Open(); }));
  EXPECT_EQ(c->Main().MessageBox().Text(), K("서버와의 연결이 끊어졌습니다."));
  // The frames stop as soon as the box opens, while the program itself ends only when the box is
  // answered.
  EXPECT_FALSE(c->Main().FrameTimerEnabled()) << "the game stopped";
  c->Main().MessageBox().Answer(true);
  EXPECT_TRUE(c->closed);
}

TEST_F(LogOnTest, ExitButtonSendsQuitAndTheNextFrameCloses) {
  StartServers();
  auto c = MakeClient();
  ASSERT_TRUE(RunUntil([&] { return LoggedOnScreen(*c); }));
  c->Click(466, 325);
  // The click only sets the flag. Closing is left to the next frame, so the client is still open
  // here and closed after 30 ms of program time.
  EXPECT_TRUE(c->Session().QuitFlag);
  EXPECT_FALSE(c->closed);
  RunFor(30);
  EXPECT_TRUE(c->closed);
}

}  // namespace
}  // namespace game::test

#include "net/layout.h"
#include "net/server_messages.h"
#include "net/wire_record.h"
#include "scene/char_list.h"
#include "windows/password_window.h"

namespace game::test {
namespace {

// Records a live session to a file, checks that the file and the client's own files hold no
// password, then feeds the file to a second client with the servers stopped and compares the
// scenes.
TEST_F(ClientTest, ARecordedSessionReplayedWithoutAServerReachesTheSameScene) {
  StartServers();
  // Lies outside the live client's directory, so the search for passwords below has to add it by
  // name.
  const std::string recording = (tmp / "session.rec").string();
  std::vector<int32_t> live_ids;
  std::string live_name;
  {
    LinkInstallation(tmp / "live", servers->logon->Port());
    auto c = std::make_unique<Client>(clock, loop, tmp / "live");
    // Recorded from the start: the connect has begun but nothing has happened on it yet.
    net::TWireRecorder recorder(clock, recording);
    ASSERT_TRUE(recorder.Ok());
    // The recorder is declared after the client and so is destroyed before it, while the
    // connection it is attached to still exists. Both are gone before the file is read.
    recorder.Attach(c->Main().LogOn().Connection());
    ASSERT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
    RunFor(300);
    c->Main().LogOn().Account().SetText("replayer");
    c->Main().LogOn().Password().SetText("secret");
    c->Main().LogOn().LogOnRequest();
    ASSERT_TRUE(RunUntil([&] { return c->Main().SelChar().Window().Form().Visible; }));
    c->Main().SelChar().NameEdit().SetText("rp");
    c->Main().SelChar().Create();
    ASSERT_TRUE(RunUntil([&] { return c->Main().SelChar().List().ItemCount() == 1; }));
    RunFor(300);
    c->Main().SelChar().Select();
    ASSERT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
    RunFor(1000);
    live_name = c->Session().PlayerName;
    // Inactive entries are passed over, since only figures present at the end of the live session
    // can be expected in the replay.
    for (const auto& ch : c->Main().Scene().Characters())
      if (ch->Active) live_ids.push_back(ch->Id);
    // A storage password typed in the password window goes out too.
    net::SPasswordWindow ask;
    // This question is dispatched by the test and does not come over the connection, so only the
    // client's answer reaches the recording. The kind comes back as the last byte of that answer.
    ask.kind = 1;
    c->Main().Dispatch(net::WriteMessage(ask));
    c->Main().PasswordWindow().Password().SetText("hush1234");
    c->Main().PasswordWindow().Confirm().SetText("hush1234");
    c->Main().PasswordWindow().Ok();
    RunFor(300);
  }
  // The recording holds the client's messages as they went, but for their passwords, which lie
  // there as zero bytes of the same length; nothing the client wrote holds a password.
  {
    std::ifstream in(recording, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    uint32_t flags = 0;
    std::string error;
    const auto records = net::ReadWireRecording(file, &error, &flags);
    EXPECT_EQ(error, "");
    EXPECT_EQ(flags, net::kWireSecretsBlanked);
    std::vector<uint8_t> sent;
    // The sent pieces are joined into one stream first, because the receiver finds the packets
    // itself and a piece need not be a whole packet.
    for (const auto& r : records)
      if (r.kind == static_cast<uint8_t>(net::WireEvent::kSent))
        sent.insert(sent.end(), r.bytes.begin(), r.bytes.end());
    ClientMessages messages;
    messages.receiver.PutData(sent.data(), static_cast<int32_t>(sent.size()));
    messages.receiver.Process(0);
    std::vector<uint8_t> packet(net::kMaxPacket);
    uint32_t n = 0;
    // The first 10 bytes of each packet are cut off, so byte 0 of a stored message is its code. A
    // packet of 10 bytes or fewer carries no message and is passed over.
    while (messages.receiver.GetPacket(packet.data(), &n))
      if (n > 10) messages.got.emplace_back(packet.begin() + 10, packet.begin() + n);
    const auto logons = messages.OfCode(3), passwords = messages.OfCode(40);
    ASSERT_EQ(logons.size(), 1u);
    ASSERT_EQ(logons[0].size(), 58u);
    EXPECT_EQ(std::string(logons[0].begin() + 1, logons[0].begin() + 9), std::string("replayer"));
    // Bytes 20 to 38 are the password's 19 bytes. All must be zero, not just the six that "secret"
    // fills, while the account at byte 1 stays readable.
    EXPECT_EQ(std::vector<uint8_t>(logons[0].begin() + 20, logons[0].begin() + 39),
              std::vector<uint8_t>(19, 0));
    ASSERT_EQ(passwords.size(), 1u);
    ASSERT_EQ(passwords[0].size(), 11u);
    // The message is 11 bytes: the code, 9 bytes for the password and the kind at byte 10. Only
    // the middle part may be blanked.
    EXPECT_EQ(std::vector<uint8_t>(passwords[0].begin() + 1, passwords[0].begin() + 10),
              std::vector<uint8_t>(9, 0));
    EXPECT_EQ(passwords[0][10], 1) << "the kind as it went";
    // Every file the client wrote (settings, logs, chat log, captures) and the recording.
    std::vector<fs::path> written = {recording};
    // Links are left out because they lead to the installation's files, which the client did not
    // write; the regular-file test alone would follow them.
    for (const auto& e : fs::recursive_directory_iterator(tmp / "live"))
      if (e.is_regular_file() && !e.is_symlink()) written.push_back(e.path());
    for (const fs::path& f : written) {
      std::ifstream w(f, std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(w), {}};
      EXPECT_EQ(text.find("secret"), std::string::npos) << f;
      EXPECT_EQ(text.find("hush1234"), std::string::npos) << f;
    }
  }
  servers->Stop();
  // No server now: the recording plays the server's side.
  LinkInstallation(tmp / "replay", ::test::ClosedPort());
  // Its log-on port is a closed one, so whatever this client receives can only come from the
  // recording.
  Client replay(clock, loop, tmp / "replay");
  std::ifstream in(recording, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Plays into the client's own connection, so the messages take the usual path through it. The
  // bytes are moved in and must not be used afterwards.
  net::TWireReplayer replayer(loop, replay.Main().LogOn().Connection(), std::move(bytes));
  ASSERT_TRUE(replayer.Ok()) << replayer.Error();
  std::vector<int> codes;
  // Set before the loop runs so that no code is missed; the list is printed when the map was not
  // entered, to show how far the replay came.
  replay.Main().LogOn().OnMessageHandled = [&](uint8_t code) { codes.push_back(code); };
  ASSERT_TRUE(RunUntil([&] { return replayer.Done(); }));
  RunFor(100);
  EXPECT_TRUE(replay.Main().MapEntered())
      << ::testing::PrintToString(codes) << " played " << replayer.Played();
  EXPECT_EQ(replay.Session().PlayerName, live_name);
  // Each figure active in the live scene must be found by its id; figures the replay has beyond
  // those are not looked at.
  for (int32_t id : live_ids) EXPECT_NE(replay.Main().Scene().FindCharacter(id), nullptr) << id;
}

}  // namespace
}  // namespace game::test
