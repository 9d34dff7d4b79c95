#include "platform/input.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl_input.h"
#include "platform/text.h"

namespace platform {
namespace {

using Kind = InputEvent::Kind;

// Records every event as a short line; text is shown converted back from CP949 so that the
// expectations read as Korean.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    input.OnEvent = [this](const InputEvent& e) {
      events.push_back(e);
      log.push_back(Describe(e));
    };
  }

  static std::string Describe(const InputEvent& e) {
    char buf[64];
    switch (e.kind) {
      case Kind::kKeyDown:
        std::snprintf(buf, sizeof buf, "down %02X", e.key);
        return buf;
      case Kind::kKeyUp:
        std::snprintf(buf, sizeof buf, "up %02X", e.key);
        return buf;
      case Kind::kText:
        return "text " + Cp949ToUtf8(e.text);
      case Kind::kComposition:
        return "comp " + Cp949ToUtf8(e.text);
      case Kind::kMouseMove:
        return "move";
      case Kind::kMouseDown:
        return "mdown";
      case Kind::kMouseUp:
        return "mup";
      case Kind::kDoubleClick:
        return "dbl";
      case Kind::kWheel:
        return "wheel";
    }
    return "?";
  }

  // One letter key of the keyboard as the back end delivers it: key down, the text event the
  // keyboard makes of it, key up.
  void Letter(char ch) {
    int vk = (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
    input.FeedKey(true, vk, false, ch);
    input.FeedText(std::string(1, ch));
    input.FeedKey(false, vk, false, ch);
  }
  void Type(const std::string& letters) {
    for (char c : letters) Letter(c);
  }
  // Key down and up of a key that is not a letter (no text).
  void Press(int vk) {
    input.FeedKey(true, vk);
    input.FeedKey(false, vk);
  }
  // Only the lines that are not key ups, for sequences where the ups are noise.
  std::vector<std::string> WithoutUps() const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind("up ", 0) != 0) out.push_back(l);
    return out;
  }
  void Clear() {
    events.clear();
    log.clear();
  }

  Input input;
  std::vector<InputEvent> events;
  std::vector<std::string> log;
};

using Lines = std::vector<std::string>;

TEST_F(InputTest, HangulTypingCommitsFinishedSyllablesAndEnterCommitsTheLast) {
  input.SetImeMode(ImeMode::kHangul);
  Type("gksrmf");

  std::vector<std::string> texts;
  for (const auto& e : events)
    if (e.kind == Kind::kText) texts.push_back(e.text);
  ASSERT_EQ(texts, std::vector<std::string>{Utf8ToCp949("한")});
  EXPECT_EQ(input.Composition(), Utf8ToCp949("글"));
  // Every letter key was taken by the composer, and no letter leaked out as text.
  for (const auto& e : events) {
    if (e.kind == Kind::kKeyDown) {
      EXPECT_EQ(e.key, vk::kProcessKey);
    }
  }

  Clear();
  input.FeedKey(true, vk::kReturn);
  EXPECT_EQ(log, (Lines{"text 글", "comp ", "down 0D"}));
  EXPECT_EQ(events[0].text, Utf8ToCp949("글"));
  EXPECT_EQ(input.Composition(), "");
}

TEST_F(InputTest, EveryChangeOfTheSyllableIsAnnounced) {
  input.SetImeMode(ImeMode::kHangul);
  input.FeedKey(true, 'R', false, 'r');
  EXPECT_EQ(input.Composition(), Utf8ToCp949("ㄱ"));
  input.FeedText("r");
  input.FeedKey(true, 'K', false, 'k');
  EXPECT_EQ(input.Composition(), Utf8ToCp949("가"));
  input.FeedText("k");
  EXPECT_EQ(log, (Lines{"down E5", "comp ㄱ", "down E5", "comp 가"}));
  EXPECT_EQ(events[3].text, Utf8ToCp949("가"));
}

TEST_F(InputTest, SyllableThatLooksTheSameAfterACommitIsAnnouncedAgain) {
  // ㄱ then ㄱ: the first is committed and a new ㄱ is composed; the edit field must hear of it.
  input.SetImeMode(ImeMode::kHangul);
  Type("rr");
  EXPECT_EQ(WithoutUps(), (Lines{"down E5", "comp ㄱ", "down E5", "text ㄱ", "comp ㄱ"}));
}

TEST_F(InputTest, BackspaceTakesTheSyllableApartThenActsAsAKey) {
  input.SetImeMode(ImeMode::kHangul);
  Type("rk");
  Clear();
  Press(vk::kBack);
  EXPECT_EQ(input.Composition(), Utf8ToCp949("ㄱ"));
  Press(vk::kBack);
  EXPECT_EQ(input.Composition(), "");
  Press(vk::kBack);
  EXPECT_EQ(WithoutUps(), (Lines{"down E5", "comp ㄱ", "down E5", "comp ", "down 08"}));
}

TEST_F(InputTest, ShiftedLettersGiveTheShiftedJamoAndShiftDoesNotEndTheSyllable) {
  input.SetImeMode(ImeMode::kHangul);
  Type("dl");
  input.FeedKey(true, vk::kLShift);
  input.FeedKey(true, 'T', false, 'T');
  input.FeedText("T");
  input.FeedKey(false, vk::kLShift);
  EXPECT_EQ(input.Composition(), Utf8ToCp949("있"));
  for (const auto& e : events) EXPECT_NE(e.kind, Kind::kText) << "nothing committed yet";
}

TEST_F(InputTest, CtrlOrAltLettersAreShortcutsNotJamo) {
  input.SetImeMode(ImeMode::kHangul);
  Type("rk");
  input.FeedKey(true, vk::kLControl);
  Clear();
  input.FeedKey(true, 'C', false, 'c');
  EXPECT_EQ(log, (Lines{"text 가", "comp ", "down 43"}));
  EXPECT_EQ(events[2].shift, static_cast<uint32_t>(kCtrl));
  input.FeedKey(false, vk::kLControl);

  input.FeedKey(true, vk::kLMenu);
  Clear();
  input.FeedKey(true, 'R', false, 'r');
  EXPECT_EQ(log, (Lines{"down 52"}));
  EXPECT_EQ(input.Composition(), "");
}

TEST_F(InputTest, ToggleKeysCommitFlipTheModeAndAreNotOrdinaryKeys) {
  struct Case {
    const char* name;
    int key;
    bool shift;
  };
  for (const Case& c : {Case{"Hangul", vk::kHangul, false}, Case{"right Alt", vk::kRMenu, false},
                        Case{"Shift+Space", vk::kSpace, true}}) {
    SCOPED_TRACE(c.name);
    Input in;
    std::vector<std::string> seen;
    in.OnEvent = [&](const InputEvent& e) {
      if (e.kind != Kind::kKeyUp && e.key != vk::kLShift) seen.push_back(Describe(e));
    };
    auto toggle = [&] {
      if (c.shift) in.FeedKey(true, vk::kLShift);
      in.FeedKey(true, c.key, false, c.key == vk::kSpace ? ' ' : 0);
      EXPECT_FALSE(in.KeyDown(vk::kMenu)) << "the Korean/English key is not Alt";
      EXPECT_EQ(in.Shift() & kAlt, 0u);
      if (c.key == vk::kSpace) in.FeedText(" ");
      in.FeedKey(false, c.key);
      if (c.shift) in.FeedKey(false, vk::kLShift);
    };
    toggle();
    EXPECT_EQ(in.GetImeMode(), ImeMode::kHangul);
    in.FeedKey(true, 'G', false, 'g');
    in.FeedText("g");
    toggle();
    EXPECT_EQ(in.GetImeMode(), ImeMode::kAlpha);
    EXPECT_EQ(seen, (Lines{"down E5", "down E5", "comp ㅎ", "text ㅎ", "comp ", "down E5"}));
  }
}

TEST_F(InputTest, HoldingTheHangulKeyDoesNotFlipBackAndForth) {
  input.FeedKey(true, vk::kHangul);
  input.FeedKey(true, vk::kHangul, true);
  EXPECT_EQ(input.GetImeMode(), ImeMode::kHangul);
}

TEST_F(InputTest, TextPassesThroughAsCp949) {
  input.FeedKey(true, 'A', false, 'a');
  input.FeedText("a");
  input.FeedText("한글 ok");
  input.FeedText("\xF0\x9F\x98\x80");  // an emoji: no CP949 counterpart, dropped
  input.FeedText("\xE2\x82");          // cut-short UTF-8, dropped
  EXPECT_EQ(log, (Lines{"down 41", "text a", "text 한글 ok"}));
  EXPECT_EQ(events[2].text, Utf8ToCp949("한글 ok"));
}

TEST_F(InputTest, OtherTextInKoreanModeCommitsTheSyllableFirst) {
  input.SetImeMode(ImeMode::kHangul);
  Type("dk");
  Clear();
  input.FeedText("!");
  EXPECT_EQ(log, (Lines{"text 아", "comp ", "text !"}));
}

TEST_F(InputTest, KeyboardWithoutTextEventsLosesNoText) {
  // Keys the composer took whose text event never comes must not make later text vanish.
  input.SetImeMode(ImeMode::kHangul);
  input.FeedKey(true, 'D', false, 'd');
  input.FeedKey(true, 'K', false, 'k');
  input.FeedText("k");  // not the expected "d": the keyboard sends no text for these keys
  input.FeedText("d");
  EXPECT_EQ(WithoutUps(), (Lines{"down E5", "comp ㅇ", "down E5", "comp 아", "text 아", "comp ",
                                 "text k", "text d"}));
}

TEST_F(InputTest, SetImeModeAndFocusLossCommit) {
  input.SetImeMode(ImeMode::kHangul);
  Type("gk");
  input.SetImeMode(ImeMode::kAlpha);
  EXPECT_EQ(log.end()[-2], "text 하");
  EXPECT_EQ(input.Composition(), "");

  input.SetImeMode(ImeMode::kHangul);
  input.FeedKey(true, vk::kLShift);
  input.FeedMouseButton(true, MouseButton::kRight, 1, 2, 1);
  input.FeedKey(true, 'G', false, 'G');
  Clear();
  input.FeedFocusLost();
  EXPECT_EQ(log, (Lines{"text ㅎ", "comp "}));
  EXPECT_FALSE(input.KeyDown(vk::kShift));
  EXPECT_FALSE(input.KeyDown(vk::kLShift));
  EXPECT_FALSE(input.KeyDown('G'));
  EXPECT_EQ(input.Shift(), 0u);
}

TEST_F(InputTest, KeyStateAnswersForGenericAndSideCodes) {
  struct Case {
    int left, right, generic;
    uint32_t bit;
  };
  for (const Case& c : {Case{vk::kLShift, vk::kRShift, vk::kShift, kShift},
                        Case{vk::kLControl, vk::kRControl, vk::kControl, kCtrl}}) {
    SCOPED_TRACE(c.generic);
    input.FeedKey(true, c.left);
    EXPECT_TRUE(input.KeyDown(c.left));
    EXPECT_TRUE(input.KeyDown(c.generic));
    EXPECT_FALSE(input.KeyDown(c.right));
    input.FeedKey(true, c.right);
    input.FeedKey(false, c.left);
    EXPECT_TRUE(input.KeyDown(c.generic)) << "the other side is still held";
    EXPECT_EQ(input.Shift(), c.bit);
    input.FeedKey(false, c.right);
    EXPECT_FALSE(input.KeyDown(c.generic));
    EXPECT_EQ(input.Shift(), 0u);
  }
  input.FeedKey(true, vk::kLMenu);
  EXPECT_TRUE(input.KeyDown(vk::kMenu));
  EXPECT_EQ(input.Shift(), static_cast<uint32_t>(kAlt));
  EXPECT_EQ(events.back().shift, static_cast<uint32_t>(kAlt)) << "the key's own event has it";

  // Codes outside the table are ignored, not stored out of bounds.
  size_t before = events.size();
  input.FeedKey(true, 256);
  input.FeedKey(true, -1);
  EXPECT_FALSE(input.KeyDown(256));
  EXPECT_FALSE(input.KeyDown(-1));
  EXPECT_EQ(events.size(), before);
}

TEST_F(InputTest, MouseButtonsDoubleClickAndWheel) {
  input.FeedMouseButton(true, MouseButton::kLeft, 10, 20, 1);
  input.FeedMouseButton(false, MouseButton::kLeft, 10, 20, 1);
  input.FeedMouseButton(true, MouseButton::kLeft, 10, 20, 2);
  input.FeedMouseMove(30, 40);
  input.FeedMouseButton(false, MouseButton::kLeft, 30, 40, 2);
  input.FeedMouseButton(true, MouseButton::kLeft, 30, 40, 3);  // a third press is a plain one
  input.FeedWheel(-2);
  EXPECT_EQ(log, (Lines{"mdown", "mup", "mdown", "dbl", "move", "mup", "mdown", "wheel"}));

  EXPECT_EQ(events[0].shift, static_cast<uint32_t>(kLeftButton));
  EXPECT_EQ(events[1].shift, 0u);
  EXPECT_EQ(events[3].shift, static_cast<uint32_t>(kLeftButton | kDouble));
  EXPECT_EQ(events[4].shift, static_cast<uint32_t>(kLeftButton)) << "held button on a move";
  EXPECT_EQ(events[4].x, 30);
  EXPECT_EQ(events[6].shift, static_cast<uint32_t>(kLeftButton));
  EXPECT_EQ(events[7].wheel, -2);
  EXPECT_EQ(events[7].x, 30);
  EXPECT_EQ(events[7].y, 40);
}

// ---- the SDL back end

SDL_Event KeyEvent(bool down, SDL_Scancode sc, SDL_Keycode sym, uint16_t mod = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

TEST_F(InputTest, SdlKeysBecomeVirtualKeys) {
  struct Case {
    SDL_Scancode sc;
    SDL_Keycode sym;
    uint16_t mod;
    int vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, SDLK_a, 0, 'A'},
      {SDL_SCANCODE_Q, SDLK_a, 0, 'A'},  // a layout with A where US has Q
      {SDL_SCANCODE_A, 0x444, 0, 'A'},   // a Cyrillic letter: by place
      {SDL_SCANCODE_1, SDLK_AMPERSAND, 0, '1'},
      {SDL_SCANCODE_F1, SDLK_F1, 0, vk::kF1},
      {SDL_SCANCODE_F12, SDLK_F12, 0, vk::kF12},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, vk::kLeft},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, vk::kReturn},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, vk::kNumpad0 + 7},
      {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, vk::kHome},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, vk::kDelete},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, vk::kMultiply},
      {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, vk::kOem1},
      {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0, vk::kOem7},
      {SDL_SCANCODE_LANG1, SDLK_UNKNOWN, 0, vk::kHangul},
      {SDL_SCANCODE_LANG2, SDLK_UNKNOWN, 0, vk::kHanja},
      {SDL_SCANCODE_RALT, SDLK_RALT, 0, vk::kRMenu},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, vk::kLControl},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.sc));
    EXPECT_EQ(SdlKeyToVk(c.sym, c.sc, c.mod), c.vk);
  }
  EXPECT_EQ(SdlKeyToVk(0, SDL_NUM_SCANCODES + 5, 0), 0);
  EXPECT_EQ(SdlKeyToVk(0, -3, 0), 0);
}

TEST_F(InputTest, SdlEventsDriveInput) {
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_F1, SDLK_F1));
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_LANG1, SDLK_UNKNOWN));  // to Korean
  EXPECT_EQ(input.GetImeMode(), ImeMode::kHangul);
  // Shift held: r is ㄲ; Caps Lock with Shift cancels out: k stays ㅏ.
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_R, SDLK_r, KMOD_LSHIFT));
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_K, SDLK_k, KMOD_LSHIFT | KMOD_CAPS));
  EXPECT_EQ(input.Composition(), Utf8ToCp949("까"));
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_RALT, SDLK_RALT));  // back to English
  EXPECT_EQ(input.GetImeMode(), ImeMode::kAlpha);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "가!");
  FeedSdlEvent(input, text);

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  FeedSdlEvent(input, wheel);

  SDL_Event focus{};
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_LEFT, SDLK_LEFT));
  EXPECT_TRUE(input.KeyDown(vk::kLeft));
  FeedSdlEvent(input, focus);
  EXPECT_FALSE(input.KeyDown(vk::kLeft));

  EXPECT_EQ(log, (Lines{"down 70", "down E5", "down E5", "comp ㄲ", "down E5", "comp 까", "text 까",
                        "comp ", "down E5", "text 가!", "wheel", "down 25"}));
  EXPECT_EQ(events[10].wheel, -1);
}

// The system's Korean input method (Windows with a Korean keyboard): its key events reach the
// game too, but its composition comes as text-editing events and its syllables as text. The
// game's own composer must stand aside from the first composition on, so nothing is composed
// twice, and the system's composition is shown as the game's own would be.
TEST_F(InputTest, SystemInputMethodComposesAndTheGameDoesNotComposeAgain) {
  auto editing = [](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    std::snprintf(e.edit.text, sizeof e.edit.text, "%s", utf8);
    return e;
  };
  auto text = [](const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", utf8);
    return e;
  };
  input.SetImeMode(ImeMode::kHangul);
  // g, k, s typed: the key events come first, then the system's composition of each.
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_G, SDLK_g));
  FeedSdlEvent(input, editing("ㅎ"));
  EXPECT_TRUE(input.SystemComposes());
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_K, SDLK_k));
  FeedSdlEvent(input, editing("하"));
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_S, SDLK_s));
  FeedSdlEvent(input, editing("한"));
  EXPECT_EQ(input.Composition(), Utf8ToCp949("한"));
  // The system finishes the syllable when the next one begins.
  FeedSdlEvent(input, KeyEvent(true, SDL_SCANCODE_K, SDLK_k));
  FeedSdlEvent(input, text("하"));
  FeedSdlEvent(input, editing("나"));
  FeedSdlEvent(input, text("나"));
  FeedSdlEvent(input, editing(""));
  EXPECT_EQ(input.Composition(), "");
  // A cut-short editing text (no terminating zero in the array) is read within the array.
  SDL_Event full{};
  full.type = SDL_TEXTEDITING;
  std::memset(full.edit.text, 'a', sizeof full.edit.text);
  FeedSdlEvent(input, full);
  EXPECT_EQ(input.Composition(), std::string(sizeof full.edit.text, 'a'));

  // The first letter reached the game's composer before the system's composition came; the
  // system's then took over without a second ㅎ and without committing the game's.
  EXPECT_EQ(log, (Lines{"down E5", "comp ㅎ", "down 4B", "comp 하", "down 53", "comp 한", "down 4B",
                        "text 하", "comp ", "comp 나", "text 나", "comp ",
                        "comp " + std::string(sizeof full.edit.text, 'a')}));
}

}  // namespace
}  // namespace platform
