// Windows keep their pictures between frames and build them again only when something in them
// changed. Over a session of log-on, typing, hovering, scrolling and windows opening and
// closing, every kept picture is built afresh in the same frame as well and must equal it.
#include <map>

#include "play_helpers.h"
#include "windows/history_window.h"
#include "windows/mini_map.h"

namespace game::test {
namespace {

namespace vk = platform::vk;

struct KeptPictures : PlayTest {
  static std::vector<std::pair<std::string, ui::TA2Form*>> Painters(Client& c) {
    std::vector<std::pair<std::string, ui::TA2Form*>> all;
    for (const auto& w : c.Main().Windows()) all.push_back({w.class_name, w.painter});
    all.push_back({"TMessageBox", &c.Main().MessageBox().Window().Painter()});
    return all;
  }
  static void Verify(Client& c) {
    for (auto& [name, p] : Painters(c)) p->VerifyKept = true;
    c.Main().VerifyKeptGround = true;
  }
  void AltKey(Client& c, int key) {
    c.input.FeedKey(true, vk::kLMenu);
    c.Key(key);
    c.input.FeedKey(false, vk::kLMenu);
    RunFor(300);
  }
  // The pointer sweeps a row of the screen, a few frames at each stop.
  void Sweep(Client& c, int y, int from_x, int to_x, int step) {
    for (int x = from_x; x <= to_x; x += step) {
      c.input.FeedMouseMove(x, y);
      RunFor(40);
    }
  }
  void TypeSlowly(Client& c, const std::string& text) {
    for (char ch : text) {
      c.Type(std::string(1, ch));
      RunFor(50);
    }
  }
};

TEST_F(KeptPictures, EqualPicturesBuiltAfreshFrameByFrame) {
  StartServers();
  auto c = MakeClient("keeper", Verify);
  ASSERT_TRUE(RunUntil([&] { return c->Session().ConnectPhase == 1; }));
  // The log-on: the pointer over the buttons and the keyboard, the name typed, Tab, the
  // password typed and corrected.
  logon::TFrmLogOn& logon = c->Main().LogOn();
  Sweep(*c, 300, 100, 600, 23);
  Sweep(*c, 420, 20, 620, 31);
  Press(*c, At(logon.Window(), logon.Account()));
  TypeSlowly(*c, "keeper");
  c->Key(vk::kBack);
  TypeSlowly(*c, "r");
  RunFor(900);  // the caret blinks
  c->Key(vk::kTab);
  TypeSlowly(*c, "secret");
  c->input.FeedKey(true, vk::kShift);
  RunFor(100);
  c->input.FeedKey(false, vk::kShift);
  logon.LogOnRequest();
  ASSERT_TRUE(RunUntil([&] { return c->Main().SelChar().Window().Form().Visible; }));
  // The selection: the name typed, a character made and chosen.
  logon::TFrmSelChar& sel = c->Main().SelChar();
  Press(*c, At(sel.Window(), sel.NameEdit()));
  TypeSlowly(*c, "keeper");
  Sweep(*c, 240, 0, 640, 29);
  sel.Create();
  ASSERT_TRUE(RunUntil([&] { return sel.List().ItemCount() == 1; }));
  RunFor(300);
  sel.Select();
  ASSERT_TRUE(RunUntil([&] { return c->Main().MapEntered(); }));
  RunFor(500);

  // The map: a walk with the right button held, the bottom bar hovered, a chat line typed
  // and sent, Korean too.
  const int start_x = c->Session().PlayerX;
  c->input.FeedMouseMove(120, 120);
  c->input.FeedMouseButton(true, platform::MouseButton::kRight, 120, 120, 1);
  RunFor(1500);
  c->input.FeedMouseButton(false, platform::MouseButton::kRight, 120, 120, 1);
  RunFor(600);
  EXPECT_NE(c->Session().PlayerX, start_x) << "the player walked";
  Sweep(*c, 363 + 100, 0, 640, 17);
  Sweep(*c, 363 + 30, 0, 640, 23);
  c->Main().Bottom().FocusChat();
  TypeSlowly(*c, "hello there");
  c->Type("안녕");
  RunFor(600);
  c->Key(vk::kReturn);
  RunFor(300);
  // The attribute window's pages, hovered.
  for (int page : {'1', '2', '3', '6'}) {
    AltKey(*c, page);
    Sweep(*c, 100, 440, 640, 13);
    Sweep(*c, 200, 440, 640, 13);
  }
  // The history, scrolled by the wheel, then closed.
  AltKey(*c, 'C');
  ASSERT_TRUE(c->Main().History().Visible());
  const toolkit::TForm& history = c->Main().History().Window().Form();
  c->input.FeedMouseMove(history.Left + history.Width / 2, history.Top + history.Height / 2);
  for (int i = 0; i < 6; ++i) {
    c->input.FeedWheel(i < 3 ? 1 : -1);
    RunFor(60);
  }
  Sweep(*c, history.Top + history.Height / 2, history.Left, history.Left + history.Width, 11);
  AltKey(*c, 'C');
  // The mini map, opened and closed; the character window; the quit question, answered no.
  AltKey(*c, 'M');
  ASSERT_TRUE(RunUntil([&] { return c->Main().MiniMap().Visible(); }));
  Sweep(*c, 100, 0, 640, 19);
  AltKey(*c, 'M');
  AltKey(*c, 'I');
  Sweep(*c, 150, 0, 640, 19);
  AltKey(*c, 'I');
  AltKey(*c, 'X');
  RunFor(300);
  c->Key(vk::kEscape);
  RunFor(300);
  AltKey(*c, 'X');
  RunFor(300);
  c->Key(vk::kEscape);
  RunFor(300);

  int64_t kept = 0, composed = 0;
  std::map<std::string, ui::TA2Form::TKeepCounts> by_window;
  for (auto& [name, p] : Painters(*c)) {
    const auto& k = p->KeepCounts();
    EXPECT_EQ(k.stale, 0) << name << ": a kept picture differed from one built afresh, " << k.kept
                          << " kept, " << k.composed << " built";
    kept += k.kept;
    composed += k.composed;
    by_window[name] = k;
  }
  // Keeping happened where the time goes, and the pictures were also built when they changed.
  for (const char* name : {"TFrmLogOn", "TFrmSelChar", "TFrmBottom", "TFrmAttrib"}) {
    EXPECT_GT(by_window[name].kept, by_window[name].composed) << name;
    EXPECT_GT(by_window[name].composed, 5) << name;
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(composed, 0);
  // The ground, kept while the player stood and drawn while the view moved.
  const auto& ground = c->Main().GroundCounts();
  EXPECT_EQ(ground.stale, 0) << ground.kept << " kept, " << ground.composed << " drawn";
  EXPECT_GT(ground.kept, 100);
  EXPECT_GT(ground.composed, 0);
}

}  // namespace
}  // namespace game::test
