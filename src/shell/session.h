// TSession: the values the windows of the client share, in one object that every window is
// given: the platform services, the settings file and the log, the connection's send operation,
// the phase values of log-on and transfer, the player's identity and cell, the quit flags and
// the status text. Nothing here is global; a test can make as many clients as it likes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace platform {
class Audio;
class Clock;
class Display;
class EventLoop;
class Files;
class FontRenderer;
class Input;
}  // namespace platform

namespace shell {

class TIniFile;
class TLog;

enum class TMessageButtons { kOk, kOkCancel };

struct TSessionServices {
  platform::Clock& clock;
  platform::EventLoop& loop;
  platform::Input& input;
  platform::Display& display;
  platform::Audio* audio;  // nullptr: no sound device
  const platform::Files& files;
  platform::FontRenderer& fonts;
  // The session's random numbers start here (the program: a fresh seed each run; tests: a
  // fixed one, so that every run is the same).
  uint32_t random_seed = 1;
};

class TSession {
 public:
  TSession(const TSessionServices& services, TIniFile& ini, TLog& log)
      : clock(services.clock),
        loop(services.loop),
        input(services.input),
        display(services.display),
        audio(services.audio),
        files(services.files),
        fonts(services.fonts),
        Ini(ini),
        Log(log),
        random_(services.random_seed) {}
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  platform::Clock& clock;
  platform::EventLoop& loop;
  platform::Input& input;
  platform::Display& display;
  platform::Audio* audio;
  const platform::Files& files;
  platform::FontRenderer& fonts;
  TIniFile& Ini;
  TLog& Log;

  // Settings read by the main window at start and written back at exit.
  std::string FontName = "Arial";  // CP949
  int32_t BaseVolume = -2000;
  int32_t EffectVolume = -2000;
  // Which kinds of chat lines the chat shows (not saved): shouts, guild lines, notices, the rest.
  bool ShowShout = true, ShowGuild = true, ShowNotice = true, ShowNormal = true;
  // Chat lines are also written to the day's chat log ("CHAT"/"LOG" in the settings).
  bool ChatLog = true;
  // The player's options for the world ("OPTION"/"WALKOVERDEAD" and "OPTION"/"MARKOBJECTS"):
  // walking over the dead, and the cell of every drawn scenery object marked.
  bool WalkOverDead = false;
  bool MarkObjects = false;
  // Adds a line to the chat (installed by the main window): text (CP949, CR between lines),
  // colour and background as 15-bit pixels.
  std::function<void(const std::string& text, uint16_t colour, uint16_t background)> AddChatLine;
  void AddChat(const std::string& text, uint16_t colour, uint16_t background = 0) const {
    if (AddChatLine) AddChatLine(text, colour, background);
  }

  // The only way any window sends a message (installed by the log-on window, which owns the
  // connection). False when it was not sent (too soon after the same code, no room, no
  // connection).
  std::function<bool(const std::vector<uint8_t>& message)> SendHook;
  bool SendData(const std::vector<uint8_t>& message) const { return SendHook && SendHook(message); }

  // Plays a sound of the effect library at the effect volume, in the middle.
  std::function<void(const std::string& name)> PlayEffect;
  void PlaySound(const std::string& name) const {
    if (PlayEffect) PlayEffect(name);
  }

  // A message box in the game's picture: text, caption, buttons; done(true) for OK. Installed
  // by the main window.
  std::function<void(const std::string& text, const std::string& caption, TMessageButtons,
                     std::function<void(bool ok)> done)>
      ShowMessageHook;
  void ShowMessage(const std::string& text, const std::string& caption, TMessageButtons buttons,
                   std::function<void(bool ok)> done = nullptr) const {
    if (ShowMessageHook) ShowMessageHook(text, caption, buttons, std::move(done));
  }
  // Opens a web address (http or https only) in the system's browser; installed by the program.
  std::function<bool(const std::string& address)> OpenBrowser;

  // Log-on and transfer.
  uint8_t ConnectPhase = 0;  // 0 log-on server next, 1 log-on server connected, 2 game server
  std::string CurrentServer;
  std::string TransferText1, TransferText2;
  std::string AutoSelectName;
  std::string TransferAddress;
  int32_t TransferPort = 0;
  bool LostConnectionHandled = false;
  // The player confirmed the in-game quit question.
  bool QuittingFlag = false;
  // The next frame closes the main window.
  bool QuitFlag = false;

  // Values that several windows show, set where their message is taken: the talent in
  // hundredths (message 23; the attribute and skill windows; none until the server said), the
  // magic points (87; the attribute window and the magic windows), the four magics in use (32;
  // the bottom bar, and the first one's level from the attribute window).
  std::optional<int32_t> Talent;
  int32_t MagicPoints = 0;
  std::array<std::string, 4> MagicsInUse;

  // The player, from the map entry.
  int32_t PlayerId = 0;
  std::string PlayerName;
  int32_t PlayerX = 0, PlayerY = 0;
  // The text of what is under the mouse: "<colour>text" or plain.
  std::string StatusText;
  bool ChatOverlay = false;
  // The program is the active window of the desktop (Print Screen counts only then).
  bool AppActive = true;

  // A random number 0 .. n - 1 (0 when n <= 0): the windows' flashing colours, the on-screen
  // keyboard's place, the scene's idle choices.
  int Random(int n) { return n > 0 ? static_cast<int>(random_() % static_cast<uint32_t>(n)) : 0; }

 private:
  std::minstd_rand random_;
};

}  // namespace shell
