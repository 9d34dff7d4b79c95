// TFrmMain: the patcher's window, 294 x 206, drawn with the toolkit from the state of a
// TPatchSession: background and banner pictures, five status lines, the download gauge, the
// close button and the three labels of the bottom line.
//
// ".\skinbmp.bmp" (background) and ".\showbmp.bmp" (banner) replace the built-in pictures when
// present (Windows bitmaps of 8, 16 or 24 bits); the built-in ones are drawn in code.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "graphics/image.h"
#include "platform/input.h"
#include "toolkit/controls.h"

namespace platform {
class FontRenderer;
class SafeDir;
}  // namespace platform

namespace updater {

class TPatchSession;

inline constexpr int kWindowWidth = 294;
inline constexpr int kWindowHeight = 206;

class TFrmMain {
 public:
  explicit TFrmMain(platform::FontRenderer* fonts);
  ~TFrmMain();

  // Loads the skin pictures that are present; returns how many were loaded.
  int LoadSkins(platform::SafeDir& dir);
  // Takes over the texts, the gauge and the connection state of the session.
  void Sync(const TPatchSession& session);
  // Paints the window; the picture's rows are Picture().Width() pixels apart.
  const graphics::TA2Image& Render();
  void HandleInput(const platform::InputEvent& e);

  // BtnClose was clicked.
  std::function<void()> OnCloseClick;

  toolkit::TForm& Form() { return *form_; }
  toolkit::TImage* Image1() const { return image1_; }
  toolkit::TImage* Image2() const { return image2_; }
  toolkit::TLabel* StatusLabel(int i) const { return labels_[static_cast<size_t>(i)]; }
  toolkit::TGauge* Gauge1() const { return gauge1_; }
  toolkit::TButton* BtnClose() const { return btn_close_; }
  toolkit::TLabel* LbStatus() const { return lb_status_; }
  toolkit::TLabel* LbByte() const { return lb_byte_; }
  toolkit::TLabel* LbCompany() const { return lb_company_; }

 private:
  std::unique_ptr<toolkit::TForm> form_;
  toolkit::TImage* image2_ = nullptr;
  toolkit::TImage* image1_ = nullptr;
  std::array<toolkit::TLabel*, 5> labels_{};
  toolkit::TGauge* gauge1_ = nullptr;
  toolkit::TButton* btn_close_ = nullptr;
  toolkit::TLabel* lb_status_ = nullptr;
  toolkit::TLabel* lb_byte_ = nullptr;
  toolkit::TLabel* lb_company_ = nullptr;
};

// The built-in pictures.
graphics::TA2Image DefaultBackground(int width, int height);
graphics::TA2Image DefaultBanner(platform::FontRenderer* fonts, int width, int height);

}  // namespace updater
