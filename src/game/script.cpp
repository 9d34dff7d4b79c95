/*
 * Turns the text of a script into a list of commands and plays that list as keyboard and mouse
 * input. ParseScript stops at the first bad line, so a returned script is complete.
 * TScriptRunner::Start switches on a timer whose ticks call Step; Step hands commands to Run,
 * which feeds the input or reports that a command must still wait. Waiting rests on shared state
 * about the current line: its start time and the message codes MessageHandled has collected since
 * then. Nothing is collected before Start.
 */
#include "game/script.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "platform/event_loop.h"
#include "platform/input.h"
#include "platform/text.h"

namespace game {

namespace {

using Op = TScriptCommand::Op;

bool Number(const std::string& word, int* out) {
  // Nine digits at most, so the largest value, 999999999, fits an int and std::stoi cannot throw.
  // A sign is no digit, so negative numbers are refused too.
  if (word.empty() || word.size() > 9) return false;
  for (char c : word)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = std::stoi(word);
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A Windows key name: its virtual-key code and the character it gives unshifted.
bool KeyName(const std::string& name, int* vk, char* ch) {
  // Keys are in lower case because the lookup uses the lowered name. A character of 0 means the
  // key gives no text, and Key then feeds only the key events.
  static const std::map<std::string, std::pair<int, char>> named = {
      {"enter", {platform::vk::kReturn, 0}},  {"esc", {platform::vk::kEscape, 0}},
      {"tab", {platform::vk::kTab, 0}},       {"back", {platform::vk::kBack, 0}},
      {"space", {platform::vk::kSpace, ' '}}, {"up", {platform::vk::kUp, 0}},
      {"down", {platform::vk::kDown, 0}},     {"left", {platform::vk::kLeft, 0}},
      {"right", {platform::vk::kRight, 0}},   {"printscreen", {platform::vk::kSnapshot, 0}},
      {"hangul", {platform::vk::kHangul, 0}}, {"home", {platform::vk::kHome, 0}},
      {"end", {platform::vk::kEnd, 0}},       {"delete", {platform::vk::kDelete, 0}},
      {"slash", {platform::vk::kOem2, '/'}},  {"backquote", {platform::vk::kOem3, '`'}},
  };
  const std::string l = Lower(name);
  if (auto it = named.find(l); it != named.end()) {
    *vk = it->second.first;
    *ch = it->second.second;
    return true;
  }
  // The virtual-key code of a letter is its upper-case ASCII code, while the character stays lower
  // case: "A" and "a" both give 65 and 'a'. Key makes the capital when Shift is held.
  if (l.size() == 1 && std::isalpha(static_cast<unsigned char>(l[0]))) {
    *vk = std::toupper(static_cast<unsigned char>(l[0]));
    *ch = l[0];
    return true;
  }
  if (l.size() == 1 && std::isdigit(static_cast<unsigned char>(l[0]))) {
    *vk = l[0];
    *ch = l[0];
    return true;
  }
  int n = 0;
  // "f5" gives kF1 + 4. "f0" and "f13" fall outside the range and are refused, and a lone "f" was
  // already taken as a letter above.
  if (l.size() >= 2 && l[0] == 'f' && Number(l.substr(1), &n) && n >= 1 && n <= 12) {
    *vk = platform::vk::kF1 + n - 1;
    *ch = 0;
    return true;
  }
  return false;
}

}  // namespace

// The modifier words from w[first] on (shift, ctrl, alt); false with the reason for another.
static bool Modifiers(const std::vector<std::string>& w, size_t first, uint32_t* shift,
                      std::string* why) {
  // With no words left from first on, the loop does nothing and the result is true, so modifiers
  // are optional. Bits are added to *shift, so order and repeats don't matter.
  for (size_t i = first; i < w.size(); ++i) {
    const std::string m = Lower(w[i]);
    if (m == "shift")
      *shift |= platform::kShift;
    else if (m == "ctrl")
      *shift |= platform::kCtrl;
    else if (m == "alt")
      *shift |= platform::kAlt;
    else
      return *why = "unknown modifier " + w[i], false;
  }
  return true;
}

std::optional<TScript> ParseScript(const std::string& text, int* error_line, std::string* error) {
  TScript script;
  std::istringstream in(text);
  std::string raw;
  std::string why_modifier;
  int line_no = 0;
  // Captures line_no by reference, so it reports the line being read at the time of the call. Both
  // out pointers may be null. Its nullopt becomes the return value of ParseScript.
  auto fail = [&](const std::string& why) {
    if (error_line) *error_line = line_no;
    if (error) *error = why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches what a text editor
    // shows.
    ++line_no;
    // getline cuts at '\n' only; a file with Windows line ends would otherwise leave a '\r' at the
    // end of a "type" text.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // "#" starts a comment, except inside the text of "type".
    std::string line = raw;
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    line = line.substr(first);
    std::string verb = line.substr(0, line.find_first_of(" \t"));
    if (verb != "type") {
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    }
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // A line holding only a comment is empty once cut at the "#".
    if (w.empty()) continue;
    TScriptCommand c;
    c.line = line_no;
    verb = Lower(w[0]);
    // Reads count words from w[from] into out; false when a word is missing or is no number. The
    // callers check the word count first where count depends on it, so n[4] is never overrun.
    auto nums = [&](size_t from, size_t count, int* out) {
      for (size_t i = 0; i < count; ++i)
        if (from + i >= w.size() || !Number(w[from + i], &out[i])) return false;
      return true;
    };
    int n[4] = {};
    if (verb == "wait") {
      if (w.size() != 2 || !nums(1, 1, n)) return fail("wait takes MS");
      c.op = Op::kWait;
      c.a = n[0];
    } else if (verb == "await") {
      // The code must fit a byte because Run compares it with the uint8_t codes in seen_.
      if ((w.size() != 2 && w.size() != 3) || !nums(1, w.size() - 1, n) || n[0] > 255)
        return fail("await takes CODE (0..255) and an optional MS");
      c.op = Op::kAwait;
      c.a = n[0];
      c.b = w.size() == 3 ? n[1] : TScriptRunner::kDefaultAwaitMs;
    } else if (verb == "awaitcell") {
      if ((w.size() != 3 && w.size() != 4) || !nums(1, w.size() - 1, n))
        return fail("awaitcell takes X Y and an optional MS");
      c.op = Op::kAwaitCell;
      c.a = n[0];
      c.b = n[1];
      c.c = w.size() == 4 ? n[2] : TScriptRunner::kDefaultAwaitMs;
    } else if (verb == "move") {
      if (w.size() != 3 || !nums(1, 2, n)) return fail(verb + " takes X Y");
      c.op = Op::kMove;
      c.a = n[0];
      c.b = n[1];
    } else if (verb == "click" || verb == "rclick" || verb == "dblclick") {
      if (w.size() < 3 || !nums(1, 2, n)) return fail(verb + " takes X Y [shift|ctrl|alt]...");
      c.op = verb == "click" ? Op::kClick : verb == "rclick" ? Op::kRClick : Op::kDblClick;
      c.a = n[0];
      c.b = n[1];
      if (!Modifiers(w, 3, &c.shift, &why_modifier)) return fail(why_modifier);
    } else if (verb == "down" || verb == "up") {
      if ((w.size() != 3 && w.size() != 4) || !nums(1, 2, n))
        return fail(verb + " takes X Y [left|right]");
      if (w.size() == 4) {
        const std::string b = Lower(w[3]);
        if (b != "left" && b != "right") return fail("the button is left or right");
        c.right = b == "right";
      }
      c.op = verb == "down" ? Op::kDown : Op::kUp;
      c.a = n[0];
      c.b = n[1];
    } else if (verb == "drag") {
      if (w.size() != 5 || !nums(1, 4, n)) return fail("drag takes X1 Y1 X2 Y2");
      c.op = Op::kDrag;
      c.a = n[0], c.b = n[1], c.c = n[2], c.d = n[3];
    } else if (verb == "key") {
      if (w.size() < 2 || !KeyName(w[1], &c.a, &c.ch)) return fail("key takes a key name");
      if (!Modifiers(w, 2, &c.shift, &why_modifier)) return fail(why_modifier);
      c.op = Op::kKey;
    } else if (verb == "type") {
      // The text comes from the line itself, not from the split words, so spaces inside and at the
      // end survive. Just one separator is dropped: "type a  b" types "a  b" with both spaces.
      const size_t at = line.find("type") + 4;
      c.text = at < line.size() ? line.substr(at + 1) : std::string();
      if (c.text.empty()) return fail("type takes a text");
      c.op = Op::kType;
    } else if (verb == "answer") {
      if (w.size() != 2 || (Lower(w[1]) != "ok" && Lower(w[1]) != "cancel"))
        return fail("answer takes ok or cancel");
      c.op = Op::kAnswer;
      c.text = Lower(w[1]);
    } else if (verb == "shot") {
      if (w.size() != 2) return fail("shot takes a file name");
      c.op = Op::kShot;
      c.text = w[1];
    } else if (verb == "quit") {
      if (w.size() != 1) return fail("quit takes nothing");
      c.op = Op::kQuit;
    } else {
      return fail("unknown command " + w[0]);
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

TScriptRunner::TScriptRunner(TScript script, platform::EventLoop& loop, platform::Input& input,
                             Hooks hooks)
    : script_(std::move(script)),
      loop_(loop),
      input_(input),
      hooks_(std::move(hooks)),
      timer_(std::make_unique<platform::Timer>(loop, kStepMs)) {
  // The timer calls back into this object, which owns it, so the callback ends with the runner.
  // The loop and the input are held by reference and must outlive it.
  timer_->OnTimer = [this] { Step(); };
}

// Defined here because the header only forward-declares platform::Timer, and unique_ptr needs the
// full type to delete it.
TScriptRunner::~TScriptRunner() = default;

void TScriptRunner::Start() {
  next_ = 0;
  // The first line begins now: a message that comes before its first step (a server that
  // answers the connection at once) counts for it.
  started_line_ = true;
  line_start_ms_ = loop_.clock().NowMs();
  seen_.clear();
  timer_->SetEnabled(true);
}

void TScriptRunner::MessageHandled(uint8_t code) {
  if (started_line_) seen_.push_back(code);
}

void TScriptRunner::Step() {
  // Commands that finish at once run one after another within a single tick; the first that has to
  // wait ends the tick and is tried again on the next. So an "await" after a "click" begins in the
  // same tick as the click, before a reply handled on a later turn of the loop.
  while (next_ < script_.commands.size()) {
    const TScriptCommand& c = script_.commands[next_];
    // Done once per line, not on each retry: resetting the clock or seen_ on a retry would keep a
    // time-out from ever being reached and lose codes already handled. Codes from earlier lines
    // are dropped here, so a message handled during a "wait" doesn't satisfy the "await" after it.
    if (!started_line_) {
      started_line_ = true;
      line_start_ms_ = loop_.clock().NowMs();
      seen_.clear();
    }
    if (!Run(c)) return;
    started_line_ = false;
    ++next_;
  }
  timer_->SetEnabled(false);
}

void TScriptRunner::Fail(const TScriptCommand& c, const std::string& why) {
  // The script is stopped before the hook is called: with next_ at the end, Done is true and Step
  // has nothing left to run. The command c stays valid, as the list itself is not changed.
  timer_->SetEnabled(false);
  next_ = script_.commands.size();
  if (hooks_.fail) hooks_.fail(3, "script line " + std::to_string(c.line) + ": " + why);
}

void TScriptRunner::HoldModifiers(uint32_t shift, bool down) {
  if (down) {
    if (shift & platform::kShift) input_.FeedKey(true, platform::vk::kLShift);
    if (shift & platform::kCtrl) input_.FeedKey(true, platform::vk::kLControl);
    if (shift & platform::kAlt) input_.FeedKey(true, platform::vk::kLMenu);
  } else {
    // Released in the reverse order of pressing, as nested keys would be.
    if (shift & platform::kAlt) input_.FeedKey(false, platform::vk::kLMenu);
    if (shift & platform::kCtrl) input_.FeedKey(false, platform::vk::kLControl);
    if (shift & platform::kShift) input_.FeedKey(false, platform::vk::kLShift);
  }
}

void TScriptRunner::Key(int vk, char ch, uint32_t shift) {
  HoldModifiers(shift, true);
  // With Ctrl or Alt held the key is a shortcut, so only key events go out and no text is fed.
  // Shift alone still types.
  const bool plain = !(shift & (platform::kCtrl | platform::kAlt));
  char shown = ch;
  // Only letters change with Shift: 'a' (97) becomes 'A' (65). Digits and signs keep their
  // unshifted character.
  if ((shift & platform::kShift) && ch >= 'a' && ch <= 'z') shown = static_cast<char>(ch - 32);
  input_.FeedKey(true, vk, false, shown);
  if (plain && shown) input_.FeedText(std::string(1, shown));
  input_.FeedKey(false, vk);
  HoldModifiers(shift, false);
}

void TScriptRunner::Type(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    size_t len = 0;
    if (!platform::DecodeUtf8(utf8, i, &cp, &len)) {
      ++i;  // not a character: nothing is typed for it
      continue;
    }
    const std::string ch = utf8.substr(i, len);
    i += len;
    if (len > 1) {
      // A finished syllable (or any other character), as a composition commits it.
      input_.FeedText(ch);
      continue;
    }
    const char c = ch[0];
    if (std::isalpha(static_cast<unsigned char>(c))) {
      const bool upper = std::isupper(static_cast<unsigned char>(c));
      // A capital is sent as its key with Shift: 'A' becomes code 65, character 'a' and kShift,
      // and Key turns the character back into 'A'.
      Key(std::toupper(static_cast<unsigned char>(c)), static_cast<char>(std::tolower(c)),
          upper ? uint32_t{platform::kShift} : 0u);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      Key(c, c, 0);
    } else if (c == ' ') {
      Key(platform::vk::kSpace, ' ', 0);
    } else {
      // Other ASCII characters, such as punctuation, arrive as text alone, without key events.
      input_.FeedText(ch);
    }
  }
}

bool TScriptRunner::Run(const TScriptCommand& c) {
  // Time since the line began, not since the last try, so the limits below cover all retries
  // together.
  const int64_t elapsed = loop_.clock().NowMs() - line_start_ms_;
  const auto button = c.right ? platform::MouseButton::kRight : platform::MouseButton::kLeft;
  switch (c.op) {
    case Op::kWait:
      return elapsed >= c.a;
    case Op::kAwait:
      // Looked up before the time limit, so a code that was handled in time still counts when the
      // tick comes late.
      if (std::find(seen_.begin(), seen_.end(), static_cast<uint8_t>(c.a)) != seen_.end())
        return true;
      if (elapsed >= c.b)
        Fail(c, "no message " + std::to_string(c.a) + " within " + std::to_string(c.b) + " ms");
      return false;
    case Op::kAwaitCell:
      // Before the map is entered the hook gives nullopt, which equals no pair, so the command
      // keeps waiting.
      if (hooks_.cell && hooks_.cell() == std::pair<int, int>(c.a, c.b)) return true;
      if (elapsed >= c.c)
        Fail(c, "not on cell " + std::to_string(c.a) + "," + std::to_string(c.b) + " within " +
                    std::to_string(c.c) + " ms");
      return false;
    case Op::kMove:
      input_.FeedMouseMove(c.a, c.b);
      return true;
    case Op::kClick:
    case Op::kRClick: {
      const auto b =
          c.op == Op::kRClick ? platform::MouseButton::kRight : platform::MouseButton::kLeft;
      // The modifiers go down before the mouse events and come up after them, so that the whole
      // click happens with them held.
      HoldModifiers(c.shift, true);
      input_.FeedMouseMove(c.a, c.b);
      input_.FeedMouseButton(true, b, c.a, c.b, 1);
      input_.FeedMouseButton(false, b, c.a, c.b, 1);
      HoldModifiers(c.shift, false);
      return true;
    }
    case Op::kDblClick:
      HoldModifiers(c.shift, true);
      input_.FeedMouseMove(c.a, c.b);
      input_.FeedMouseButton(true, platform::MouseButton::kLeft, c.a, c.b, 1);
      input_.FeedMouseButton(false, platform::MouseButton::kLeft, c.a, c.b, 1);
      // The second press carries click count 2, after a complete single click with count 1, the
      // sequence a real double click gives.
      input_.FeedMouseButton(true, platform::MouseButton::kLeft, c.a, c.b, 2);
      input_.FeedMouseButton(false, platform::MouseButton::kLeft, c.a, c.b, 2);
      HoldModifiers(c.shift, false);
      return true;
    case Op::kDown:
    case Op::kUp:
      input_.FeedMouseMove(c.a, c.b);
      // "down" leaves the button pressed for the lines that follow, until an "up" releases it.
      input_.FeedMouseButton(c.op == Op::kDown, button, c.a, c.b, 1);
      return true;
    case Op::kDrag: {
      input_.FeedMouseMove(c.a, c.b);
      input_.FeedMouseButton(true, platform::MouseButton::kLeft, c.a, c.b, 1);
      constexpr int kSteps = 8;
      // Multiplying before dividing spreads the rounding and makes the last step land exactly on
      // the target: from x 100 to 120 the moves go to 102, 105, 107, 110, 112, 115, 117 and 120.
      for (int i = 1; i <= kSteps; ++i)
        input_.FeedMouseMove(c.a + (c.c - c.a) * i / kSteps, c.b + (c.d - c.b) * i / kSteps);
      input_.FeedMouseButton(false, platform::MouseButton::kLeft, c.c, c.d, 1);
      return true;
    }
    case Op::kKey:
      Key(c.a, c.ch, c.shift);
      return true;
    case Op::kType:
      Type(c.text);
      return true;
    case Op::kAnswer:
      // Waits for a box to answer, as long as an await would.
      if (hooks_.answer && hooks_.answer(c.text == "ok")) return true;
      if (elapsed >= kDefaultAwaitMs)
        Fail(c, "no message box to answer within " + std::to_string(kDefaultAwaitMs) + " ms");
      return false;
    case Op::kShot:
      if (hooks_.shot) hooks_.shot(c.text);
      return true;
    case Op::kQuit:
      if (hooks_.quit) hooks_.quit();
      return true;
  }
  return true;
}

}  // namespace game
