// TFrmLogOn: the first window the player sees and, for the whole run, the owner of the one
// connection. It picks a server group and a server from "addr.txt", connects, takes account and
// password (typed, or clicked on the on-screen keyboard that appears at a random place below
// the panel), sends the log-on request, follows the server's transfer to a game server, and
// hands every message it does not handle itself to the game's dispatcher.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "net/host_address.h"
#include "ui/window_desc.h"

namespace graphics {
class TA2Image;
class TA2ImageLib;
}  // namespace graphics

namespace net {
struct SShowWindow;
struct SStatusText;
struct SCharacterList;
struct SClosingNotice;
struct SMoveServer;
struct SLogOnAccepted;
struct SVersionCheck;
class TConnection;
}  // namespace net

namespace platform {
class Timer;
}

namespace shell {
class TSession;
}

namespace ui {
class TA2Button;
class TA2ComboBox;
class TA2Edit;
class TA2Label;
}  // namespace ui

namespace logon {

class TFrmSelChar;

class TFrmLogOn {
 public:
  static constexpr int kReconnectMs = 500;
  static constexpr int kDefaultPort = 3051;
  static const ui::TWindowDesc& Description();

  // view: the interface library holding the on-screen keyboard (image 24); may be null.
  TFrmLogOn(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* view);
  // The character selection window, made after this one.
  void SetSelection(TFrmSelChar* selection) { selection_ = selection; }
  ~TFrmLogOn();

  ui::TWindow& Window() { return *window_; }
  net::TConnection& Connection() { return *connection_; }

  // Once, when the drawing surface is first ready: the data check (data_ok false: the
  // animation definitions lack the log-on action), then the connect to the chosen server.
  void FirstActivation(bool data_ok);
  // The message handler the pump calls; false leaves the rest for the next tick.
  bool HandleMessage(std::span<const uint8_t> record);
  bool SendData(const std::vector<uint8_t>& message);
  // With close: closes the socket (false when that failed). With a text or caption: a message
  // box with an OK button; done runs when it is answered.
  bool CloseConnection(const std::string& text, const std::string& caption, bool close,
                       std::function<void()> done = nullptr);
  void ResetEntry(bool clear);
  void LogOnRequest();

  // Where messages the window does not handle go (the game's dispatcher).
  std::function<void(std::span<const uint8_t> record)> OnGameMessage;
  // After every message handled, with its code.
  std::function<void(uint8_t code)> OnMessageHandled;
  // The program must end (closing notice, version refusal, lost connection).
  std::function<void()> OnCloseProgram;
  // Is the game running (the bottom bar visible)?
  std::function<bool()> GameRunning;
  // Stops the frame loop (the connection to the game server dropped).
  std::function<void()> OnStopFrames;
  // The mouse moved over the window: the main window restacks its windows.
  std::function<void()> OnMouseOver;
  // A random number below n (the keyboard's place); tests may fix it.
  std::function<int(int n)> Random;

  // On-screen keyboard.
  int KeyboardX = 0, KeyboardY = 0;
  bool KeyboardVisible = false;
  std::string PressedKey;
  void PressKeyboard(int x, int y);  // window coordinates

  ui::TA2ComboBox& Groups() { return *combo_group_; }
  ui::TA2ComboBox& ServerBox() { return *combo_server_; }
  ui::TA2Edit& Account() { return *ed_id_; }
  ui::TA2Edit& Password() { return *ed_pass_; }
  ui::TA2Label& Info() { return *info_; }
  const net::THostAddressClass& Servers() const { return servers_; }
  void GroupChange();
  void ServerChange();

 private:
  void SetEntryEnabled(bool on);
  void Connect();
  void PasswordEnter();
  void DrawKeyboard(graphics::TA2Image& image);
  void SocketConnected();
  void SocketDisconnected();
  void SocketError(int& code);
  // A closing notice or a version refusal is about to be shown and end the program.
  void EndingWithNotice();
  // The connection's messages, decoded; false stops the pump for this tick.
  bool Apply(const net::SShowWindow& m);
  bool Apply(const net::SStatusText& m);
  bool Apply(const net::SCharacterList& m);
  bool Apply(const net::SClosingNotice& m);
  bool Apply(const net::SMoveServer& m);
  bool Apply(const net::SLogOnAccepted& m);
  bool Apply(const net::SVersionCheck& m);
  void Reconnect();

  shell::TSession& session_;
  TFrmSelChar* selection_ = nullptr;
  const graphics::TA2ImageLib* view_;
  std::unique_ptr<ui::TWindow> window_;
  std::unique_ptr<net::TConnection> connection_;
  std::unique_ptr<platform::Timer> reconnect_;
  net::THostAddressClass servers_;
  ui::TA2ComboBox* combo_group_;
  ui::TA2ComboBox* combo_server_;
  ui::TA2Edit* ed_id_;
  ui::TA2Edit* ed_pass_;
  ui::TA2Label* info_;
  ui::TA2Button* btn_login_;
  ui::TA2Button* btn_new_;
  std::string address_;
  int port_ = kDefaultPort;
};

}  // namespace logon
