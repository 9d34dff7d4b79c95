// What every program with a window starts with: the clock and tick counter, the event loop,
// input, and a display (an SDL window, or a headless one when no video is available), with the
// frame limit and the last-frame dump of RunOptions.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/event_loop.h"
#include "platform/input.h"
#include "shell/run_options.h"

namespace shell {

class AppHost {
 public:
  // With headless set, no window is tried.
  AppHost(int width, int height, std::string title_utf8, bool headless = false);
  ~AppHost();

  // Runs each time the display becomes ready (the first time inside Start).
  std::function<void()> OnDisplayReady;

  // A window without frame or title bar (set before Start).
  bool Borderless = false;

  // Makes the display ready.
  bool Start(bool full_screen = false);

  platform::Clock& clock() { return *clock_; }
  platform::EventLoop& loop() { return *loop_; }
  platform::Input& input() { return input_; }
  platform::Display& display() { return *display_; }
  const RunOptions& options() const { return options_; }
  bool Headless() const { return headless_; }

  // Shows a frame; ends the loop once the frame limit is reached.
  void Present(const uint16_t* pixels, int pitch);

  // Runs until the window is closed, Quit() or the frame limit; writes the dump. Returns the
  // process exit code.
  int Run();
  void Quit() { loop_->Quit(); }

 private:
  std::unique_ptr<platform::Clock> clock_;
  std::unique_ptr<platform::EventLoop> loop_;
  platform::Input input_;
  std::unique_ptr<platform::Display> display_;
  RunOptions options_;
  bool headless_;
  int width_, height_;
  std::string title_;
};

}  // namespace shell
