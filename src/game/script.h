// Scripted input for tests, bug reports and server builders: a text file, one command a line,
// "#" starts a comment. Coordinates are those of the 640 x 480 game picture.
//
//   wait MS                 program time passes, frames go on
//   await CODE [MS]         until a server message of that code was handled since the line
//                           began (default 10000 ms; on time-out the program ends with 3)
//   awaitcell X Y [MS]      until the player's figure stands on map cell X,Y, as the server
//                           moved it (default 10000 ms; on time-out the program ends with 3)
//   move X Y | click X Y | rclick X Y | dblclick X Y
//   down X Y [left|right] | up X Y [left|right] | drag X1 Y1 X2 Y2
//   key NAME [shift] [ctrl] [alt]   Windows key names: Enter Esc Tab Back Space Up Down Left
//                           Right F1..F12 A..Z 0..9 PrintScreen Hangul
//   type TEXT               the rest of the line (UTF-8), typed character by character
//   answer ok|cancel        answers the next message box (waits for one as await does)
//   shot FILE.png           writes the current frame
//   quit                    as the exit button
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Clock;
class EventLoop;
class Input;
class Timer;
}  // namespace platform

namespace game {

struct TScriptCommand {
  enum class Op {
    kWait,
    kAwait,
    kAwaitCell,
    kMove,
    kClick,
    kRClick,
    kDblClick,
    kDown,
    kUp,
    kDrag,
    kKey,
    kType,
    kAnswer,
    kShot,
    kQuit
  };
  Op op = Op::kWait;
  int line = 0;
  int a = 0, b = 0, c = 0, d = 0;  // numbers: ms, code and ms, x y, x1 y1 x2 y2, key code
  bool right = false;              // the right button
  uint32_t shift = 0;              // key modifiers (platform ShiftBits)
  char ch = 0;                     // the character a key gives
  std::string text;                // type, shot, answer
};

struct TScript {
  std::vector<TScriptCommand> commands;
};

// Reads a script; on a line it cannot read returns nullopt with the line's number and why.
std::optional<TScript> ParseScript(const std::string& text, int* error_line, std::string* error);

// Plays a script on the program's input, one command after the other.
class TScriptRunner {
 public:
  static constexpr int kStepMs = 10;
  static constexpr int kDefaultAwaitMs = 10000;

  struct Hooks {
    std::function<bool(bool ok)> answer;  // false: no box open (retried)
    std::function<bool(const std::string& file)> shot;
    std::function<void()> quit;
    // The player's figure's map cell (nullopt before the map is entered).
    std::function<std::optional<std::pair<int, int>>()> cell;
    std::function<void(int status, const std::string& why)> fail;  // ends the program
  };

  TScriptRunner(TScript script, platform::EventLoop& loop, platform::Input& input, Hooks hooks);
  ~TScriptRunner();

  // Starts at the first command.
  void Start();
  // A server message was handled.
  void MessageHandled(uint8_t code);
  bool Done() const { return next_ >= script_.commands.size(); }

 private:
  void Step();
  bool Run(const TScriptCommand& c);  // false: the command is still waiting
  // Ends the script: the program ends with status 3, naming the line.
  void Fail(const TScriptCommand& c, const std::string& why);
  void Key(int vk, char ch, uint32_t shift);
  void HoldModifiers(uint32_t shift, bool down);
  void Type(const std::string& utf8);

  TScript script_;
  platform::EventLoop& loop_;
  platform::Input& input_;
  Hooks hooks_;
  std::unique_ptr<platform::Timer> timer_;
  size_t next_ = 0;
  bool started_line_ = false;
  int64_t line_start_ms_ = 0;
  std::vector<uint8_t> seen_;  // codes handled since the line began
};

}  // namespace game
