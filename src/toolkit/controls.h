// The plain controls: label, picture, progress gauge and flat button.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/image.h"
#include "toolkit/control.h"

namespace toolkit {

// A line of text in a font and colour, on its own background colour or transparent, cut off
// at the label's bounds (the label keeps its size whatever the text).
class TLabel : public TControl {
 public:
  std::string Caption;  // CP949
  TFont Font;
  bool Transparent = true;
  uint16_t Color = 0;  // background when not transparent
  TAlignment Alignment = TAlignment::kLeft;
  // A one-pixel shadow below and right of the text, for text on a busy picture.
  bool Shadow = false;
  uint16_t ShadowColor = 0;

  // The width of the caption in pixels.
  int TextWidth();

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  TTextCache text_;
};

// A picture, at the top-left corner or centred, cut off at the control's bounds.
class TImage : public TControl {
 public:
  graphics::TA2Image Picture;
  // The picture's own width (without the rounding up to 4) when known, else Picture.Width().
  int PictureWidth = 0;
  bool Center = false;
  bool Transparent = false;

  void SetPicture(graphics::TA2Image picture, int width);

 protected:
  void Paint(TCanvas& canvas) override;
};

// A horizontal progress bar from MinValue to MaxValue, with the percentage written on it.
// Progress stays within MinValue..MaxValue, and MaxValue is never below MinValue.
class TGauge : public TControl {
 public:
  uint16_t BackColor = graphics::Pack(31, 31, 31);
  uint16_t ForeColor = 0;
  uint16_t BorderColor = 0;
  bool Border = true;
  bool ShowText = true;
  TFont Font;

  int MinValue() const { return min_; }
  int MaxValue() const { return max_; }
  int Progress() const { return progress_; }
  void SetMinValue(int v);
  void SetMaxValue(int v);
  void SetProgress(int v);
  // Whole percent done; 0 when MinValue equals MaxValue.
  int PercentDone() const;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  int min_ = 0, max_ = 100, progress_ = 0;
  TTextCache text_;
};

// A flat button: its face in Color, lighter while the mouse is over it, darker and the caption
// moved down a pixel while it is held down with the mouse over it. A click runs OnClick.
class TButton : public TControl {
 public:
  std::string Caption;
  TFont Font;
  uint16_t Color = graphics::Pack(20, 20, 20);
  uint16_t HoverColor = graphics::Pack(24, 24, 24);
  uint16_t DownColor = graphics::Pack(14, 14, 14);
  uint16_t BorderColor = 0;
  uint16_t DisabledTextColor = graphics::Pack(14, 14, 14);

  // The look the button has now.
  enum class Look { kUp, kHover, kDown, kDisabled };
  Look CurrentLook() const;

 protected:
  void Paint(TCanvas& canvas) override;

 private:
  TTextCache text_;
};

}  // namespace toolkit
