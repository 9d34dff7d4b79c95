/*
 * Shows one special magic with its picture, name, description lines and the points needed to raise
 * it. ShowSpecialMagic hands the key, name and image to the base class, keeps the cost and the
 * lines in cost_ and lines_, sets which raise controls can be seen and shows the form. Paint then
 * draws the cost and the lines from those two fields at each repaint.
 */
#include "windows/rare_magic_window.h"

#include "graphics/glyph_font.h"
#include "net/server_messages.h"
#include "ui/a2_controls.h"
#include "ui/a2_form.h"
#include "ui/pictures.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

std::vector<TControlDesc> SpecialRows() {
  return {
      {.kind = TKind::kILabel,
       .name = "lblMagicImage",
       .left = 22,
       .top = 18,
       .width = 32,
       .height = 32},
      {.kind = TKind::kLabel,
       .name = "lblMagicName",
       .left = 68,
       .top = 26,
       .width = 88,
       .height = 15},
      {.kind = TKind::kButton,
       .name = "btnPointUp",
       .left = 192,
       .top = 25,
       .width = 12,
       .height = 12},
      {.kind = TKind::kLabel,
       .name = "lblNeedPoint",
       .left = 160,
       .top = 25,
       .width = 28,
       .height = 13},
      {.kind = TKind::kButton,
       .name = "btnClose",
       .left = 211,
       .top = 231,
       .width = 27,
       .height = 12,
       .caption = "닫기"},
  };
}

const ui::TWindowDesc& SpecialWindow() {
  // Both are built at the first call and kept; rows comes first because d is built from it and
  // must not outlive it.
  static const std::vector<TControlDesc> rows = SpecialRows();
  static const ui::TWindowDesc d = {.name = "TfrmSpecialMagic",
                                    .left = TMagicWindowBase::kLeft,
                                    .top = TMagicWindowBase::kTop,
                                    .width = 256,
                                    .height = 256,
                                    .image_file = "magicwnd.bmp",
                                    .controls = rows};
  return d;
}

}  // namespace

TfrmSpecialMagic::TfrmSpecialMagic(shell::TSession& session, const ui::TUiContext& ctx)
    : TMagicWindowBase(session, ctx, SpecialWindow()) {
  PlusButton(RaiseButton());
  // Hidden until a message brings a cost.
  RaiseButton().Visible = false;
  NeedPoint().Visible = false;
  RaiseButton().OnClick = [this] { SendPointUp(0); };
  // The shared background has the best magic's value boxes where this window writes its
  // description: one field covers them.
  window_->Painter().OnAdxPaintStart = [](TA2Image& image) {
    ui::pictures::Sunken(image, 18, 58, 220, 156, ui::pictures::kWood);
  };
  window_->Painter().OnAdxPaint = [this](TA2Image& image) { Paint(image); };
}

ui::TA2Button& TfrmSpecialMagic::RaiseButton() { return window_->Get<ui::TA2Button>("btnPointUp"); }
ui::TA2Label& TfrmSpecialMagic::NeedPoint() { return window_->Get<ui::TA2Label>("lblNeedPoint"); }

void TfrmSpecialMagic::ShowSpecialMagic(const net::SSpecialMagicWindow& m) {
  ShowMagic(m.key, m.name, m.image);
  cost_ = m.points_needed;
  // With a cost of 3 and 2 points the cost shows without the button; with 3 points both show, and
  // a cost of 0 hides both.
  RaiseButton().Visible = cost_ > 0 && Points() >= cost_;
  NeedPoint().Visible = cost_ > 0;
  SplitLines(m.values, lines_);
  window_->Form().Show();
  if (HideBestMagic) HideBestMagic();
  if (HideItemHelp) HideItemHelp();
}

void TfrmSpecialMagic::Paint(TA2Image& image) {
  if (cost_ > 0) Centred(NeedPoint(), image, std::to_string(cost_));
  for (int i = 0; i < kLines; ++i)
    window_->Ui().Font().DrawText(image, 24, 62 + 15 * i, lines_[static_cast<size_t>(i)],
                                  ui::TA2Form::kWhite);
}

}  // namespace windows
