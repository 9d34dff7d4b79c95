/*
 * Paints four plain controls on the canvas each is handed and keeps the gauge's numbers in range.
 * Positions are in the control's own coordinates, with the background drawn first and the text
 * last. Text comes from text_ as a mask that gets its colour only when drawn, so shadow and ink
 * use the same bitmap. The gauge's setters clamp at each change, which lets its painting scale the
 * progress without checking it again.
 */
#include "toolkit/controls.h"

#include <algorithm>

#include "platform/font.h"

namespace toolkit {

namespace {

// Text wider than its box gets a negative offset unless left-aligned: 50 pixels in a box of 40
// start at -5 centred and at -10 right-aligned.
int AlignedX(TAlignment a, int box_width, int text_width) {
  switch (a) {
    case TAlignment::kCenter:
      return (box_width - text_width) / 2;
    case TAlignment::kRight:
      return box_width - text_width;
    default:
      return 0;
  }
}

}  // namespace

// ---- TLabel

int TLabel::TextWidth() { return text_.Get(Fonts(), Caption, Font).width; }

void TLabel::Paint(TCanvas& canvas) {
  if (!Transparent) canvas.FillRect(ClientRect(), Color);
  const platform::TextBitmap& t = text_.Get(Fonts(), Caption, Font);
  if (t.width == 0) return;
  const int x = AlignedX(Alignment, Width, t.width);
  if (Shadow) canvas.DrawMask(t, x + 1, 1, ShadowColor);
  canvas.DrawMask(t, x, 0, Font.Color);
}

// ---- TImage

void TImage::SetPicture(graphics::TA2Image picture, int width) {
  Picture = std::move(picture);
  PictureWidth = width;
}

void TImage::Paint(TCanvas& canvas) {
  if (Picture.Width() == 0 || Picture.Height() == 0) return;
  // A width above the image's own is capped, so the centring below counts only columns that exist.
  const int pw = PictureWidth > 0 ? std::min(PictureWidth, Picture.Width()) : Picture.Width();
  int x = 0, y = 0;
  if (Center) {
    x = (Width - pw) / 2;
    y = (Height - Picture.Height()) / 2;
  }
  // The rounding columns past the picture's own width are not drawn.
  TCanvas pic = canvas.Sub(TRect::Bounds(x, y, pw, Picture.Height()));
  pic.Draw(Picture, 0, 0, Transparent);
}

// ---- TGauge

void TGauge::SetMinValue(int v) {
  min_ = v;
  // The maximum has to rise first, because std::clamp needs a low bound no higher than the high
  // one. With 0..100 and progress 40, a new minimum of 120 gives 120..120 and progress 120.
  if (max_ < min_) max_ = min_;
  progress_ = std::clamp(progress_, min_, max_);
}

void TGauge::SetMaxValue(int v) {
  max_ = std::max(v, min_);
  progress_ = std::clamp(progress_, min_, max_);
}

void TGauge::SetProgress(int v) { progress_ = std::clamp(v, min_, max_); }

int TGauge::PercentDone() const {
  if (max_ == min_) return 0;
  // Widened before subtracting, since the distance between two ints can exceed an int, and the
  // factor 100 adds to that. The division cuts the fraction: 2 of 3 gives 66, and 100 is reached
  // only at the maximum.
  return static_cast<int>((static_cast<int64_t>(progress_) - min_) * 100 /
                          (static_cast<int64_t>(max_) - min_));
}

void TGauge::Paint(TCanvas& canvas) {
  TRect inner = ClientRect();
  if (Border) {
    canvas.FrameRect(inner, BorderColor);
    inner = inner.Inflate(-1);
  }
  canvas.FillRect(inner, BackColor);
  if (max_ > min_ && inner.Width() > 0) {
    const int64_t w = (static_cast<int64_t>(progress_) - min_) * inner.Width() /
                      (static_cast<int64_t>(max_) - min_);
    TRect bar = {inner.Left, inner.Top, inner.Left + static_cast<int>(w), inner.Bottom};
    canvas.FillRect(bar, ForeColor);
    // A lighter top line and a darker bottom line give the bar some depth.
    if (bar.Height() >= 4) {
      canvas.BlendRect({bar.Left, bar.Top, bar.Right, bar.Top + 1}, graphics::Pack(31, 31, 31), 80);
      canvas.BlendRect({bar.Left, bar.Bottom - 1, bar.Right, bar.Bottom}, 0, 90);
    }
  }
  if (ShowText) {
    const std::string text = std::to_string(PercentDone()) + "%";
    const platform::TextBitmap& t = text_.Get(Fonts(), text, Font);
    if (t.width > 0) {
      const int x = (Width - t.width) / 2, y = (Height - t.height) / 2;
      canvas.DrawMask(t, x + 1, y + 1, 0);
      canvas.DrawMask(t, x, y, Font.Color);
    }
  }
}

// ---- TButton

TButton::Look TButton::CurrentLook() const {
  if (!Enabled) return Look::kDisabled;
  // Tested before the capture, so a button held down with the pointer dragged off it shows kUp,
  // and kDown again when the pointer returns.
  if (!MouseInside()) return Look::kUp;
  return Captured() ? Look::kDown : Look::kHover;
}

void TButton::Paint(TCanvas& canvas) {
  const Look look = CurrentLook();
  const uint16_t face = look == Look::kDown ? DownColor : look == Look::kHover ? HoverColor : Color;
  canvas.FillRect(ClientRect(), face);
  // A soft light edge at the top (a dark one when pressed), then the outline.
  const uint16_t edge = look == Look::kDown ? MixColour(face, 0, 110)
                                            : MixColour(face, graphics::Pack(31, 31, 31), 70);
  canvas.FillRect({1, 1, Width - 1, 2}, edge);
  canvas.FrameRect(ClientRect(), BorderColor);
  const platform::TextBitmap& t = text_.Get(Fonts(), Caption, Font);
  if (t.width == 0) return;
  const int shift = look == Look::kDown ? 1 : 0;
  const int x = (Width - t.width) / 2 + shift, y = (Height - t.height) / 2 + shift;
  const uint16_t ink = look == Look::kDisabled ? DisabledTextColor : Font.Color;
  canvas.DrawMask(t, x, y, ink);
}

}  // namespace toolkit
