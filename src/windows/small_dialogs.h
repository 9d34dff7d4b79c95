// The small dialogs the server opens, and the quit question.
//
// TFrmcMessageBox: a server question (window kind 9 of message 50) with OK and cancel, answered
// by message 30; and the local quit question, whose OK ends the game.
// TFrmPassEtc: a password asked twice (message 60, kinds 1..4), sent by message 40; the fields
// show "*" and the password is never written anywhere else.
// TfrmEventInput: two lines of text for an event (message 94), sent by message 54 once the word
// filter leaves both unchanged.
// TFrmSearch: a prompt, a choice and a line of text (message 42), sent by message 26.
// All are centred in the game view: left of the attribute window while it shows.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2ComboBox;
class TA2Edit;
}  // namespace ui

namespace net {
struct SOpenWindow;
struct SPasswordWindow;
struct SSearchWindow;
}  // namespace net

namespace windows {

// The text of a message box over `lines` lines of `width` pixels: each line takes the head
// that fits; what does not fit in the lines is dropped.
std::vector<std::string> LayOutLines(graphics::TA2FontClass& font, std::string_view text, int width, int lines);

// Centres a window in the game view (363 pixels high; 460 wide while the attribute window shows).
void CentreInGameView(toolkit::TForm& form, bool attrib_visible);

class TFrmcMessageBox {
 public:
  static constexpr uint8_t kWindowKind = 9;
  TFrmcMessageBox(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc);
  ~TFrmcMessageBox();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  void AskQuit();
  // Message 50 with kind 9 shows a question; 55 with kind 9 hides it.
  void ShowQuestion(const net::SOpenWindow& m);
  void CloseQuestion();
  void Ok();
  void Cancel();
  bool QuitMode() const { return quit_mode_; }
  const std::string& Caption() const;
  const std::string& Line(int i) const;

  std::function<bool()> AttribVisible;
  std::function<void()> FocusChat;
  std::function<void()> Quit;  // the client marks itself quitting and closes the connection

 private:
  void Present(const std::string& caption, const std::string& text);
  void Answer(uint8_t answer);
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  bool quit_mode_ = false;
  uint8_t kind_ = 0, key_ = 0;
};

class TFrmPassEtc {
 public:
  TFrmPassEtc(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc);
  ~TFrmPassEtc();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 60.
  void ShowPassword(const net::SPasswordWindow& m);
  void Ok();
  void Cancel();
  uint8_t Kind() const { return kind_; }
  ui::TA2Edit& Password() { return *pass_; }
  ui::TA2Edit& Confirm() { return *confirm_; }
  const std::string& Message() const;

  std::function<bool()> AttribVisible;
  std::function<void()> FocusChat;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Edit* pass_ = nullptr;
  ui::TA2Edit* confirm_ = nullptr;
  uint8_t kind_ = 0;
};

class TfrmEventInput {
 public:
  TfrmEventInput(shell::TSession& session, const ui::TUiContext& ctx, const graphics::TA2ImageLib* munetc);
  ~TfrmEventInput();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 94.
  void ShowEventInput();
  void Ok();
  ui::TA2Edit& First() { return *first_; }
  ui::TA2Edit& Second() { return *second_; }

  std::function<void()> FocusChat;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Edit* first_ = nullptr;
  ui::TA2Edit* second_ = nullptr;
};

class TFrmSearch {
 public:
  TFrmSearch(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmSearch();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 42.
  void ShowSearch(const net::SSearchWindow& m);
  void Ok();
  void Cancel();
  const std::string& Prompt() const;
  ui::TA2ComboBox& Choice() { return *choice_; }
  ui::TA2Edit& Text() { return *edit_; }

  std::function<void()> FocusChat;

 private:
  void Fill();
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2ComboBox* choice_ = nullptr;
  ui::TA2Edit* edit_ = nullptr;
  uint32_t id_ = 0;
  std::string list_;
};

}  // namespace windows
