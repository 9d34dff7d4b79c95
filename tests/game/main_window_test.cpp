// The main window without a server: its frame loop, window list, status colours, Print Screen,
// the quit flag, the settings written back, and the selection window's own rules.
#include <cstdlib>

#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "common/closed_port.h"
#include "common/share.h"
#include "formats/table_writers.h"
#include "graphics/glyph_font.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "shell/ini_file.h"
#include "sound/base_sound.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/sound_window.h"

namespace game::test {
namespace {

using platform::K;

// Two clients in one process each keep their own glyph font, translation table, word filter,
// clock and random numbers; the one that goes takes nothing of the other's with it.
TEST(TwoClients, EachKeepsItsOwnTextTablesAndClock) {
  ::test::TempDir tmp;
  LinkInstallation(tmp / "a", ::test::ClosedPort());
  LinkInstallation(tmp / "b", ::test::ClosedPort());
  // B's own translation table, word list and font.
  const fs::path b = tmp / "b";
  // The file is removed before it is written: were it a link to a shared installation, opening it
  // for writing would follow the link and change the table that A reads too.
  fs::remove(b / "nclMorvane.acs");
  const auto table = formats::WriteTranslationTable({{K("연결실패"), K("접속 안 됨")}});
  std::ofstream(b / "nclMorvane.acs", std::ios::binary)
      .write(reinterpret_cast<const char*>(table.data()),
             static_cast<std::streamsize>(table.size()));
  ::test::OwnFolder(b / "ect");
  fs::remove(b / "ect" / "badwords.txt");
  // The list holds one four-letter word, which is why B's filter turns "a zorp" into "a ****"
  // below while A's leaves it alone.
  std::ofstream(b / "ect" / "badwords.txt") << "zorp\r\n";
  {
    // The block closes the settings object before B is built. The font name has to be in the file
    // by then, as it is checked right after construction.
    shell::TIniFile ini(platform::Files(b.string()), ".\\ClientIni.ini");
    ini.WriteString("FONT", "FontName", "DejaVu Sans");
    ini.UpdateFile();
  }

  // Ticks are hundredths of a second: A's 1000 ms read as 100, and B's clock, starting at 70000
  // ms, reads 7000 until its own loop advances.
  platform::ManualClock clock_a, clock_b(70000);
  platform::EventLoop loop_a{clock_a}, loop_b{clock_b};
  // A is held by pointer so that it can be destroyed while B, built after it, lives on.
  auto a = std::make_unique<Client>(clock_a, loop_a, tmp / "a");
  Client c_b(clock_b, loop_b, b);
  EXPECT_NE(&a->client->Fonts(), &c_b.client->Fonts());
  EXPECT_EQ(a->client->Fonts().Glyphs.FontName(), "Arial");
  EXPECT_EQ(c_b.client->Fonts().Glyphs.FontName(), "DejaVu Sans");
  EXPECT_EQ(a->Main().Ui().Text("연결실패"), K("연결실패"));
  EXPECT_EQ(c_b.Main().Ui().Text("연결실패"), K("접속 안 됨"));
  EXPECT_EQ(a->Main().Ui().Filter("a zorp"), "a zorp");
  EXPECT_EQ(c_b.Main().Ui().Filter("a zorp"), "a ****");
  loop_a.Advance(1000);
  EXPECT_EQ(a->Main().Tick(), 100);
  EXPECT_EQ(c_b.Main().Tick(), 7000) << "B's clock did not move";

  // A goes; B still draws its text with its own font.
  a.reset();
  graphics::TA2Image line(200, 20);
  c_b.client->Fonts().Glyphs.DrawText(line, 0, 0, "still here", 32767);
  // The text is drawn on a blank 200 by 20 image, where a non-zero pixel counts as ink. Asking for
  // more than 20 such pixels proves that something was drawn without fixing the exact glyph
  // shapes.
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) inked += line.Pixel(x, y) != 0;
  EXPECT_GT(inked, 20);
  loop_b.Advance(60);
  EXPECT_GT(c_b.display.FramesPresented(), 0);
}

TEST_F(OfflineTest, EveryWindowOfTheSetIsRegisteredHiddenInCreationOrder) {
  const auto& w = c->Main().Windows();
  ASSERT_EQ(w.size(), 25u) << "windows 2 to 26";
  // The log-on window was shown at the start and came to the front; the rest keep their order.
  EXPECT_EQ(w[0].class_name, "TFrmLogOn");
  EXPECT_EQ(w[1].class_name, "TFrmSelChar");
  EXPECT_EQ(w[2].class_name, "TFrmBottom");
  EXPECT_EQ(w[24].class_name, "TfrmBestMagic");
  // Starts at 1 because entry 0, the log-on window, is the one that is showing.
  for (size_t i = 1; i < w.size(); ++i) EXPECT_FALSE(w[i].window->Visible) << w[i].class_name;
  // Showing a window brings it to the front; restacking moves it there too.
  toolkit::TForm* help = c->Main().WindowOf("TfrmHelp");
  help->Show();
  EXPECT_EQ(c->Main().Windows()[0].window, help);
  EXPECT_EQ(c->Main().Desktop().Forms()[0], help);
  // This pushes the help window off the first place in the list, so the modal check that follows
  // cannot pass by looking at the front entry alone.
  c->Main().RestackWindows(c->Main().WindowOf("TFrmSearch"));
  EXPECT_EQ(c->Main().Windows()[0].class_name, "TFrmSearch");
  EXPECT_TRUE(c->Main().ModalWindowOpen()) << "the help window is modal for the game view";
  help->Hide();
  EXPECT_FALSE(c->Main().ModalWindowOpen());
}

TEST_F(OfflineTest, FrameLoopRunsItsStepsInOrderEvery30Ms) {
  std::vector<std::string> steps;
  c->Main().OnStep = [&](const char* s) { steps.push_back(s); };
  // Exactly one frame period, so the list holds one run of the steps. Later frames append to it as
  // well, so the comparison has to come before the longer advance.
  loop.Advance(30);
  EXPECT_EQ(steps, (std::vector<std::string>{"caption", "quit", "ready", "status", "event", "scene",
                                             "window pictures", "windows", "frames", "sweep",
                                             "duel", "present", "walk", "click"}));
  const int64_t frames = c->display.FramesPresented();
  // 300 ms at 30 ms a frame gives the 10 frames expected.
  loop.Advance(300);
  EXPECT_EQ(c->display.FramesPresented() - frames, 10);
}

TEST_F(OfflineTest, QuitFlagClosesTheWindowOnTheNextFrame) {
  // Setting the flag closes nothing by itself: the frame loop acts on it in its "quit" step, hence
  // the check before and after one frame.
  c->Session().QuitFlag = true;
  EXPECT_FALSE(c->closed);
  loop.Advance(30);
  EXPECT_TRUE(c->closed);
  const int64_t frames = c->display.FramesPresented();
  loop.Advance(300);
  EXPECT_EQ(c->display.FramesPresented(), frames) << "no frame after closing";
}

TEST_F(OfflineTest, EventLabelShowsForOneAndAHalfSeconds) {
  c->Main().ShowEvent("Event!");
  // 150 ticks are 1500 ms. The first look comes at 1200 ms, the second at 1200 + 400 = 1600 ms,
  // one on each side of the limit.
  loop.Advance(1200);
  EXPECT_EQ(c->Main().EventText(), "Event!");
  loop.Advance(400);
  EXPECT_EQ(c->Main().EventText(), "") << "gone after 150 ticks";
}

TEST(StatusText, AColourInAngleBracketsColoursTheNameOthersAreWhite) {
  struct Case {
    std::string text, shown;
    uint16_t colour;
  };
  // The colour number keeps red in its low byte: 255 is 0x0000FF and 65280 is 0x00FF00, and a full
  // byte becomes 31 of 31. Names are cut to 20 characters, not bytes: 26 Latin letters lose six
  // and 21 Korean syllables lose one. Without a closing bracket the text is a plain white name.
  const Case cases[] = {
      {"<255>Wolf", "Wolf", graphics::Pack(31, 0, 0)},  // platform colour 0x0000FF: red
      {"<65280>Oak", "Oak", graphics::Pack(0, 31, 0)},
      {"Stone", "Stone", 32767},
      {"<abc>Bad", "Bad", 0},  // an unreadable colour reads 0
      {"<255>ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST", graphics::Pack(31, 0, 0)},
      {"<255>" + K("가나다라마바사아자차카타파하가나다라마바사"),
       K("가나다라마바사아자차카타파하가나다라마바"), graphics::Pack(31, 0, 0)},
      {"<255", "<255", 32767},
  };
  for (const Case& k : cases) {
    std::string shown;
    // Starts at 1, a colour that no case expects, so a parser that leaves it unset fails even
    // where 0 is the right answer.
    uint16_t colour = 1;
    TFrmM::ParseStatusText(k.text, &shown, &colour);
    EXPECT_EQ(shown, k.shown) << k.text;
    EXPECT_EQ(colour, k.colour) << k.text;
  }
}

TEST_F(OfflineTest, SettingsAreWrittenBackWhenTheMainWindowGoes) {
  c->Session().BaseVolume = -1234;
  c->Session().EffectVolume = -99;
  // The client has to be destroyed before the file is read, as its going is what writes the
  // settings. The defaults passed to the reads differ from the expected values, so a missing key
  // fails too.
  c.reset();
  shell::TIniFile ini((tmp / "install" / "ClientIni.ini").string());
  EXPECT_EQ(ini.ReadInteger("SOUND", "BASEVOLUME", 0), -1234);
  EXPECT_EQ(ini.ReadInteger("SOUND", "EFFECTVOLUME", 0), -99);
  EXPECT_EQ(ini.ReadString("FONT", "FontName", ""), "Arial");
}

TEST_F(OfflineTest, LogOnMusicLoopsAndPausesWhileTheProgramIsInactive) {
  // A live reference: requests made later show up in it, and clearing the requests empties it. The
  // helper below searches the whole history, so it tells that a request was made, not when.
  const auto& r = c->audio.Requests();
  auto has = [&](const std::string& what) {
    return std::any_of(r.begin(), r.end(), [&](const auto& q) { return q.what == what; });
  };
  ASSERT_TRUE(has("music-play"));
  EXPECT_EQ(
      std::find_if(r.begin(), r.end(), [](const auto& q) { return q.what == "music-play"; })->value,
      1);
  c->input.FeedFocusLost();
  EXPECT_TRUE(has("music-pause"));
  c->input.FeedFocusGained();
  EXPECT_TRUE(has("music-resume"));

  // The server's music while the program is in the background: started and paused at once, on
  // a player of its own (the log-on piece's is paused, so idle, and taken); an empty name stops
  // everything.
  const net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
  c->Main().Dispatch(net::WriteMessage(e));
  c->input.FeedFocusLost();
  // Drops the pause of the log-on piece, so that the last two requests looked at below belong to
  // the server's music.
  c->audio.ClearRequests();
  net::SMusic music;
  music.file = "village.wav";
  c->Main().Dispatch(net::WriteMessage(music));
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[r.size() - 2].what, "music-play");
  EXPECT_EQ(r.back().what, "music-pause");
  EXPECT_EQ(c->Main().Music().Players(), 1u);
  // The message carries the bare file name; the player's entry has the sound folder in front of
  // it.
  EXPECT_EQ(c->Main().Music().FileOf(0), "wav\\village.wav");
  c->input.FeedFocusGained();
  EXPECT_EQ(r.back().what, "music-resume");
  music.file = "";
  c->Main().Dispatch(net::WriteMessage(music));
  EXPECT_EQ(r.back().what, "music-stop");
  EXPECT_EQ(c->Main().Music().Players(), 0u);
}

TEST_F(OfflineTest, SelectionListKeepsSixEntriesAndPrefersTheChosenServer) {
  logon::TFrmSelChar& s = c->Main().SelChar();
  c->Session().CurrentServer = K("창조");
  // Entries are name:server, parted by commas. The empty third one is skipped, which leaves eight,
  // and the first six are kept: a, b, c, d, e, f. So index 5 is "f:x", and the chosen server's
  // entry stands at index 2.
  s.FillList("a:x,b:x,,c:" + K("창조") + ",d:x,e:x,f:x,g:x,h:x");
  ASSERT_EQ(s.List().ItemCount(), 6);
  EXPECT_EQ(s.List().GetItem(5), "f:x");
  EXPECT_EQ(s.List().ItemIndex, 2) << "the first entry of the chosen server";
  // No entry is on the chosen server, so the choice falls back to the first.
  s.FillList("a:x,b:y");
  EXPECT_EQ(s.List().ItemIndex, 0);
}

TEST_F(OfflineTest, SelectionRefusesShortNamesAndDeleteWithoutEntryAsksNothing) {
  logon::TFrmSelChar& s = c->Main().SelChar();
  s.ShowForSelection();
  s.NameEdit().SetText("a");
  s.Create();
  EXPECT_EQ(s.Status().Caption, c->Main().Ui().Text("케릭터 이름은 2자 이상입니다."));
  EXPECT_TRUE(s.NameEdit().Focused());
  // Three characters pass the length rule, so this reaches the check on special characters. The
  // comma is also what parts the entries of the selection list.
  s.NameEdit().SetText("a,b");
  s.Create();
  EXPECT_EQ(s.Status().Caption, c->Main().Ui().Text("특수문자는 사용안됩니다."));
  s.FillList("");
  s.Delete();
  EXPECT_FALSE(c->Main().MessageBox().Open()) << "no entry, no question";
  s.FillList("hero:x");
  s.Delete();
  ASSERT_TRUE(c->Main().MessageBox().Open());
  EXPECT_EQ(c->Main().MessageBox().Text(), "hero:x " + K("아이디를 지웁니다."));
  EXPECT_EQ(c->Main().MessageBox().Caption(), K("지우기"));
  c->Main().MessageBox().Answer(false);
  // The sexes.
  EXPECT_EQ(s.Sex().Caption, K("남"));
  c->Click(377, 270);  // BtnWaMan
  EXPECT_EQ(s.Sex().Caption, K("여"));
}

TEST_F(OfflineTest, HidingTheSelectionWithoutAPhaseChangeEndsTheProgram) {
  logon::TFrmSelChar& s = c->Main().SelChar();
  s.ShowForSelection();
  // Tried before the plain hide, because the closed flag would stay set and spoil this check. Both
  // calls hide the window, but just the plain one ends the program.
  s.HideForGame();
  EXPECT_FALSE(c->closed) << "the server's hide is a phase change";
  s.ShowForSelection();
  s.Window().Form().Hide();
  EXPECT_TRUE(c->closed);
}

TEST_F(OfflineTest, MessagesTheLogOnWindowHandlesAndOneThatStopsThePump) {
  logon::TFrmLogOn& w = c->Main().LogOn();
  net::SMoveServer move;
  move.address = "127.0.0.1";
  move.port = 4000;
  // The result tells the pump whether to go on: false stops it for this tick, true lets it take
  // the next message.
  EXPECT_FALSE(w.HandleMessage(net::WriteMessage(move))) << "253 leaves the rest for the next tick";
  EXPECT_EQ(c->Session().TransferPort, 4000);
  net::SLogOnAccepted accepted;
  accepted.select = "hero:x";
  accepted.address = "127.0.0.1";
  accepted.port = 4001;
  EXPECT_TRUE(w.HandleMessage(net::WriteMessage(accepted)));
  EXPECT_EQ(c->Session().AutoSelectName, "hero:x");
  // The selection shown after a transfer sends the automatic choice once and forgets it.
  c->Main().SelChar().ShowForSelection();
  EXPECT_EQ(c->Session().AutoSelectName, "");
  net::SStatusText status;
  // Place 3 is the status line of the selection window, although the log-on window handles the
  // message.
  status.where = 3;
  status.text = "hello";
  EXPECT_TRUE(w.HandleMessage(net::WriteMessage(status)));
  EXPECT_EQ(c->Main().SelChar().Status().Caption, "hello");
  // Messages shorter than a code are ignored.
  const std::vector<uint8_t> stub{1, 0};
  // True here as well: an unreadable message does not stop the pump.
  EXPECT_TRUE(w.HandleMessage(stub));
}

TEST_F(OfflineTest, PrintScreenAsksForACaptureOnlyWhileTheGameIsActive) {
  // A connection is needed to send anything: a listening socket of the test's own.
  platform::ListenSocket listener(loop);
  // Port 0 lets the system pick a free port, which is read back for the connection.
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
  // Keeps the accepted socket alive beyond the accept handler; otherwise it would be destroyed as
  // soon as the handler returned.
  std::unique_ptr<platform::ClientSocket> peer;
  listener.OnAccept = [&](std::unique_ptr<platform::ClientSocket> s) { peer = std::move(s); };
  net::TConnection& conn = c->Main().LogOn().Connection();
  conn.Connect("127.0.0.1", listener.Port());
  // The manual clock moves only by Advance, while the sockets need real time, so each turn gives
  // both: 10 ms to the loop and a real millisecond of sleep. It gives up after 500 turns.
  for (int i = 0; i < 500 && !conn.Connected(); ++i) {
    loop.Advance(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(conn.Connected());
  c->input.FeedFocusLost();
  c->Key(platform::vk::kSnapshot);
  // Message 50 is the capture request, and a send tick of 0 means that none has gone out.
  EXPECT_EQ(conn.LastSendTick(50), 0) << "another program is active";
  c->input.FeedFocusGained();
  c->Key(platform::vk::kSnapshot);
  EXPECT_NE(conn.LastSendTick(50), 0);
}

TEST_F(OfflineTest, TheSoundWindowsKnobsSetTheVolumesAndItsSwitchesTheKindsOfChat) {
  windows::TFrmSound& w = c->Main().SoundWindow();
  ui::TA2Label& music = w.MusicKnob();
  ui::TA2Label& effect = w.EffectKnob();
  EXPECT_EQ(music.Left, 80) << "the default volume, -2000";
  EXPECT_EQ(effect.Left, 80);
  // Pressed, dragged far to the left: the left end, silence; the setting is written when let go.
  w.Window().Form().Show();
  c->Main().Desktop().BringToFront(&w.Window().Form());
  const int fx = w.Window().Form().Left, fy = w.Window().Form().Top;
  // Takes the knob where it stands now, a few pixels inside its corner, so each drag starts from
  // where the last one left it. Window and knob positions are added because the pointer is fed in
  // screen coordinates.
  auto drag = [&](ui::TA2Label& knob, int by) {
    const int x = fx + knob.Left + 5, y = fy + knob.Top + 9;
    c->input.FeedMouseMove(x, y);
    c->input.FeedMouseButton(true, platform::MouseButton::kLeft, x, y, 1);
    c->input.FeedMouseMove(x + by, y);
    c->input.FeedMouseButton(false, platform::MouseButton::kLeft, x + by, y, 1);
  };
  // The knob stops at 25, the left end. At 50 a pixel that would give -2000 - 55 * 50 = -4750, but
  // this end counts as silence and sets -10000.
  drag(music, -200);
  EXPECT_EQ(music.Left, 25);
  EXPECT_EQ(c->Session().BaseVolume, -10000);
  // The loop keeps the last volume request, the one in force after the drag.
  int music_volume = 0;
  for (const auto& r : c->audio.Requests())
    if (r.what == "music-volume") music_volume = r.value;
  EXPECT_EQ(music_volume, -10000) << "the music follows at once";
  // From 25 the drag would reach 325, but it stops at 114, which is 34 pixels right of the default
  // 80: -2000 + 34 * 50 = -300.
  drag(music, 300);
  EXPECT_EQ(music.Left, 114) << "its right end for an 11-pixel knob";
  EXPECT_EQ(c->Session().BaseVolume, -300);
  // 80 + 14 = 94, and 14 pixels at 50 each turn -2000 into -1300.
  drag(effect, 14);
  EXPECT_EQ(effect.Left, 94);
  EXPECT_EQ(c->Session().EffectVolume, -1300);
  // Read while the client still runs, so these values come from letting go of the knobs and not
  // from the writing back at shutdown.
  shell::TIniFile ini((tmp / "install" / "ClientIni.ini").string());
  EXPECT_EQ(ini.ReadInteger("SOUND", "BASEVOLUME", 0), -300);
  EXPECT_EQ(ini.ReadInteger("SOUND", "EFFECTVOLUME", 0), -1300);

  // A switch flips its kind of chat line, and its face with it.
  ui::TA2Button& guild = w.Window().Get<ui::TA2Button>("BtnGuild");
  ASSERT_TRUE(c->Session().ShowGuild);
  // A copy, since the button's picture changes with each click. The index used below, width * 10 +
  // 5, is the pixel at column 5 of row 10.
  const graphics::TA2Image on = *guild.UpImage();
  c->Click(fx + guild.Left + 30, fy + guild.Top + 10);
  EXPECT_FALSE(c->Session().ShowGuild);
  EXPECT_NE(guild.UpImage()->Bits()[guild.Width * 10 + 5], on.Bits()[guild.Width * 10 + 5])
      << "sunken";
  EXPECT_TRUE(c->Session().ShowShout && c->Session().ShowNotice && c->Session().ShowNormal);
  c->Click(fx + guild.Left + 30, fy + guild.Top + 10);
  EXPECT_TRUE(c->Session().ShowGuild);
  EXPECT_EQ(guild.UpImage()->Bits()[guild.Width * 10 + 5], on.Bits()[guild.Width * 10 + 5])
      << "raised again";
  // MORVANE_SOUND_PNG=path writes a frame with the window, to look at.
  if (const char* path = std::getenv("MORVANE_SOUND_PNG")) {
    // Switches guild chat off again, so that the written frame shows one sunken button beside
    // raised ones; the 60 ms after it give two frames to draw it.
    c->Click(fx + guild.Left + 30, fy + guild.Top + 10);
    loop.Advance(60);
    EXPECT_TRUE(c->display.WritePng(path));
  }
}

}  // namespace
}  // namespace game::test
