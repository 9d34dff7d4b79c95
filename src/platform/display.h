// The presentation target: one picture of 16-bit pixels (bit 15 zero, then 5 bits each of red,
// green and blue) a frame, composed by the program in its own memory and handed over whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event_loop.h"
#include "platform/input.h"

namespace platform {

class Display {
 public:
  Display(int width, int height);
  virtual ~Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Makes the display ready (a window, or nothing when headless). OnInitialize follows.
  virtual bool Initialize(bool full_screen) = 0;
  // True only while a picture can be shown.
  virtual bool Ready() const = 0;
  virtual bool FullScreen() const = 0;
  // Switches between full screen and a window; the display is ready again afterwards.
  virtual bool SetFullScreen(bool on) = 0;
  virtual void SetTitle(const std::string& cp949) { (void)cp949; }

  // Shows one picture of Width() x Height() pixels, `pitch` pixels a row. Does nothing while
  // not ready.
  void Present(const uint16_t* pixels, int pitch);

  // The last picture shown, kept for screenshots and tests.
  const std::vector<uint16_t>& LastFrame() const { return last_; }
  int64_t FramesPresented() const { return frames_; }
  bool WritePng(const std::string& host_path) const;

  // Each time the display becomes ready.
  std::function<void()> OnInitialize;
  // The player asked to close the window.
  std::function<void()> OnCloseRequest;

 protected:
  virtual void Show(const uint16_t* pixels) = 0;

 private:
  int width_;
  int height_;
  std::vector<uint16_t> last_;
  int64_t frames_ = 0;
};

// Shows nothing; keeps the last frame.
class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(int width, int height) : Display(width, height) {}
  bool Initialize(bool full_screen) override;
  bool Ready() const override { return ready_; }
  bool FullScreen() const override { return full_screen_; }
  bool SetFullScreen(bool on) override;
  void Finalize() { ready_ = false; }

 protected:
  void Show(const uint16_t*) override {}

 private:
  bool ready_ = false;
  bool full_screen_ = false;
};

// A window through SDL2 (any video driver, "dummy" included), scaled by the largest whole
// factor that fits the desktop, nearest neighbour. It is also the loop's source of window and
// input events, which it feeds to `input`.
class SdlDisplay final : public Display, public EventSource {
 public:
  SdlDisplay(int width, int height, std::string title_utf8, Input* input);
  ~SdlDisplay() override;

  bool Initialize(bool full_screen) override;
  bool Ready() const override;
  bool FullScreen() const override { return full_screen_; }
  bool SetFullScreen(bool on) override;
  void SetTitle(const std::string& cp949) override;
  const std::string& LastError() const { return error_; }
  int Scale() const { return scale_; }
  // A window without a frame or title bar (set before Initialize; full screen has none anyway).
  void SetBorderless(bool on) { borderless_ = on; }
  // The mode of the system's input method of the window (on Windows), which follows the
  // input's mode; nothing where the window has none.
  std::optional<ImeMode> SystemImeMode() const;

  void Pump() override;
  int WakeFd() const override { return wake_fd_; }
  int MaxSleepMs() const override { return max_sleep_ms_; }

 protected:
  void Show(const uint16_t* pixels) override;

 private:
  void Finalize();
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string title_;
  Input* input_;
  bool full_screen_ = false;
  bool borderless_ = false;
  int scale_ = 1;
  int wake_fd_ = -1;
  int max_sleep_ms_ = 10;
  bool shows_nothing_ = false;  // SDL's dummy video driver
  std::string error_;
};

}  // namespace platform
