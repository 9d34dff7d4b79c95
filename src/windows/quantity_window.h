// The quantity window: how many of a stack to move, asked by the server and answered with
// message 27; 0, a negative number, text or more than the maximum are answered with 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/window_desc.h"

namespace shell {
class TSession;
}
namespace ui {
class TA2Edit;
}
namespace net {
struct SQuantityQuestion;
}

namespace windows {

class TFrmQuantity {
 public:
  TFrmQuantity(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmQuantity();

  ui::TWindow& Window() { return *window_; }
  bool Visible() const;
  // Message 45.
  void ShowQuantity(const net::SQuantityQuestion& m);
  // Hidden when shown (the exchange it belonged to ended).
  void CloseQuantity();
  void Clear();
  void Ok();
  void Cancel();
  void Max();
  ui::TA2Edit& Count() { return *count_; }
  const std::string& Caption() const { return caption_; }

  // The exchange's buttons are locked while the window is open.
  std::function<void(bool locked)> LockExchange;
  std::function<void()> FocusChat;
  std::function<bool()> BottomVisible;

 private:
  void Answer(bool ok, uint32_t count);
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  ui::TA2Edit* count_ = nullptr;
  uint32_t id_ = 0;
  int16_t first_ = 0, second_ = 0;
  uint32_t kept_ = 0;
  uint32_t maximum_ = 0;
  std::string caption_;
};

}  // namespace windows
