#include "platform/input.h"

#include <hangul.h>

#include <utility>

#include "platform/text.h"

namespace platform {

namespace {

// UCS-4 (zero-terminated, as libhangul hands it out) to UTF-8. Code points outside Unicode
// and surrogates are dropped.
std::string UcsToUtf8(const ucschar* s) {
  std::string out;
  if (!s) return out;
  for (; *s; ++s) AppendUtf8(out, static_cast<uint32_t>(*s));
  return out;
}

std::string UcsToCp949(const ucschar* s) { return Utf8ToCp949(UcsToUtf8(s)); }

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

// The 2-set (dubeolsik) Hangul automaton of libhangul, with its strings turned into CP949.
class HangulComposer {
 public:
  HangulComposer() : ic_(hangul_ic_new("2")) {}
  ~HangulComposer() {
    if (ic_) hangul_ic_delete(ic_);
  }
  HangulComposer(const HangulComposer&) = delete;
  HangulComposer& operator=(const HangulComposer&) = delete;

  struct Step {
    bool taken = false;  // the key became part of the Hangul text
    std::string commit;  // syllables finished by this key (CP949)
  };

  // Feeds one ASCII letter of the 2-set layout (upper case for the shifted jamo).
  Step Process(char ch) {
    Step step;
    if (!ic_) return step;
    step.taken = hangul_ic_process(ic_, static_cast<unsigned char>(ch));
    step.commit = UcsToCp949(hangul_ic_get_commit_string(ic_));
    return step;
  }

  // Takes the last jamo off the syllable; false when there was nothing to take.
  bool Backspace() { return ic_ && hangul_ic_backspace(ic_); }

  // Ends composing and returns the syllable that was being composed.
  std::string Flush() { return ic_ ? UcsToCp949(hangul_ic_flush(ic_)) : std::string(); }

  std::string Preedit() const {
    return ic_ ? UcsToCp949(hangul_ic_get_preedit_string(ic_)) : std::string();
  }

  bool Empty() const { return !ic_ || hangul_ic_is_empty(ic_); }

 private:
  HangulInputContext* ic_;
};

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

  if (ime_ == ImeMode::kHangul && HandleHangulKey(vk, repeat, ch)) return;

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
    if (step.taken) {
      ExpectText(ch);
      InputEvent e = MakeEvent(InputEvent::Kind::kKeyDown);
      e.key = vk::kProcessKey;
      e.repeat = repeat;
      Emit(e);
    }
    if (!step.commit.empty()) {
      InputEvent t = MakeEvent(InputEvent::Kind::kText);
      t.text = std::move(step.commit);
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
}

void Input::ToggleIme() {
  SetImeMode(ime_ == ImeMode::kHangul ? ImeMode::kAlpha : ImeMode::kHangul);
}

std::string Input::Composition() const { return composer_->Preedit(); }

void Input::CommitComposition() {
  if (composer_->Empty()) return;
  std::string text = composer_->Flush();
  if (!text.empty()) {
    InputEvent e = MakeEvent(InputEvent::Kind::kText);
    e.text = std::move(text);
    Emit(e);
  }
  EmitCompositionChange(true);
}

void Input::EmitCompositionChange(bool committed) {
  std::string now = composer_->Preedit();
  if (now == last_composition_ && !(committed && !now.empty())) return;
  last_composition_ = now;
  InputEvent e = MakeEvent(InputEvent::Kind::kComposition);
  e.text = std::move(now);
  Emit(e);
}

}  // namespace platform
