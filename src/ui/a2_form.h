// TA2Form: the painter of a skinned window. It keeps the window image (the window's size),
// rebuilds it every frame from the background and from every skinned control of the window,
// and puts it onto the back screen at the window's place (DrawTo), faded, darkened or with
// transparency as the window asks.
//
// TA2Control is what every skinned control is besides its toolkit control: it paints itself
// into the window image of its ADXForm.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/image.h"
#include "toolkit/control.h"

namespace platform {
class Files;
}

namespace ui {

class TA2Form;

class TA2Control {
 public:
  virtual ~TA2Control() = default;
  // The window this control paints into; nullptr: it paints nowhere.
  TA2Form* ADXForm = nullptr;
  virtual void AdxPaint() = 0;
};

enum class TShowMethod { FSM_NONE, FSM_DITHER, FSM_DARKEN };

class TA2Form {
 public:
  static constexpr int kHiddenFade = 4;
  static constexpr uint16_t kShadowBlack = 1057;
  static constexpr uint16_t kWhite = 32767;

  explicit TA2Form(toolkit::TForm& window);
  ~TA2Form();
  TA2Form(const TA2Form&) = delete;
  TA2Form& operator=(const TA2Form&) = delete;

  uint16_t Color = 0;
  std::string ImageFileName;
  std::string UpBoxFileName;
  TShowMethod ShowMethod = TShowMethod::FSM_NONE;
  bool TransParent = false;
  std::function<void(graphics::TA2Image& image)> OnAdxPaintStart;
  std::function<void(graphics::TA2Image& image)> OnAdxPaint;
  // The client's text its controls draw with (none: they draw no text).
  graphics::TFonts* Fonts = nullptr;
  graphics::TA2FontClass* Font() const { return Fonts ? &Fonts->Glyphs : nullptr; }

  // Once the window and its controls exist: follows the window's showing and hiding,
  // loads the background and up-box bitmaps named above (false with the loader's error when
  // one is missing or not an 8-bit bitmap; the window is then drawn in Color), makes the
  // window image and collects the skinned controls in tree order.
  bool Load(const platform::Files& files, std::string* error = nullptr);
  // Collects the skinned controls again (after controls were added).
  void CollectControls();
  // The background from a bitmap file; an empty name clears the background to 0.
  bool LoadBackImage(const platform::Files& files, const std::string& name, std::string* error);
  // A background drawn by the program.
  void SetBackImage(graphics::TA2Image image);
  void SetUpBoxImage(graphics::TA2Image image);
  bool HasBackImage() const { return has_back_; }

  // Called by the controls while they paint: the text is drawn by the DrawTo in progress.
  void SetHintText(int x, int y, const std::string& text);
  const std::string& HintText() const { return hint_text_; }
  void PaintControls();
  // Rebuilds the window image and puts it onto target at the window's Left and Top.
  void DrawTo(graphics::TA2Image& target);

  toolkit::TForm& Window() { return window_; }
  graphics::TA2Image& WindowImage() { return image_; }
  const std::vector<TA2Control*>& ControlsList() const { return controls_; }
  int FadeLevel() const { return fade_; }
  bool Shown() const { return shown_; }

 private:
  toolkit::TForm& window_;
  int hint_x_ = 0, hint_y_ = 0;
  std::string hint_text_;
  int fade_ = kHiddenFade;
  bool shown_ = false;
  std::vector<TA2Control*> controls_;
  graphics::TA2Image image_;
  graphics::TA2Image back_;
  graphics::TA2Image upbox_;
  bool has_back_ = false;
  bool has_upbox_ = false;
};

// The control's top-left corner in its window's image.
inline std::pair<int, int> WindowPos(const toolkit::TControl& c) { return c.OriginInForm(); }

}  // namespace ui
