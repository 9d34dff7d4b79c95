// TFrmEnergy: the energy orb by the bar (message 62): an animation of the energy level's frames,
// and a click on it asks the server about it.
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
struct SEnergyLabel;
}

namespace windows {

class TFrmEnergy {
 public:
  TFrmEnergy(shell::TSession& session, const ui::TUiContext& ctx);
  ~TFrmEnergy();

  ui::TWindow& Window() { return *window_; }
  // Message 62.
  void SetEnergy(const net::SEnergyLabel& m, int32_t now);
  // Every frame while the bar shows.
  void DrawEnergy(int32_t now);
  int Index() const { return index_; }
  int Frame() const { return frame_; }
  int ShownFrame() const { return shown_; }

  // The pointer event of a press on the orb: event 20, window 16, slot 0 left or 1 right.
  std::function<void(uint8_t button)> OnPress;
  std::function<void(const std::string& status)> ShowStatus;

 private:
  shell::TSession& session_;
  std::unique_ptr<ui::TWindow> window_;
  graphics::TA2ImageLib lib_;
  bool lib_tried_ = false;
  int index_ = 0;
  int frame_ = 75;
  int shown_ = -1;
  int32_t last_frame_tick_ = 0;
};

}  // namespace windows
