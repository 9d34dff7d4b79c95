#include "platform/input.h"

#include <utility>

#include "platform/hangul_composer.h"
#include "platform/text.h"

namespace platform {

namespace {

// Composed text (code points) to CP949.
std::string ToCp949(const std::u32string& s) {
  std::string utf8;
  for (char32_t c : s) AppendUtf8(utf8, static_cast<uint32_t>(c));
  return Utf8ToCp949(utf8);
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// At most this many letters wait for their text event; more means the keyboard sends none.
constexpr size_t kMaxPendingText = 16;

}  // namespace

bool IsModifierKey(int vk) {
  switch (vk) {
    case vk::kShift:
    case vk::kControl:
    case vk::kMenu:
    case vk::kLShift:
    case vk::kRShift:
    case vk::kLControl:
    case vk::kRControl:
    case vk::kLMenu:
    case vk::kRMenu:
    case vk::kCapital:
    case vk::kNumLock:
    case vk::kScroll:
    case 0x5B:
    case 0x5C:  // left and right Windows keys
      return true;
    default:
      return false;
  }
}

Input::Input() : composer_(std::make_unique<HangulComposer>()) {}

Input::~Input() = default;

InputEvent Input::MakeEvent(InputEvent::Kind kind) const {
  InputEvent e;
  e.kind = kind;
  e.x = mouse_x_;
  e.y = mouse_y_;
  e.shift = Shift();
  return e;
}

void Input::Emit(InputEvent e) {
  if (OnEvent) OnEvent(e);
}

// ---- mouse

void Input::FeedMouseMove(int x, int y) {
  mouse_x_ = x;
  mouse_y_ = y;
  Emit(MakeEvent(InputEvent::Kind::kMouseMove));
}

void Input::FeedMouseButton(bool down, MouseButton button, int x, int y, int clicks) {
  uint32_t bit = 0;
  switch (button) {
    case MouseButton::kLeft:
      bit = kLeftButton;
      break;
    case MouseButton::kRight:
      bit = kRightButton;
      break;
    case MouseButton::kMiddle:
      bit = kMiddleButton;
      break;
  }
  if (bit == 0) return;
  mouse_x_ = x;
  mouse_y_ = y;
  if (down) {
    buttons_ |= bit;
    // The toolkit's double click is the second press of a pair; a third press starts a new
    // pair, so every even count is a double click.
    bool dbl = clicks >= 2 && clicks % 2 == 0;
    InputEvent e = MakeEvent(InputEvent::Kind::kMouseDown);
    e.button = button;
    if (dbl) e.shift |= kDouble;
    Emit(e);
    if (dbl) {
      InputEvent d = MakeEvent(InputEvent::Kind::kDoubleClick);
      d.button = button;
      d.shift |= kDouble;
      Emit(d);
    }
  } else {
    buttons_ &= ~bit;
    InputEvent e = MakeEvent(InputEvent::Kind::kMouseUp);
    e.button = button;
    Emit(e);
  }
}

void Input::FeedWheel(int notches) {
  if (notches == 0) return;
  InputEvent e = MakeEvent(InputEvent::Kind::kWheel);
  e.wheel = notches;
  Emit(e);
}

// ---- keys

void Input::SetKeyState(int vk, bool down) {
  keys_[vk] = down;
  switch (vk) {
    case vk::kLShift:
    case vk::kRShift:
      keys_[vk::kShift] = keys_[vk::kLShift] || keys_[vk::kRShift];
      break;
    case vk::kLControl:
    case vk::kRControl:
      keys_[vk::kControl] = keys_[vk::kLControl] || keys_[vk::kRControl];
      break;
    case vk::kLMenu:
      // The right Alt key is the Korean/English key and never acts as Alt.
      keys_[vk::kMenu] = keys_[vk::kLMenu];
      break;
    default:
      break;
  }
}

bool Input::KeyDown(int vk) const { return vk >= 0 && vk < 256 && keys_[vk]; }

uint32_t Input::Shift() const {
  uint32_t s = buttons_;
  if (keys_[vk::kShift]) s |= kShift;
  if (keys_[vk::kMenu]) s |= kAlt;
  if (keys_[vk::kControl]) s |= kCtrl;
  return s;
}

void Input::ExpectText(char ch) {
  if (swallow_text_.size() >= kMaxPendingText) swallow_text_.erase(0, 1);
  swallow_text_ += ch;
}

void Input::FeedKey(bool down, int vk, bool repeat, char ch) {
  if (vk <= 0 || vk >= 256) return;
  SetKeyState(vk, down);
  if (!down) {
    InputEvent e = MakeEvent(InputEvent::Kind::kKeyUp);
    e.key = vk;
    e.repeat = repeat;
    Emit(e);
    return;
  }

  bool ctrl_or_alt = keys_[vk::kControl] || keys_[vk::kMenu];
  bool shift_space = vk == vk::kSpace && keys_[vk::kShift] && !ctrl_or_alt;
  if (vk == vk::kHangul || vk == vk::kRMenu || shift_space) {
    // Holding the key down does not flip the mode back and forth.
    if (!repeat) ToggleIme();
    if (shift_space) ExpectText(' ');
    InputEvent e = MakeEvent(InputEvent::Kind::kKeyDown);
    e.key = vk::kProcessKey;
    e.repeat = repeat;
    Emit(e);
    return;
  }

  if (ime_ == ImeMode::kHangul && !system_composes_ && HandleHangulKey(vk, repeat, ch)) return;

  InputEvent e = MakeEvent(InputEvent::Kind::kKeyDown);
  e.key = vk;
  e.repeat = repeat;
  Emit(e);
}

// A key down in Korean mode. Returns true when the composer took the key.
bool Input::HandleHangulKey(int vk, bool repeat, char ch) {
  bool ctrl_or_alt = keys_[vk::kControl] || keys_[vk::kMenu];
  if (vk >= 'A' && vk <= 'Z' && !ctrl_or_alt && IsAsciiLetter(ch)) {
    HangulComposer::Step step = composer_->Process(ch);
    std::string commit = ToCp949(step.commit);
    if (step.taken) {
      ExpectText(ch);
      InputEvent e = MakeEvent(InputEvent::Kind::kKeyDown);
      e.key = vk::kProcessKey;
      e.repeat = repeat;
      Emit(e);
    }
    if (!commit.empty()) {
      InputEvent t = MakeEvent(InputEvent::Kind::kText);
      t.text = std::move(commit);
      Emit(t);
      EmitCompositionChange(true);
    } else {
      EmitCompositionChange(false);
    }
    return step.taken;
  }
  if (composer_->Empty() || IsModifierKey(vk)) return false;
  if (vk == vk::kBack) {
    composer_->Backspace();
    InputEvent e = MakeEvent(InputEvent::Kind::kKeyDown);
    e.key = vk::kProcessKey;
    e.repeat = repeat;
    Emit(e);
    EmitCompositionChange(false);
    return true;
  }
  CommitComposition();
  return false;
}

void Input::FeedText(const std::string& utf8) {
  if (utf8.empty()) return;
  if (!swallow_text_.empty()) {
    if (utf8.size() == 1 && Lower(utf8[0]) == Lower(swallow_text_[0])) {
      swallow_text_.erase(0, 1);
      return;
    }
    // Text that is not the one expected: this keyboard does not send text for the keys the
    // composer takes, so stop waiting for it.
    swallow_text_.clear();
  }
  CommitComposition();
  std::string cp949 = Utf8ToCp949(utf8);
  if (cp949.empty()) return;
  InputEvent e = MakeEvent(InputEvent::Kind::kText);
  e.text = std::move(cp949);
  Emit(e);
  // The system's method commits what it composed: the text takes the composition's place.
  if (system_composes_ && !system_composition_.empty()) FeedSystemComposition("");
}

void Input::FeedSystemComposition(const std::string& utf8) {
  if (!system_composes_ && utf8.empty()) return;
  if (!system_composes_) {
    // The letters the game's composer took so far went to the system's method as well: its
    // composition replaces ours, which is dropped, not committed.
    system_composes_ = true;
    composer_->Flush();
    swallow_text_.clear();
  }
  system_composition_ = Utf8ToCp949(utf8);
  if (system_composition_ == last_composition_) return;
  last_composition_ = system_composition_;
  InputEvent e = MakeEvent(InputEvent::Kind::kComposition);
  e.text = system_composition_;
  Emit(e);
}

void Input::FeedFocusLost() {
  CommitComposition();
  for (bool& k : keys_) k = false;
  buttons_ = 0;
  swallow_text_.clear();
  if (OnActivate) OnActivate(false);
}

void Input::FeedFocusGained() {
  if (OnActivate) OnActivate(true);
}

// ---- Korean text entry

void Input::SetImeMode(ImeMode mode) {
  CommitComposition();
  if (mode != ime_) swallow_text_.clear();
  ime_ = mode;
  // Every time, not only on a change: the player may have switched the system's method with
  // its own key or the language bar since.
  if (OnImeModeSet) OnImeModeSet(mode);
}

void Input::ToggleIme() {
  SetImeMode(ime_ == ImeMode::kHangul ? ImeMode::kAlpha : ImeMode::kHangul);
}

std::string Input::Composition() const {
  return system_composes_ ? system_composition_ : ToCp949(composer_->Preedit());
}

void Input::CommitComposition() {
  if (composer_->Empty()) return;
  std::string text = ToCp949(composer_->Flush());
  if (!text.empty()) {
    InputEvent e = MakeEvent(InputEvent::Kind::kText);
    e.text = std::move(text);
    Emit(e);
  }
  EmitCompositionChange(true);
}

void Input::EmitCompositionChange(bool committed) {
  std::string now = ToCp949(composer_->Preedit());
  if (now == last_composition_ && !(committed && !now.empty())) return;
  last_composition_ = now;
  InputEvent e = MakeEvent(InputEvent::Kind::kComposition);
  e.text = std::move(now);
  Emit(e);
}

}  // namespace platform
