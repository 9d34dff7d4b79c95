// The bottom bar and the chat history on a client without a server: what the server would have
// received is recorded at the session's send. Keys go in through the platform's input as a
// player types them.
#include <fstream>
#include <limits>
#include <sstream>

#include "assetgen/sample_entry.h"
#include "client_fixture.h"
#include "data/archive.h"
#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/connection.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/char_list.h"
#include "shell/ini_file.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/a2_listbox.h"
#include "windows/bottom_bar.h"
#include "windows/chat_manager.h"
#include "windows/game_keys.h"
#include "windows/history_window.h"
#include "windows/screen_capture.h"
#include "windows/sound_window.h"

namespace game::test {
namespace {

using platform::K;
namespace vk = platform::vk;

struct BarTest : OfflineTest {
  std::vector<std::vector<uint8_t>> sent;

  void SetUp() override {
    OfflineTest::SetUp();
    Ready();
  }
  // The bar on screen with the keyboard, as after a map entry; English typing.
  void Ready() {
    c->Session().SendHook = [this](const std::vector<uint8_t>& m) {
      sent.push_back(m);
      return true;
    };
    c->Main().WindowOf("TFrmBottom")->Show();
    Bar().FocusChat();
    c->input.SetImeMode(platform::ImeMode::kAlpha);
  }
  // A new client on the same installation, with settings changed in between (the one going
  // writes its own first).
  void Restart(const std::vector<std::pair<std::string, std::string>>& keyset) {
    c.reset();
    {
      shell::TIniFile ini(platform::Files((tmp / "install").string()), ".\\ClientIni.ini");
      for (const auto& [key, value] : keyset) ini.WriteString("KEYSET", key, value);
      ini.UpdateFile();
    }
    c = std::make_unique<Client>(clock, loop, tmp / "install");
    loop.Advance(300);
    Ready();
  }
  windows::TFrmBottom& Bar() { return c->Main().Bottom(); }
  windows::TGameKeys& Keys() { return c->Main().Keys(); }
  windows::TScreenCapture& Capture() { return c->Main().Capture(); }
  windows::TChatManager& Chat() { return c->Main().Chat(); }
  std::string Line() { return Bar().ChatEdit().Text(); }

  // A key as the keyboard gives it: modifiers held around it, and its character when plain.
  void Press(int key, uint32_t mods = 0, char ch = 0) {
    platform::Input& in = c->input;
    if (mods & platform::kShift) in.FeedKey(true, vk::kLShift);
    if (mods & platform::kCtrl) in.FeedKey(true, vk::kLControl);
    if (mods & platform::kAlt) in.FeedKey(true, vk::kLMenu);
    in.FeedKey(true, key, false, ch);
    if (ch && !(mods & (platform::kCtrl | platform::kAlt))) in.FeedText(std::string(1, ch));
    in.FeedKey(false, key);
    if (mods & platform::kAlt) in.FeedKey(false, vk::kLMenu);
    if (mods & platform::kCtrl) in.FeedKey(false, vk::kLControl);
    if (mods & platform::kShift) in.FeedKey(false, vk::kLShift);
  }
  // Typed in English (the chat line starts in Korean input whenever it takes the focus).
  void Type(const std::string& text) {
    c->input.SetImeMode(platform::ImeMode::kAlpha);
    for (char ch : text) {
      const bool upper = ch >= 'A' && ch <= 'Z';
      const int key = ch >= 'a' && ch <= 'z' ? ch - 32
                      : ch == '/'            ? int{vk::kOem2}
                      : ch == ' '            ? int{vk::kSpace}
                                             : static_cast<int>(ch);
      Press(key, upper ? uint32_t{platform::kShift} : 0u, ch);
    }
  }
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& m : sent)
      if (!m.empty() && m[0] == 12) out.push_back(net::ReadMessage<net::CSay>(m).text);
    return out;
  }
  void Whisper(const std::string& text) {
    net::SAddressedChat m;
    m.name = "x";
    m.text = text;
    c->Main().Dispatch(net::WriteMessage(m));
  }
};

// ---- Whispers ----

TEST_F(BarTest, SlashSlashAnswersTheLastSenderOrStartsAnEmptyWhisper) {
  Type("//");
  EXPECT_EQ(Line(), K("@쪽지") + " ") << "nobody whispered yet";
  Press(vk::kEscape);
  EXPECT_EQ(Line(), "");
  Whisper("kim\" hello there");
  Whisper("lee> and you");  // an answer of ours: lee is a partner, not the last sender
  Type("//");
  EXPECT_EQ(Line(), K("@쪽지") + " kim ");
  // Only a line holding exactly "/" turns into a whisper.
  Press(vk::kEscape);
  Type("a//");
  EXPECT_EQ(Line(), "a//");
}

TEST_F(BarTest, WhisperLinesAreColouredByDirectionAndOtherMarksAddNothing) {
  struct Case {
    const char* text;
    bool added;
    uint16_t colour;
    const char* partner;
    const char* sender;
  };
  const Case cases[] = {
      {"kim\" hello there", true, graphics::Pack(18, 17, 0), "kim", "kim"},
      {"lee> fine", true, graphics::Pack(22, 22, 0), "lee", "kim"},
      {"park! hi", false, 0, "lee", "kim"},
      {"", false, 0, "lee", "kim"},
  };
  for (const Case& k : cases) {
    const size_t before = Chat().Lines().size();
    Whisper(k.text);
    ASSERT_EQ(Chat().Lines().size(), before + (k.added ? 1 : 0)) << k.text;
    if (k.added) {
      EXPECT_EQ(Chat().Lines().back().text, k.text);
      EXPECT_EQ(Chat().Lines().back().Colour(), k.colour) << k.text;
    }
    EXPECT_EQ(Chat().LastWhisperName(), k.partner) << k.text;
    EXPECT_EQ(Chat().LastSender(), k.sender) << k.text;
  }
}

TEST_F(BarTest, UpAndDownStepThroughWhisperPartners) {
  for (const char* n : {"kim", "lee", "park"}) Chat().AddWhisperName(n, false);
  const std::string w = K("@쪽지") + " ";
  struct Step {
    int key;
    std::string line;
  };
  const Step steps[] = {{vk::kUp, w + "park "},  {vk::kUp, w + "lee "},   {vk::kUp, w + "kim "},
                        {vk::kUp, w + "kim "},   {vk::kDown, w + "lee "}, {vk::kDown, w + "park "},
                        {vk::kDown, w + "park "}};
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(Line(), s.line);
  }
  // Other text is left alone.
  Press(vk::kEscape);
  Type("hi");
  Press(vk::kUp);
  EXPECT_EQ(Line(), "hi");
}

// ---- Sending, the locked line, shortcuts ----

TEST_F(BarTest, EnterSaysTheLineAndALineNeverOutgrowsOneMessage) {
  Type("hello");
  Press(vk::kReturn);
  Press(vk::kReturn);  // an empty line sends nothing
  EXPECT_EQ(Said(), (std::vector<std::string>{"hello"}));
  EXPECT_EQ(Line(), "");
  // A line the connection refused stays for another Enter.
  c->Session().SendHook = [](const std::vector<uint8_t>&) { return false; };
  Type("again");
  Press(vk::kReturn);
  EXPECT_EQ(Line(), "again");
  Ready();
  Press(vk::kReturn);
  EXPECT_EQ(Said().back(), "again");
  EXPECT_EQ(Line(), "");
  sent.clear();
  // Far more than a message carries: the line keeps what one message can take, and all of it
  // goes out.
  Bar().ChatEdit().SetText(std::string(5000, 'a'));
  EXPECT_EQ(Line().size(), windows::TFrmBottom::MaxChatBytes());
  Bar().ChatEdit().SetText(std::string(windows::TFrmBottom::MaxChatBytes() - 1, 'a') + K("가"));
  EXPECT_EQ(Line().size(), windows::TFrmBottom::MaxChatBytes() - 1) << "no half of a character";
  Bar().ChatEdit().SetText(std::string(windows::TFrmBottom::MaxChatBytes(), 'b'));
  Press(vk::kReturn);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Said().back().size(), windows::TFrmBottom::MaxChatBytes());
  EXPECT_LE(sent.back().size(), static_cast<size_t>(net::TConnection::kMaxMessage));
}

TEST_F(BarTest, TheLockedLineTurnsKeysIntoShortcutsAndOpensForOneMessage) {
  // Slot 2 holds "fire", slot 3 a magic the player no longer has.
  Restart({{"3", "fire,9"}, {"4", "gone,9"}});
  std::vector<int> used;
  Bar().Links.FindMagic = [](const std::string& name) { return name == "fire" ? 7 : -1; };
  Bar().Links.UseMagic = [&](int index) { used.push_back(index); };
  Press('K', platform::kAlt);
  ASSERT_TRUE(Bar().ChatLocked());
  EXPECT_TRUE(Bar().ChatEdit().ReadOnly);
  EXPECT_TRUE(Bar().ChatStandIn().Focused());
  Type("hi");
  EXPECT_EQ(Line(), "") << "nothing is typed while locked";
  // 3 clicks slot 2 and uses its magic; 4 finds slot 3's magic gone and empties the slot.
  Press('3', 0, '3');
  Press('4', 0, '4');
  EXPECT_EQ(used, std::vector<int>{7});
  EXPECT_EQ(Bar().Shortcut(2).name, "fire");
  EXPECT_EQ(Bar().Shortcut(3).name, "");
  // Shift+3 opens the line with "#" (the character itself is not typed twice).
  Press('3', platform::kShift, '#');
  EXPECT_EQ(Line(), "#");
  EXPECT_FALSE(Bar().ChatEdit().ReadOnly);
  Type("hi");
  Press(vk::kReturn);
  EXPECT_EQ(Said().back(), "#hi");
  EXPECT_TRUE(Bar().ChatEdit().ReadOnly) << "locked again after one message";
  EXPECT_TRUE(Bar().ChatStandIn().Focused());
  // Enter opens it for exactly one message.
  Press(vk::kReturn);
  EXPECT_FALSE(Bar().ChatEdit().ReadOnly);
  Type("yo");
  Press(vk::kReturn);
  EXPECT_EQ(Said().back(), "yo");
  EXPECT_TRUE(Bar().ChatEdit().ReadOnly);
  // "/" opens a command line; its "/" is not a second one.
  Press(vk::kOem2, 0, '/');
  EXPECT_EQ(Line(), "/");
  Press(vk::kEscape);
  // Alt+K unlocks: digits are typed again.
  Press(vk::kReturn);
  Press(vk::kReturn);
  Press('K', platform::kAlt);
  EXPECT_FALSE(Bar().ChatLocked());
  Type("3");
  EXPECT_EQ(Line(), "3");
}

TEST_F(BarTest, ShortcutSlotsComeFromKeysetAndGoBackToIt) {
  Restart({{"1", K("무영검법") + ",12"},
           {"2", "bare"},
           {"3", "word,abc"},
           {"4", "abcdefghijklmnopqrstuvwxyz,3"},
           {"5", "a,b,7"}});
  struct Expect {
    std::string name;
    int icon;
  };
  const Expect expect[] = {{K("무영검법"), 12},
                           {"bare", 0},
                           {"word", 0},
                           {"abcdefghijklmnopqrs", 3},
                           {"a", 0},
                           {"", 0},
                           {"", 0},
                           {"", 0}};
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(Bar().Shortcut(s).name, expect[s].name) << "slot " << s;
    EXPECT_EQ(Bar().Shortcut(s).icon, expect[s].icon) << "slot " << s;
  }
  // Ctrl+1 uses slot 0 by its name; Ctrl+2 finds no magic "bare" and empties the slot.
  std::vector<int> used;
  Bar().Links.FindMagic = [](const std::string& name) { return name == K("무영검법") ? 4 : -1; };
  Bar().Links.UseMagic = [&](int index) { used.push_back(index); };
  Press('1', platform::kCtrl);
  Press('2', platform::kCtrl);
  EXPECT_EQ(used, std::vector<int>{4});
  EXPECT_EQ(Bar().Shortcut(1).name, "");
  // A shortcut dropped on the game view is taken off its slot (as the view does).
  Bar().ClearShortcut(3);
  c.reset();
  shell::TIniFile ini(platform::Files((tmp / "install").string()), ".\\ClientIni.ini");
  EXPECT_EQ(ini.ReadString("KEYSET", "1", "?"), K("무영검법") + ",12");
  EXPECT_EQ(ini.ReadString("KEYSET", "2", "?"), ",0");
  EXPECT_EQ(ini.ReadString("KEYSET", "4", "?"), ",0");
  EXPECT_EQ(ini.ReadString("KEYSET", "8", "?"), ",0");
  c = std::make_unique<Client>(clock, loop, tmp / "install");
}

TEST_F(BarTest, FunctionKeysAndAHeldF5FourTimesASecond) {
  std::vector<int> bindings;
  int bows = 0;
  Keys().Links.UseBinding = [&](int b) { bindings.push_back(b); };
  Keys().Links.Bow = [&] { ++bows; };
  // F5 held for a second: the keyboard repeats it every 30 ms.
  c->input.FeedKey(true, vk::kF1 + 4);
  for (int t = 0; t < 1000; t += 30) {
    loop.Advance(30);
    c->input.FeedKey(true, vk::kF1 + 4, true);
  }
  c->input.FeedKey(false, vk::kF1 + 4);
  EXPECT_EQ(bindings, (std::vector<int>{0, 0, 0, 0})) << "at most four times a second";
  // Over a slot of the attribute window F-keys do nothing.
  Keys().Links.PointerOverAttribSlot = [] { return true; };
  loop.Advance(300);
  Press(vk::kF12);
  EXPECT_EQ(bindings.size(), 4u);
  // F1 asks for help, F2..F4 go to the server, F4 also bows.
  sent.clear();
  for (int f : {vk::kF1, vk::kF1 + 1, vk::kF1 + 3}) {
    loop.Advance(300);
    Press(f);
  }
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(net::ReadMessage<net::CCommand>(sent[0]).text, "open");
  EXPECT_EQ(net::ReadMessage<net::CFunctionKey>(sent[1]).key, 113);
  EXPECT_EQ(net::ReadMessage<net::CFunctionKey>(sent[2]).key, 115);
  EXPECT_EQ(bows, 1);
}

TEST_F(BarTest, AltKeysOpenWindowsAndAskForTheMiniMap) {
  std::vector<std::pair<int, std::string>> pages;
  Keys().Links.ShowAttribPage = [&](int p, const std::string& title) {
    pages.push_back({p, title});
  };
  Press('1', platform::kAlt);
  Press('Q', platform::kAlt);
  Press('W', platform::kAlt);
  EXPECT_EQ(pages, (std::vector<std::pair<int, std::string>>{
                       {1, K("아이템")}, {5, K("술장법")}, {6, K("절세무공")}}));
  Press('C', platform::kAlt);
  EXPECT_TRUE(c->Main().History().Visible());
  Press(vk::kEscape);
  EXPECT_FALSE(c->Main().History().Visible()) << "Escape hides the history";
  Press('M', platform::kAlt);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0][0], 38);
  // The flat buttons' hints go to the status line.
  ui::TA2Button& item = c->Main().Bottom().Window().Get<ui::TA2Button>("BtnItem");
  c->input.FeedMouseMove(499 + 10, 363 + 93 + 10);
  c->input.FeedMouseMove(499 + 11, 363 + 93 + 10);
  EXPECT_EQ(c->Session().StatusText, item.Hint);
  EXPECT_EQ(item.Hint, K("아이템"));
}

// Only Alt+Enter and Alt+M end a key's way through the chat line; other Alt keys go on: Alt+Up
// picks a whisper partner, Alt+F5 uses its binding.
TEST_F(BarTest, AltKeysOtherThanEnterAndMGoOnToTheLaterSteps) {
  Chat().AddWhisperName("kim", false);
  Press(vk::kUp, platform::kAlt);
  EXPECT_EQ(Line(), K("@쪽지") + " kim ");
  std::vector<int> bindings;
  Keys().Links.UseBinding = [&](int b) { bindings.push_back(b); };
  loop.Advance(300);
  Press(vk::kF1 + 4, platform::kAlt);
  EXPECT_EQ(bindings, std::vector<int>{0});
  // Alt+Enter switches the screen and does nothing else: the line is neither said nor emptied.
  int toggles = 0;
  Keys().Links.ToggleFullScreen = [&] { ++toggles; };
  sent.clear();
  Press(vk::kReturn, platform::kAlt);
  EXPECT_EQ(toggles, 1);
  EXPECT_TRUE(Said().empty());
  EXPECT_EQ(Line(), K("@쪽지") + " kim ");
}

// Shortcut slots kept from the last game show their icons once there are icons (the first map
// entry), on screen.
TEST_F(BarTest, KeptShortcutsShowTheirIconsOnceThereAreIcons) {
  Restart({{"1", K("무영검법") + ",1"}});
  loop.Advance(60);
  auto slot = [&] {
    std::vector<uint16_t> px;
    for (int y = 363; y < 363 + 24; ++y)
      for (int x = 167; x < 167 + 24; ++x) px.push_back(c->Main().Frame().Pixel(x, y));
    return px;
  };
  const auto empty = slot();
  net::SEnterMap e = assetgen::SampleMapEntry(1000001, "hero");
  c->Main().Dispatch(net::WriteMessage(e));
  loop.Advance(60);
  const auto shown = slot();
  int changed = 0;
  for (size_t i = 0; i < shown.size(); ++i) changed += shown[i] != empty[i];
  EXPECT_GT(changed, 50) << "the magic's icon in slot 0";
  EXPECT_NE(c->Main().Bottom().Window().Get<ui::TA2ILabel>("lblShortcut0").A2Image(), nullptr);
}

// ---- Status ----

TEST_F(BarTest, GaugesShowHundredthsAndAnEnergyExcessOverItsMaximum) {
  net::SVitals v;
  v.energy = 12000;
  v.energy_max = 10000;
  v.inner_power = 1205;
  v.inner_power_max = 5000;
  v.life = 9000;
  v.life_max = 10000;
  c->Main().Dispatch(net::WriteMessage(v));
  windows::TBarGauge& energy = Bar().Gauge("PGEnergy");
  EXPECT_EQ(energy.Max, 10000);
  EXPECT_EQ(energy.Position, 2000);
  EXPECT_EQ(energy.FillWidth(), 58 * 2 / 10) << "two tenths";
  EXPECT_EQ(energy.BarColor, ui::ToolkitColorToPixel(4473992));
  EXPECT_EQ(energy.BackColor, ui::ToolkitColorToPixel(4473924));
  EXPECT_EQ(energy.Hint, "120.00/100.00");
  EXPECT_EQ(Bar().Gauge("PGInPower").Hint, "12.05/50.00");
  EXPECT_EQ(Bar().Gauge("PgLife").Hint, "90.00/100.00");
  // Within its maximum, energy is an ordinary bar on black.
  v.energy = 5000;
  c->Main().Dispatch(net::WriteMessage(v));
  EXPECT_EQ(energy.Position, 5000);
  EXPECT_EQ(energy.BackColor, 0);
  EXPECT_EQ(energy.BarColor, ui::ToolkitColorToPixel(4473924));
  // Values far apart (a maximum that reads as negative): the excess stays within the gauge.
  v.energy = 1349526669;
  v.energy_max = 2374864269u;
  c->Main().Dispatch(net::WriteMessage(v));
  EXPECT_EQ(energy.Position, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(energy.FillWidth(), 0) << "no bar over a maximum below zero";
  // A life-only update shows whole numbers until the next status.
  net::SLife life;
  life.life = 8000;
  c->Main().Dispatch(net::WriteMessage(life));
  EXPECT_EQ(Bar().Gauge("PgLife").Hint, "8000/10000");
  EXPECT_EQ(Bar().Gauge("PgLife").Position, 8000);
}

TEST_F(BarTest, MagicsInUseFlashForOneAndAHalfSecondsAndShowTheirLevel) {
  Bar().Links.LevelOf = [](const std::string& name) {
    return name == "fire" ? std::string("23.45") : "0.0";
  };
  net::SShortcutNames names;
  names.names = "fire,wind,,earth";
  c->Main().Dispatch(net::WriteMessage(names));
  EXPECT_EQ(Bar().Label("UseMagic1").Caption, "fire");
  EXPECT_EQ(Bar().Label("UseMagic3").Caption, "");
  EXPECT_EQ(Bar().Label("UseMagic4").Caption, "earth");
  EXPECT_EQ(Bar().Gauge("PGSkillLevel2").Position, 3);
  EXPECT_EQ(Bar().Gauge("PGSkillLevel1").Position, 45);
  const int32_t start = platform::TicksOf(clock);
  Bar().FlashUsedMagic("wind", start);
  bool changed = false;
  for (int i = 0; i < 10; ++i) {
    Bar().FrameTick(start + i);
    changed = changed || Bar().Label("UseMagic2").FontColor != ui::TA2Form::kWhite;
  }
  EXPECT_TRUE(changed);
  EXPECT_EQ(Bar().Label("UseMagic1").FontColor, ui::TA2Form::kWhite);
  Bar().FrameTick(start + 151);
  EXPECT_EQ(Bar().Label("UseMagic2").FontColor, ui::TA2Form::kWhite);
}

// ---- History, overlay, capture ----

TEST_F(BarTest, HistoryFollowsNewLinesOnlyWhenShowingTheNewestAndClicksStartWhispers) {
  windows::TfrmHistory& h = c->Main().History();
  for (int i = 0; i < 30; ++i) Chat().AddLine("line " + std::to_string(i), 31, 0);
  Press('C', platform::kAlt);
  ui::TA2ListBox& list = h.List();
  EXPECT_EQ(list.TopIndex, 10);
  Chat().AddLine("[kim] shout", 31, 0);
  EXPECT_EQ(list.TopIndex, 11) << "the newest line stays in sight";
  // The wheel over the bar scrolls up one line; new lines leave that view alone.
  c->input.FeedMouseMove(300, 400);
  c->input.FeedWheel(1);
  EXPECT_EQ(list.TopIndex, 10);
  Chat().AddLine("lee :hi", 31, 0);
  EXPECT_EQ(list.TopIndex, 10);
  c->input.FeedWheel(-1);
  c->input.FeedWheel(-1);
  c->input.FeedWheel(-1);
  EXPECT_EQ(list.TopIndex, 12) << "not beyond the last twenty";
  // Clicking a line that names its speaker starts a whisper to it.
  struct Case {
    int index;
    std::string line;
  };
  const Case cases[] = {{30, K("@쪽지") + " kim "}, {31, K("@쪽지") + " lee "}, {29, ""}};
  for (const Case& k : cases) {
    Bar().ChatEdit().SetText("");
    const int y = 20 + (k.index - list.TopIndex) * 16 + 8;
    c->Click(100, y);
    EXPECT_EQ(Line(), k.line) << k.index;
  }
  // The keyboard stays with the chat line.
  Press('A', 0, 'a');
  EXPECT_EQ(Line(), "a");
}

TEST_F(BarTest, TheSoundWindowSwitchesTheChatLogAndTheSettingIsKept) {
  auto log_has = [&](const std::string& text) {
    for (const std::string& name : c->files.List(".\\capture", "chat-*.txt")) {
      const auto bytes = c->files.ReadAll(".\\capture\\" + name);
      if (bytes && std::string(bytes->begin(), bytes->end()).find(text) != std::string::npos)
        return true;
    }
    return false;
  };
  Chat().AddLine("kept", 31, 0);
  EXPECT_TRUE(log_has(" kept\n"));
  // The switch in the sound window, clicked as a player does.
  toolkit::TForm& sound = c->Main().SoundWindow().Window().Form();
  sound.Show();
  ui::TA2Button& b = c->Main().SoundWindow().Window().Get<ui::TA2Button>("BtnChatLog");
  c->Click(sound.Left + b.Left + 5, sound.Top + b.Top + 5);
  EXPECT_FALSE(c->Session().ChatLog);
  Chat().AddLine("not kept", 31, 0);
  EXPECT_FALSE(log_has("not kept"));
  c.reset();
  shell::TIniFile ini(platform::Files((tmp / "install").string()), ".\\ClientIni.ini");
  EXPECT_EQ(ini.ReadInteger("CHAT", "LOG", 1), 0);
  c = std::make_unique<Client>(clock, loop, tmp / "install");
  EXPECT_FALSE(c->Session().ChatLog);
}

// The player's options for the world: walking over the dead and marking the scenery's cells,
// switched in the sound window, taken by the scene, kept in the settings.
TEST_F(BarTest, TheWorldOptionsAreSwitchedInTheSoundWindowAndKept) {
  c->Main().Dispatch(net::WriteMessage(assetgen::SampleMapEntry(1000001, "hero")));
  net::SCharacterEnters body;
  body.id = 500001;
  body.name = "body";
  body.x = 101;
  body.y = 104;
  body.feature.bytes[2] = 3;  // dead
  c->Main().Dispatch(net::WriteMessage(body));
  loop.Advance(60);
  scene::TCharList& scene = c->Main().Scene();
  EXPECT_FALSE(scene.IsCellFree(101, 104));
  toolkit::TForm& sound = c->Main().SoundWindow().Window().Form();
  sound.Show();
  for (const char* name : {"BtnWalkOverDead", "BtnMarkObjects"}) {
    ui::TA2Button& b = c->Main().SoundWindow().Window().Get<ui::TA2Button>(name);
    c->Click(sound.Left + b.Left + 5, sound.Top + b.Top + 5);
  }
  EXPECT_TRUE(c->Session().WalkOverDead);
  EXPECT_TRUE(c->Session().MarkObjects);
  loop.Advance(60);
  EXPECT_TRUE(scene.IsCellFree(101, 104)) << "the dead may be walked over";
  EXPECT_TRUE(scene.MarkObjects);
  c.reset();
  {
    shell::TIniFile ini(platform::Files((tmp / "install").string()), ".\\ClientIni.ini");
    EXPECT_EQ(ini.ReadInteger("OPTION", "WALKOVERDEAD", 0), 1);
    EXPECT_EQ(ini.ReadInteger("OPTION", "MARKOBJECTS", 0), 1);
  }
  c = std::make_unique<Client>(clock, loop, tmp / "install");
  EXPECT_TRUE(c->Session().WalkOverDead);
  EXPECT_TRUE(c->Session().MarkObjects);
}

TEST_F(BarTest, TheOverlayShowsTheLastTwentyLines) {
  for (int i = 0; i < 25; ++i) Chat().AddLine("line " + std::to_string(i), 31, 0);
  graphics::TA2Image img(640, 480);
  img.Clear(0);
  Chat().DrawOverlay(img);
  auto inked = [&](int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 200; ++x) n += img.Pixel(x, y) != 0;
    return n;
  };
  for (int i = 0; i < 20; ++i) EXPECT_GT(inked(20 + 16 * i, 36 + 16 * i), 0) << "row " << i;
  EXPECT_EQ(inked(20 + 16 * 20 + 2, 480), 0);
  // The lines come from pictures kept while they are shown: the same pixels as each line
  // drawn glyph by glyph in its shadow and then in grey, over any ground, drawn again or not.
  graphics::TA2Image ground(640, 480), expected(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      ground.Row(y)[x] = static_cast<uint16_t>(1 + (x * 7 + y * 13) % 30000);
  expected.Draw(&ground, 0, 0, false);
  for (int i = 0; i < 20; ++i) {
    c->client->Fonts().Glyphs.DrawText(expected, 21, 21 + 16 * i, "line " + std::to_string(i + 5),
                                       1057);
    c->client->Fonts().Glyphs.DrawText(expected, 20, 20 + 16 * i, "line " + std::to_string(i + 5),
                                       25368);
  }
  for (int round = 0; round < 2; ++round) {
    img.Draw(&ground, 0, 0, false);
    Chat().DrawOverlay(img);
    int different = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) different += img.Pixel(x, y) != expected.Pixel(x, y);
    EXPECT_EQ(different, 0) << "round " << round;
  }
  // The overlay is switched by a click on the bar's chat lines.
  EXPECT_FALSE(c->Session().ChatOverlay);
  c->Click(300, 363 + 40);
  EXPECT_TRUE(c->Session().ChatOverlay);
}

TEST_F(BarTest, ACaptureWritesTheBitmapAndARecordWithTheChat) {
  Chat().AddLine("kim :hello", 31, 0);
  c->Session().PlayerName = "tester";
  loop.Advance(60);
  Capture().Take("server words");
  const std::string name = Capture().LastCapture();
  ASSERT_FALSE(name.empty());
  const auto bmp = c->files.ReadAll(".\\capture\\" + name + ".bmp");
  const auto cib = c->files.ReadAll(".\\capture\\" + name + ".cib");
  ASSERT_TRUE(bmp && cib);
  ASSERT_GE(bmp->size(), 54u + 640u * 480u * 3u);
  EXPECT_EQ((*bmp)[0], 'B');
  EXPECT_EQ((*bmp)[18] | ((*bmp)[19] << 8), 640);
  EXPECT_EQ((*bmp)[22] | ((*bmp)[23] << 8), 480);
  std::vector<uint8_t> picture;
  std::string text, error;
  ASSERT_TRUE(data::TCIBFile::Read(*cib, &picture, &text, &error)) << error;
  EXPECT_EQ(picture, *bmp);
  EXPECT_NE(text.find("kim :hello\r\n"), std::string::npos);
  EXPECT_NE(text.find("server words\r\n"), std::string::npos);
  EXPECT_NE(text.find("ID : tester\r\n"), std::string::npos);
  // The name: year, month, day, hour, minute and second with their unit words.
  EXPECT_EQ(name.size(), 4 + 5 * 2 + 6 * 2u);
  EXPECT_EQ(name.substr(4, 2), K("년"));
  EXPECT_EQ(Chat().Lines().back().text, K("화면을 캡쳐했습니다. 파일(") + name + ")");
  // Asked again within a second, nothing is taken; a second later it is.
  const size_t lines = Chat().Lines().size();
  loop.Advance(990);
  Capture().Take("again");
  EXPECT_EQ(Chat().Lines().size(), lines);
  loop.Advance(20);
  Capture().Take("again");
  EXPECT_EQ(Chat().Lines().size(), lines + 1);
}

TEST_F(BarTest, ACaptureFolderThatCannotBeMadeStopsOnlyTheCapture) {
  std::ofstream(tmp / "install" / "capture") << "a file in the way";
  Capture().Take("");
  EXPECT_EQ(Capture().LastCapture(), "");
  EXPECT_FALSE(Chat().Lines().empty()) << "the player is told";
  // The game goes on.
  Type("still here");
  Press(vk::kReturn);
  EXPECT_EQ(Said().back(), "still here");
}

}  // namespace
}  // namespace game::test
