/*
 * Keeps a tightly packed copy of each accepted picture before handing it to the derived class's
 * Show, so LastFrame and WritePng work the same for every kind of display.
 */
#include "platform/display.h"

#include <cstring>

#include "platform/png_file.h"

namespace platform {

Display::Display(int width, int height) : width_(width), height_(height) {}

void Display::Present(const uint16_t* pixels, int pitch) {
  if (!Ready() || !pixels || pitch < width_) return;
  last_.resize(static_cast<size_t>(width_) * height_);
  // Copies row by row to drop the padding: with width 640 and pitch 700, row 1 is read from pixel
  // 700 and stored at 640.
  for (int y = 0; y < height_; ++y)
    std::memcpy(&last_[static_cast<size_t>(y) * width_], pixels + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(width_) * 2);
  ++frames_;
  Show(last_.data());
}

bool Display::WritePng(const std::string& host_path) const {
  if (last_.empty()) return false;
  return WritePng555(host_path, last_.data(), width_, height_, width_);
}

bool HeadlessDisplay::Initialize(bool full_screen) {
  full_screen_ = full_screen;
  ready_ = true;
  if (OnInitialize) OnInitialize();
  return true;
}

bool HeadlessDisplay::SetFullScreen(bool on) {
  // Not ready until Initialize succeeds, which also calls OnInitialize again.
  ready_ = false;
  return Initialize(on);
}

}  // namespace platform
