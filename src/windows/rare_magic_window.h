// TfrmSpecialMagic: one special magic (message 90), ten description lines and its raise cost.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "windows/magic_window_base.h"

namespace net {
struct SSpecialMagicWindow;
}
namespace ui {
class TA2Button;
class TA2Label;
}  // namespace ui

namespace windows {

class TfrmSpecialMagic : public TMagicWindowBase {
 public:
  // Sizes lines_ and bounds the loop in Paint, so both change together.
  static constexpr int kLines = 10;
  TfrmSpecialMagic(shell::TSession& session, const ui::TUiContext& ctx);

  // Message 90.
  void ShowSpecialMagic(const net::SSpecialMagicWindow& m);
  int64_t Cost() const { return cost_; }
  // i is not checked and must be 0 to kLines - 1.
  const std::string& Line(int i) const { return lines_[static_cast<size_t>(i)]; }
  // Looked up by control name at each call, so the name in the window's table must match.
  ui::TA2Button& RaiseButton();
  ui::TA2Label& NeedPoint();
  std::function<void()> HideBestMagic;

 private:
  void Paint(graphics::TA2Image& image);
  // 0 hides both the cost and the raise button.
  int64_t cost_ = 0;
  std::array<std::string, kLines> lines_{};
};

}  // namespace windows
