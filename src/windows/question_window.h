// TFrmcMessageBox: a server question (window kind 9 of message 50) with OK and cancel, answered
// by message 30; and the local quit question, whose OK ends the game. Centred in the game view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/image_lib.h"
#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace net {
struct SOpenWindow;
}

namespace windows {

class TFrmcMessageBox {
 public:
  static constexpr uint8_t kWindowKind = 9;
  TFrmcMessageBox(shell::TSession& session, const ui::TUiContext& ctx,
                  const graphics::TA2ImageLib* munetc);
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

}  // namespace windows
