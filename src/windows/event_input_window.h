// TfrmEventInput: two lines of text for an event (message 94), sent by message 54 once the word
// filter leaves both unchanged.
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

namespace windows {

class TfrmEventInput {
 public:
  TfrmEventInput(shell::TSession& session, const ui::TUiContext& ctx,
                 const graphics::TA2ImageLib* munetc);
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

}  // namespace windows
