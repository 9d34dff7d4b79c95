// Screen captures the server asks for: the whole window as a bitmap in the installation's
// "capture" folder, named by the local date and time, beside a record of who took it where
// (the server's words, its address, the map, the character and the chat history). At most one a
// second: a server asking again and again does not fill the player's disk.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "graphics/image.h"

namespace shell {
class TSession;
}
namespace ui {
struct TUiContext;
}

namespace windows {

class TChatManager;

class TScreenCapture {
 public:
  static constexpr int32_t kCaptureGapTicks = 100;

  TScreenCapture(shell::TSession& session, const ui::TUiContext& ctx, TChatManager& chat);

  // The picture of the whole window and the current map's name.
  std::function<const graphics::TA2Image*()> Screen;
  std::function<std::string()> MapName;

  // Takes one capture with the server's words; what went wrong is said in the chat.
  void Take(const std::string& server_text);
  // The name of the last capture ("" when none was taken).
  const std::string& LastCapture() const { return last_capture_; }

 private:
  shell::TSession& session_;
  const ui::TUiContext& ctx_;
  TChatManager& chat_;
  std::string last_capture_;
  static constexpr int32_t kNoCapture = INT32_MIN;
  int32_t capture_tick_ = kNoCapture;
  bool refusal_logged_ = false;
};

}  // namespace windows
