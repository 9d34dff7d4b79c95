// TFrmPassEtc: a password asked twice (message 60, kinds 1..4), sent by message 40; the fields
// show "*" and the password is never written anywhere else. Centred in the game view.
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
namespace ui {
class TA2Edit;
}
namespace net {
struct SPasswordWindow;
}

namespace windows {

class TFrmPassEtc {
 public:
  TFrmPassEtc(shell::TSession& session, const ui::TUiContext& ctx,
              const graphics::TA2ImageLib* munetc);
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

}  // namespace windows
