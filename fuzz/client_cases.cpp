#include "client_cases.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>
#include <utility>

#include "fuzz_bytes.h"
#include "game/main_window.h"
#include "game_harness.h"
#include "isolated_run.h"
#include "logon/logon_window.h"
#include "logon/selchar_window.h"
#include "net/connection.h"
#include "net/server_messages.h"
#include "toolkit/control.h"
#include "toolkit/desktop.h"

namespace fuzz {

namespace {

// The game made once per process in the state each case starts from.
HeadlessGame& WorldGame() {
  static HeadlessGame* game = [] {
    auto* g = new HeadlessGame();
    g->EnterWorld();
    // Two frames: the second keeps the ground for the frames after it.
    g->Advance(2 * game::TFrmM::kFrameMs);
    return g;
  }();
  return *game;
}

// The game made once per process at the log-on window, connected to its server.
HeadlessGame& LogOnGame() {
  static HeadlessGame* game = [] {
    auto* g = new HeadlessGame();
    g->Advance(game::TFrmM::kFrameMs);
    return g;
  }();
  return *game;
}

std::vector<uint8_t> Pack(const std::vector<uint64_t>& digests) {
  std::vector<uint8_t> out(digests.size() * sizeof(uint64_t));
  if (!out.empty()) std::memcpy(out.data(), digests.data(), out.size());
  return out;
}

std::vector<uint64_t> Unpack(const std::vector<uint8_t>& bytes) {
  std::vector<uint64_t> out(bytes.size() / sizeof(uint64_t));
  if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(uint64_t));
  return out;
}

// A look for leaked memory scans the whole heap, some thirty times a short input's run: one
// input in 256 gets it, chosen by its bytes, so that whether a leak is found depends on the
// input alone.
bool LeakCheckFor(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h % 256 == 0;
}

// What a case does to its game, with the input's bytes.
using Steps = void (*)(HeadlessGame&, FuzzBytes&);

// A case's body, on a copy of its game (isolated_run.h): the frames' digests come back when
// option 1 is set.
template <HeadlessGame& (*Game)(), Steps steps>
std::vector<uint8_t> CaseBody(std::span<const uint8_t> input, uint32_t options) {
  HeadlessGame& g = Game();
  const bool digests = (options & 1) != 0;
  g.KeepDigests(digests);
  FuzzBytes in(input.data(), input.size());
  steps(g, in);
  return digests ? Pack(g.Digests()) : std::vector<uint8_t>();
}

// The game is made here, before the copies are (what else the steps use, their caller makes).
template <HeadlessGame& (*Game)(), Steps steps>
std::vector<uint64_t> RunCase(const uint8_t* data, size_t size, bool digests) {
  Game();
  if (!data) size = 0;
  return Unpack(RunIsolated(&CaseBody<Game, steps>, std::span<const uint8_t>(data, size),
                            digests ? 1 : 0, LeakCheckFor(data, size)));
}

// A frame is composed every four steps (records, connection events, time) of the server's
// cases, every eight of the player's case, and at the end of each input.
constexpr int kStepsPerFrame = 4;
constexpr int kEventsPerFrame = 8;

// The codes of the server messages that open, fill or close windows, or that the windows show.
template <class... Ts>
std::set<uint8_t> CodesOf() {
  std::set<uint8_t> codes;
  (codes.insert(Ts::kCodes.begin(), Ts::kCodes.end()), ...);
  return codes;
}
const std::set<uint8_t>& WindowCodes() {
  static const std::set<uint8_t> codes =
      CodesOf<net::SOpenWindow, net::SCloseWindow, net::SStorageSlot, net::SSearchWindow,
              net::SCloseExchange, net::SExchangeContents, net::SQuantityQuestion,
              net::SPasswordWindow, net::SHelp, net::SMerchantTalk, net::SMerchantWindow,
              net::SMerchantPrices, net::SMerchantOnScreen, net::SSkillWindow,
              net::SManufactureStarts, net::SMaterialSlot, net::SItemDetails, net::SBestMagicWindow,
              net::SSpecialMagicWindow, net::SEventInputWindow, net::SDuelPanel, net::SDuelMessage,
              net::SDuelResult, net::SInventorySlot, net::SMagicSlot, net::SAttributeText,
              net::SCharacterValues, net::SShortcutSlots, net::SShortcutNames, net::SChatLine,
              net::SNoticeLine, net::SMusic, net::SMapMarks, net::SStatusQuestion>();
  return codes;
}

// The keys a player presses: letters and digits (with the character they give; with Alt held
// they open the game's windows), the editing and moving keys, the function keys, the modifiers
// and the Korean keys.
struct Key {
  int vk;
  char ch;
};
constexpr Key kKeys[] = {
    {'A', 'a'},
    {'G', 'g'},
    {'K', 'k'},
    {'R', 'r'},
    {'T', 't'},
    {'M', 'm'},
    {'Q', 'q'},
    {'W', 'w'},
    {'S', 's'},
    {'C', 'c'},
    {'I', 'i'},
    {'X', 'x'},
    {'0', '0'},
    {'1', '1'},
    {'2', '2'},
    {'3', '3'},
    {'4', '4'},
    {'5', '5'},
    {'6', '6'},
    {'7', '7'},
    {'9', '9'},
    {platform::vk::kOem3, '`'},
    {platform::vk::kReturn, '\r'},
    {platform::vk::kEscape, 0},
    {platform::vk::kTab, '\t'},
    {platform::vk::kBack, 0},
    {platform::vk::kDelete, 0},
    {platform::vk::kSpace, ' '},
    {platform::vk::kLeft, 0},
    {platform::vk::kRight, 0},
    {platform::vk::kUp, 0},
    {platform::vk::kDown, 0},
    {platform::vk::kHome, 0},
    {platform::vk::kEnd, 0},
    {platform::vk::kPrior, 0},
    {platform::vk::kNext, 0},
    {platform::vk::kInsert, 0},
    {platform::vk::kF1, 0},
    {platform::vk::kF1 + 1, 0},
    {platform::vk::kF1 + 3, 0},
    {platform::vk::kF1 + 4, 0},
    {platform::vk::kF1 + 7, 0},
    {platform::vk::kF12, 0},
    {platform::vk::kShift, 0},
    {platform::vk::kControl, 0},
    {platform::vk::kMenu, 0},
    {platform::vk::kRMenu, 0},
    {platform::vk::kHangul, 0},
    {platform::vk::kHanja, 0},
    {platform::vk::kSnapshot, 0},
    {platform::vk::kPause, 0},
    {platform::vk::kOemComma, ','},
    {platform::vk::kOemPeriod, '.'},
    {platform::vk::kOem1, ';'},
    {platform::vk::kOem2, '/'},
    {platform::vk::kNumpad0, '0'},
    {platform::vk::kAdd, '+'},
};
constexpr uint32_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);

// Typed text as the system's input method hands it over (UTF-8): ASCII, Hangul syllables and
// Hangul letters.
std::string TypedText(FuzzBytes& in) {
  std::string out;
  const int n = 1 + in.U8() % 12;
  for (int i = 0; i < n && !in.Empty(); ++i) {
    const uint8_t b = in.U8();
    uint32_t cp = 0;
    if (b < 0x80)
      cp = 0x20 + b % 0x5F;
    else if (b < 0xF0)
      cp = 0xAC00 + (static_cast<uint32_t>(b) << 8 | in.U8()) % 11172;
    else
      cp = 0x3131 + in.U8() % 51;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// With MORVANE_FUZZ_TRACE set, every step of a case is printed (to follow a finding).
bool Tracing() {
  static const bool on = std::getenv("MORVANE_FUZZ_TRACE") != nullptr;
  return on;
}
template <class... A>
void Trace(const char* format, A... args) {
  if (!Tracing()) return;
  if constexpr (sizeof...(A) == 0)
    std::fputs(format, stderr);
  else
    std::fprintf(stderr, format, args...);
}
void TraceRecord(const std::vector<uint8_t>& record) {
  if (Tracing())
    std::fprintf(stderr, "record code %d, %zu bytes\n", record.size() > 2 ? record[2] : -1,
                 record.size());
}

void Deliver(HeadlessGame& g, const std::vector<uint8_t>& record) {
  TraceRecord(record);
  g.Receive(record);
}
// Time passes between the frames a case composes: a step of time (chosen by the low bits of
// `op`, 30 to 240 ms) moves the game's clock on when the next frame comes, as if the program
// had been held up that long (every timer due fires once, late; one frame is composed). With
// no time passed, the next frame comes a frame's time later, the timers firing on the way.
struct Frames {
  HeadlessGame& g;
  int later_ms = 0;

  void Pass(uint8_t op) {
    const int ms = game::TFrmM::kFrameMs * (1 + (op & 7));
    Trace("%d ms pass\n", ms);
    later_ms += ms;
  }
  void Compose() {
    if (later_ms == 0) {
      g.Advance(game::TFrmM::kFrameMs);
    } else {
      Trace("%d ms stall\n", later_ms);
      g.Stall(later_ms);
    }
    later_ms = 0;
  }
};

// Whether c is the form f or lies inside it.
bool Within(const toolkit::TControl* c, const toolkit::TForm* f) {
  for (; c; c = c->Parent())
    if (c == f) return true;
  return false;
}

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "fuzz: the toolkit's promise broke: %s\n", what);
  __builtin_trap();
}

// What the desktop and its windows promise after every event: the active window is one of
// its windows, every window's focus, mouse holder and hovered control is one of its own
// controls, a drag has its source and record, and with no button held nothing holds the mouse
// and no drag goes on.
void CheckToolkit(toolkit::TDesktop& desktop, bool buttons_up) {
  const auto& forms = desktop.Forms();
  auto listed = [&](const toolkit::TForm* f) {
    return std::find(forms.begin(), forms.end(), f) != forms.end();
  };
  if (desktop.ActiveForm() && !listed(desktop.ActiveForm()))
    Broken("the active window is not on the desktop");
  for (const toolkit::TForm* f : forms) {
    if (f->ActiveControl() && !Within(f->ActiveControl(), f))
      Broken("a window's focus is a control of another window");
    if (f->CaptureControl() && !Within(f->CaptureControl(), f))
      Broken("a window's mouse holder is a control of another window");
    if (f->HoverControl() && !Within(f->HoverControl(), f))
      Broken("a window's hovered control is a control of another window");
    if (buttons_up && f->CaptureControl()) {
      Trace("window \"%s\" at %d,%d: its control at %d,%d holds the mouse\n", f->Caption.c_str(),
            f->Left, f->Top, f->CaptureControl()->Left, f->CaptureControl()->Top);
      Broken("a control holds the mouse with no button down");
    }
  }
  if (desktop.Dragging()) {
    if (!desktop.DragSource()) Broken("a drag without a source");
    if (buttons_up) Broken("a drag goes on with no button down");
  }
  if (desktop.DragTarget() && !desktop.Dragging()) Broken("a drag target without a drag");
}

// A point inside the visible window the input chooses (or anywhere, when none is shown).
std::pair<int, int> PointInWindow(toolkit::TDesktop& desktop, FuzzBytes& in) {
  std::vector<const toolkit::TForm*> shown;
  for (const toolkit::TForm* f : desktop.Forms())
    if (f->Visible) shown.push_back(f);
  if (shown.empty()) return {static_cast<int>(in.Below(640)), static_cast<int>(in.Below(480))};
  const toolkit::TForm* f = shown[in.Below(static_cast<uint32_t>(shown.size()))];
  const int w = std::max(1, f->Width), h = std::max(1, f->Height);
  return {f->Left + static_cast<int>(in.Below(static_cast<uint32_t>(w))),
          f->Top + static_cast<int>(in.Below(static_cast<uint32_t>(h)))};
}

// The player's mouse and keyboard, one event chosen by `op` (below 0xC0).
struct Player {
  HeadlessGame& g;
  int x = 320, y = 240;
  uint8_t held = 0;  // buttons down: bit 0 left, 1 right, 2 middle

  void Event(uint8_t op, FuzzBytes& in) {
    platform::Input& input = g.input;
    if (op < 0x30) {
      std::tie(x, y) = op < 0x20 ? PointInWindow(g.client->Main().Desktop(), in)
                                 : std::pair<int, int>(static_cast<int>(in.Below(640)),
                                                       static_cast<int>(in.Below(480)));
      Trace("move %d,%d\n", x, y);
      input.FeedMouseMove(x, y);
    } else if (op < 0x50) {
      const int b = op % 3;
      const bool down = op < 0x40;
      if (down == ((held >> b & 1) != 0)) return;  // a button goes down only when it is up
      held = static_cast<uint8_t>(down ? held | 1 << b : held & ~(1 << b));
      Trace("button %d %s at %d,%d\n", b + 1, down ? "down" : "up", x, y);
      input.FeedMouseButton(down, static_cast<platform::MouseButton>(b + 1), x, y,
                            down && (op & 8) ? 2 : 1);
    } else if (op < 0x58) {
      Trace("wheel %d\n", (op & 4 ? -1 : 1) * (1 + (op & 3)));
      input.FeedWheel((op & 4 ? -1 : 1) * (1 + (op & 3)));
    } else if (op < 0x90) {
      const Key k = kKeys[in.Below(kKeyCount)];
      const bool repeat = (op & 0x10) != 0;
      Trace("key 0x%02x down%s%s\n", k.vk, repeat ? " (repeat)" : "", op & 1 ? " and up" : "");
      input.FeedKey(true, k.vk, repeat, k.ch);
      if (op & 1) input.FeedKey(false, k.vk, false, k.ch);
    } else if (op < 0xA0) {
      const Key k = kKeys[in.Below(kKeyCount)];
      Trace("key 0x%02x up\n", k.vk);
      input.FeedKey(false, k.vk, false, k.ch);
    } else if (op < 0xB0) {
      const std::string text = TypedText(in);
      Trace("text \"%s\"\n", text.c_str());
      input.FeedText(text);
    } else if (op < 0xB8) {
      Trace("Korean mode toggled\n");
      input.SetImeMode(input.GetImeMode() == platform::ImeMode::kHangul
                           ? platform::ImeMode::kAlpha
                           : platform::ImeMode::kHangul);
    } else if (op < 0xBC) {
      input.FeedSystemComposition(op & 1 ? TypedText(in) : std::string());
    } else if (op < 0xBE) {
      Trace("focus lost\n");
      input.FeedFocusLost();
      held = 0;  // the keys and buttons are released with the focus
    } else {
      Trace("focus gained\n");
      input.FeedFocusGained();
    }
  }
};

const ServerRecordMaker& DispatcherMaker() {
  static const ServerRecordMaker maker(WorldGame().Hints());
  return maker;
}

void DispatcherSteps(HeadlessGame& g, FuzzBytes& in) {
  const ServerRecordMaker& maker = DispatcherMaker();
  Frames frames{g};
  int steps = 0;
  while (!in.Empty() && !g.client->Main().Closed()) {
    const uint8_t op = in.U8();
    if (op < 0xC0)
      Deliver(g, maker.Make(in));
    else if (op < 0xE0)
      Deliver(g, ServerRecordMaker::MakeRaw(in));
    else if (op < 0xF0)
      Deliver(g, maker.MakeCut(in));
    else
      frames.Pass(op);
    if (++steps % kStepsPerFrame == 0) frames.Compose();
  }
  frames.Compose();
}

const ServerRecordMaker& WindowMaker() {
  static const ServerRecordMaker maker(WorldGame().Hints(),
                                       [](uint8_t code) { return WindowCodes().count(code) > 0; });
  return maker;
}

void ClientInputSteps(HeadlessGame& g, FuzzBytes& in) {
  const ServerRecordMaker& maker = WindowMaker();
  Player player{g};
  Frames frames{g};
  int events = 0;
  while (!in.Empty() && !g.client->Main().Closed()) {
    const uint8_t op = in.U8();
    if (op < 0xC0)
      player.Event(op, in);
    else if (op < 0xF0)
      Deliver(g, maker.Make(in));
    else
      frames.Pass(op);
    CheckToolkit(g.client->Main().Desktop(), player.held == 0);
    if (++events % kEventsPerFrame == 0) frames.Compose();
  }
  frames.Compose();
  CheckToolkit(g.client->Main().Desktop(), player.held == 0);
}

const ServerRecordMaker& LogOnMaker() {
  static const ServerRecordMaker maker(LogOnGame().Hints(), [](uint8_t code) {
    return code == 1 || code == 2 || code == 3 || code == 9 || code >= 252;
  });
  return maker;
}

void LogOnPhaseSteps(HeadlessGame& g, FuzzBytes& in) {
  const ServerRecordMaker& maker = LogOnMaker();
  Player player{g};
  net::TConnection& connection = g.client->Main().LogOn().Connection();
  Frames frames{g};
  int events = 0;
  while (!in.Empty() && !g.client->Main().Closed()) {
    const uint8_t op = in.U8();
    if (op < 0x80) {
      Deliver(g, maker.Make(in));
    } else if (op < 0x88) {
      Deliver(g, maker.MakeCut(in));
    } else if (op < 0x8C) {
      Deliver(g, ServerRecordMaker::MakeRaw(in));
    } else if (op < 0x8E) {
      // The server goes away, or a connect completes.
      if (op & 1)
        connection.ReplayConnect();
      else
        connection.ReplayDisconnect();
    } else if (op < 0xF0) {
      // The player: a click where the input says (mostly on a window), keys, text.
      const uint8_t e = in.U8();
      if (op < 0xB0) {
        player.Event(static_cast<uint8_t>(e % 0x20), in);  // onto a window
        player.Event(0x30, in);
        player.Event(0x42, in);
      } else {
        player.Event(static_cast<uint8_t>(0x58 + e % 0x68), in);
      }
    } else {
      frames.Pass(op);
    }
    CheckToolkit(g.client->Main().Desktop(), player.held == 0);
    if (++events % kStepsPerFrame == 0) frames.Compose();
  }
  frames.Compose();
}

}  // namespace

std::vector<uint64_t> DispatcherCase(const uint8_t* data, size_t size, bool digests) {
  DispatcherMaker();
  return RunCase<WorldGame, DispatcherSteps>(data, size, digests);
}

std::vector<uint64_t> ClientInputCase(const uint8_t* data, size_t size, bool digests) {
  WindowMaker();
  return RunCase<WorldGame, ClientInputSteps>(data, size, digests);
}

std::vector<uint64_t> LogOnPhaseCase(const uint8_t* data, size_t size, bool digests) {
  LogOnMaker();
  return RunCase<LogOnGame, LogOnPhaseSteps>(data, size, digests);
}

}  // namespace fuzz
