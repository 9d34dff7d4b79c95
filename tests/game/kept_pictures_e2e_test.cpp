// Windows keep their pictures between frames and build them again only when something in them
// changed. Over a session of log-on, typing, hovering, scrolling and windows opening and
// closing, every kept picture is built afresh in the same frame as well and must equal it.
#include <cstring>
#include <map>

#include "assetgen/sample_entry.h"
#include "net/server_messages.h"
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

namespace game::test {
namespace {

// Two clients alike, fed the same messages and keys on one clock; one draws its scene only
// where the windows leave it to be seen, the other over the whole frame. Their frames must be
// equal at every step.
struct SceneClipTest : ::testing::Test {
  ::test::TempDir tmp;
  platform::ManualClock clock;
  platform::EventLoop loop{clock};
  std::unique_ptr<Client> clipped, whole;

  void SetUp() override {
    LinkInstallation(tmp / "clipped", ::test::ClosedPort());
    LinkInstallation(tmp / "whole", ::test::ClosedPort());
    clipped = std::make_unique<Client>(clock, loop, tmp / "clipped");
    whole = std::make_unique<Client>(clock, loop, tmp / "whole");
    whole->Main().ClipScene = false;
    loop.Advance(300);
  }
  void TearDown() override {
    clipped.reset();
    whole.reset();
  }
  template <class M>
  void Both(const M& message) {
    const auto bytes = net::WriteMessage(message);
    clipped->Main().Dispatch(bytes);
    whole->Main().Dispatch(bytes);
  }
  void KeyBoth(int vk, bool alt = false) {
    for (Client* c : {clipped.get(), whole.get()}) {
      if (alt) c->input.FeedKey(true, platform::vk::kLMenu);
      c->Key(vk);
      if (alt) c->input.FeedKey(false, platform::vk::kLMenu);
    }
  }
  // Frames for `ms`, compared at every step; the number of steps that differed.
  int Run(int ms) {
    int differing = 0;
    for (int t = 0; t < ms; t += 30) {
      loop.Advance(30);
      const graphics::TA2Image& a = clipped->Main().Frame();
      const graphics::TA2Image& b = whole->Main().Frame();
      differing += std::memcmp(a.Bits(), b.Bits(),
                               static_cast<size_t>(a.Width()) * a.Height() * sizeof(uint16_t)) != 0;
    }
    return differing;
  }
};

TEST_F(SceneClipTest, TheSceneUnderTheWindowsIsNotDrawnAndNothingShowsIt) {
  Both(assetgen::SampleMapEntry(1000001, "hero"));
  // Figures all over the view and beyond its edges, some unseen (shimmering), speaking.
  for (int i = 0; i < 40; ++i) {
    net::SCharacterEnters c;
    c.id = i == 0 ? 1000001u : static_cast<uint32_t>(500000 + i);
    c.name = "villager";
    c.x = static_cast<uint16_t>(100 + i % 10 * 2 - 9);
    c.y = static_cast<uint16_t>(104 + i / 10 * 4 - 6);
    c.direction = static_cast<uint16_t>(i % 8);
    for (int p = 0; p < 10; ++p) {
      c.feature.bytes[5 + 2 * p] = static_cast<uint8_t>(1 + (i + p) % 2);
      c.feature.bytes[6 + 2 * p] = static_cast<uint8_t>(48 + (i * 7 + p) % 200);
    }
    if (i % 3 == 1) c.feature.bytes[44] = 2;  // seen shimmering
    Both(c);
  }
  for (int i = 1; i < 40; i += 4) {
    net::SCharacterEffect e;
    e.id = static_cast<uint32_t>(500000 + i);
    e.effect = static_cast<uint16_t>(i % 2 == 0 ? 5 : 6);
    e.param = 5;
    Both(e);
    net::SSpeechBubble b;
    b.id = static_cast<uint32_t>(500000 + i);
    b.text = "Hello from the edge of the view";
    Both(b);
  }
  net::SWeather rain;
  rain.fall_speed = 6;
  rain.max_particles = 200;
  rain.duration = 100000000;
  Both(rain);
  EXPECT_EQ(Run(900), 0) << "with the bottom bar and the attribute window";
  const auto clip = clipped->Main().LastSceneClip();
  EXPECT_LT(clip[2], 640) << "the attribute window hides the right";
  EXPECT_LT(clip[3], 480) << "the bottom bar hides the bottom";
  // Walking figures, then the mini map over the scene (darkening it: it hides nothing).
  for (int i = 1; i < 40; i += 3) {
    net::SCharacterWalks w;
    w.id = static_cast<uint32_t>(500000 + i);
    w.direction = static_cast<uint16_t>(i % 8);
    w.x = static_cast<uint16_t>(100 + i % 10 - 2);
    w.y = static_cast<uint16_t>(104 + i / 10);
    Both(w);
  }
  EXPECT_EQ(Run(600), 0) << "walking";
  KeyBoth('M', true);
  net::SMapMarks marks;
  marks.marks = "mark:60:70,mark:80:90";
  Both(marks);
  EXPECT_EQ(Run(600), 0) << "with the mini map";
  // The attribute window hidden: the scene reaches the right edge again.
  KeyBoth(platform::vk::kOem3, true);
  EXPECT_EQ(Run(900), 0) << "without the attribute window";
  EXPECT_EQ(clipped->Main().LastSceneClip()[2], 640);
  KeyBoth(platform::vk::kOem3, true);
  EXPECT_EQ(Run(600), 0) << "with it again";
}

}  // namespace
}  // namespace game::test
