// TFrmSearch: a prompt, a choice and a line of text (message 42), sent by message 26.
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
class TA2ComboBox;
class TA2Edit;
}  // namespace ui
namespace net {
struct SSearchWindow;
}

namespace windows {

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
