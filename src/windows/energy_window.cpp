/*
 * Shows an energy level as an animated orb and passes presses on it to a callback. SetEnergy
 * stores the level, its label and its first frame. DrawEnergy brings the window up, loads the
 * pictures on its first call and picks the frame, which the painter then draws centred. Both take
 * the time from the caller and share one tick stamp, so they need the same clock.
 */
#include "windows/energy_window.h"

#include <algorithm>

#include "graphics/image_lib.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

const TControlDesc kEnergy[] = {
    {.kind = TKind::kPaintLabel, .name = "Orb", .left = 0, .top = 0, .width = 36, .height = 36},
};
const ui::TWindowDesc kEnergyWindow = {.name = "TFrmEnergy",
                                       .left = 296,
                                       .top = 344,
                                       .width = 36,
                                       .height = 36,
                                       .transparent = true,
                                       .controls = kEnergy};

// First and last frame of each energy level; level 0 shows the library's last picture.
constexpr int kFirst[] = {75, 0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 65};
// Paired with kFirst by level, both ends included: level 2 plays frames 5 to 9, level 13 frames 65
// to 74.
constexpr int kLast[] = {75, 4, 9, 14, 19, 24, 29, 34, 39, 44, 49, 54, 64, 74};

}  // namespace

TFrmEnergy::TFrmEnergy(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kEnergyWindow, ctx)) {
  ui::TPaintLabel& orb = window_->Get<ui::TPaintLabel>("Orb");
  orb.OnMouseDown = [this](platform::MouseButton b, int, int) {
    if (OnPress) OnPress(b == platform::MouseButton::kRight ? 1 : 0);
  };
  orb.OnMouseMove = [this](int, int) { session_.StatusText = window_->Form().Hint; };
  window_->Painter().OnAdxPaint = [this](TA2Image& image) {
    image.Clear(0);
    if (const TA2Image* frame = lib_.Images(shown_))
      image.Draw(frame, (36 - frame->Width()) / 2, (36 - frame->Height()) / 2, true);
  };
  // The key holds what the drawing above depends on; anything new drawn there belongs here too.
  window_->Painter().OnPaintKey = [this](ui::TPaintKey& key) {
    key.Add(&lib_);
    key.Add(lib_.Count());
    key.Add(shown_);
    key.Add(lib_.Images(shown_));
    return true;
  };
}

TFrmEnergy::~TFrmEnergy() = default;

void TFrmEnergy::SetEnergy(const net::SEnergyLabel& m, int32_t now) {
  window_->Form().Hint = m.label;
  session_.StatusText = window_->Ui().Translate(m.label);
  // Keeps the index inside the 14-entry frame tables: a level of 20 plays as 13.
  index_ = std::clamp<int>(m.level, 0, 13);
  last_frame_tick_ = now;
  frame_ = kFirst[index_];
}

void TFrmEnergy::DrawEnergy(int32_t now) {
  if (!window_->Form().Visible) window_->Form().Show();
  if (!lib_tried_) {
    // Set before loading, so a failed load is not repeated every frame.
    lib_tried_ = true;
    lib_.LoadFromFile(session_.files, "ect\\energy10.qln");
  }
  // Needs at least 76 pictures; otherwise shown_ stays as it was.
  if (lib_.Count() <= 75) return;
  if (index_ == 0) {
    shown_ = lib_.Count() - 1;
    return;
  }
  if (now - last_frame_tick_ > 15) {
    shown_ = frame_;
    // Steps after the current frame is shown, wrapping at the level's end: 8, 9, then 5 for level
    // 2.
    frame_ = frame_ >= kLast[index_] ? kFirst[index_] : frame_ + 1;
    last_frame_tick_ = now;
  }
}

}  // namespace windows
