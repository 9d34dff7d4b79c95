// Mouse, wheel and keyboard input with Windows virtual-key codes, and Korean text entry.
//
// The platform back end (or a test) feeds raw events in; Input keeps the key state, composes
// Hangul from the 2-set keyboard layout while Korean mode is on, and hands finished events to
// OnEvent. Text leaves here as CP949.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

// Shift state bits, as the window toolkit reports them.
enum ShiftBits : uint32_t {
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
  kLeftButton = 8,
  kRightButton = 16,
  kMiddleButton = 32,
  kDouble = 64,
};

enum class MouseButton { kLeft = 1, kRight = 2, kMiddle = 3 };

// Windows virtual-key codes used by the game (the rest follow the same table: letters and
// digits are their upper-case ASCII codes).
namespace vk {
constexpr int kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
              kMenu = 0x12, kPause = 0x13, kCapital = 0x14, kHangul = 0x15, kHanja = 0x19,
              kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24,
              kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kSnapshot = 0x2C,
              kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF12 = 0x7B, kNumpad0 = 0x60,
              kMultiply = 0x6A, kAdd = 0x6B, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F,
              kNumLock = 0x90, kScroll = 0x91, kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2,
              kRControl = 0xA3, kLMenu = 0xA4, kRMenu = 0xA5, kOem1 = 0xBA, kOemPlus = 0xBB,
              kOemComma = 0xBC, kOemMinus = 0xBD, kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0,
              kOem4 = 0xDB, kOem5 = 0xDC, kOem6 = 0xDD, kOem7 = 0xDE, kProcessKey = 0xE5;
}  // namespace vk

// Keys that only qualify other keys (Shift, Ctrl, Alt, the lock keys, the Windows keys):
// pressing one ends no syllable in composition (Shift is needed for the doubled consonants and
// the ㅒ/ㅖ vowels) and is no command of its own.
bool IsModifierKey(int vk);

struct InputEvent {
  enum class Kind {
    kMouseMove,
    kMouseDown,
    kMouseUp,
    kDoubleClick,
    kWheel,
    kKeyDown,
    kKeyUp,
    kText,         // text: committed CP949 characters
    kComposition,  // text: the syllable being composed now (empty when composing ended)
  };
  Kind kind = Kind::kMouseMove;
  int x = 0, y = 0;  // mouse position in picture pixels
  MouseButton button = MouseButton::kLeft;
  int wheel = 0;       // notches, positive away from the player
  int key = 0;         // virtual-key code; vk::kProcessKey for keys the Hangul composer took
  uint32_t shift = 0;  // ShiftBits held at the event
  bool repeat = false;
  std::string text;
};

enum class ImeMode { kAlpha, kHangul };

class HangulComposer;

class Input {
 public:
  Input();
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  std::function<void(const InputEvent&)> OnEvent;

  // Raw events, from the back end or a test. Coordinates are picture pixels.
  void FeedMouseMove(int x, int y);
  void FeedMouseButton(bool down, MouseButton button, int x, int y, int clicks);
  void FeedWheel(int notches);
  // A key went down or up. `ch` is the ASCII character the key gives with the current shift
  // state (0 when none); the Hangul composer uses it for letter keys.
  void FeedKey(bool down, int vk, bool repeat = false, char ch = 0);
  // Text the keyboard produced (UTF-8), e.g. from the system's own input method.
  void FeedText(const std::string& utf8);
  // What the system's own input method is composing now (UTF-8; empty when it stopped). From
  // the first such event on, the system composes Hangul and the game's composer stands aside,
  // so nothing is composed twice.
  void FeedSystemComposition(const std::string& utf8);
  bool SystemComposes() const { return system_composes_; }
  // The window lost focus: keys are released and a syllable in composition is committed.
  void FeedFocusLost();
  // The window became the active one again.
  void FeedFocusGained();
  // The program's window became active (true) or stopped being active (false).
  std::function<void(bool active)> OnActivate;

  // The key-state query: is the key held now? Accepts the generic and the left/right codes.
  bool KeyDown(int vk) const;
  uint32_t Shift() const;
  int MouseX() const { return mouse_x_; }
  int MouseY() const { return mouse_y_; }

  // Korean text entry. Setting the mode (the Hangul key and right Alt toggle it) also sets the
  // system's own Korean input method through OnImeModeSet, which the display installs.
  void SetImeMode(ImeMode mode);
  std::function<void(ImeMode mode)> OnImeModeSet;
  ImeMode GetImeMode() const { return ime_; }
  // The syllable being composed now (CP949), empty when none.
  std::string Composition() const;
  // Commits the syllable being composed (it arrives as a kText event).
  void CommitComposition();

 private:
  InputEvent MakeEvent(InputEvent::Kind kind) const;
  void Emit(InputEvent e);
  // Announces the syllable in composition when it changed, or when text was just committed
  // (the syllable shown now is a new one even if it looks the same).
  void EmitCompositionChange(bool committed);
  void ToggleIme();
  void SetKeyState(int vk, bool down);
  bool HandleHangulKey(int vk, bool repeat, char ch);
  void ExpectText(char ch);

  bool keys_[256] = {};
  uint32_t buttons_ = 0;
  int mouse_x_ = 0, mouse_y_ = 0;
  ImeMode ime_ = ImeMode::kAlpha;
  std::unique_ptr<HangulComposer> composer_;
  std::string last_composition_;
  bool system_composes_ = false;
  std::string system_composition_;  // CP949
  // Characters of keys the composer took (letters, Shift+Space) whose text event is still to
  // come, oldest first; each is swallowed when it arrives.
  std::string swallow_text_;
};

}  // namespace platform
