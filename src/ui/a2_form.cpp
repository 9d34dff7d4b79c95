/*
 * Builds a window's picture in an off-screen image and puts it onto a target image. Load hooks the
 * window's show and hide notice, loads the bitmaps and gathers the skinned controls; each DrawTo
 * then lays down the background, lets the controls paint over it and draws the result at the
 * window's position. The control list holds plain pointers, so it must be collected again before
 * the next paint once a control is destroyed.
 */
#include "ui/a2_form.h"

#include "graphics/colour_tables.h"
#include "graphics/glyph_font.h"
#include "platform/files.h"

namespace ui {

TA2Form::TA2Form(toolkit::TForm& window) : window_(window) {}
TA2Form::~TA2Form() = default;

namespace {
void Collect(toolkit::TControl& c, std::vector<TA2Control*>& out) {
  for (auto& child : c.Controls()) {
    if (auto* a2 = dynamic_cast<TA2Control*>(child.get())) out.push_back(a2);
    // Descends into plain controls too, so a skinned control inside an unskinned one is found;
    // parents precede their children and are painted beneath them.
    Collect(*child, out);
  }
}
}  // namespace

void TA2Form::CollectControls() {
  controls_.clear();
  Collect(window_, controls_);
}

bool TA2Form::Load(const platform::Files& files, std::string* error) {
  // The window's own show handler runs first, then the window is marked shown and painted;
  // on hiding it is marked hidden before the window's own hide handler runs.
  window_.OnPainterShown = [this](bool shown) {
    shown_ = shown;
    if (shown) PaintControls();
  };
  shown_ = window_.Visible;
  bool ok = true;
  if (!UpBoxFileName.empty()) {
    graphics::TA2Image img;
    if (img.LoadFromBitmap(files, UpBoxFileName, error)) {
      upbox_ = std::move(img);
      has_upbox_ = true;
    } else {
      ok = false;
    }
  }
  // The load stands before && so that it still runs after the up-box failed.
  if (!ImageFileName.empty()) ok = LoadBackImage(files, ImageFileName, error) && ok;
  image_ = graphics::TA2Image(window_.Width, window_.Height);
  image_.Clear(Color);
  CollectControls();
  return ok;
}

bool TA2Form::LoadBackImage(const platform::Files& files, const std::string& name,
                            std::string* error) {
  if (!has_back_) {
    back_ = graphics::TA2Image(4, 4);
    has_back_ = true;
  }
  if (name.empty()) {
    back_.Clear(0);
    return true;
  }
  return back_.LoadFromBitmap(files, name, error);
}

void TA2Form::SetBackImage(graphics::TA2Image image) {
  back_ = std::move(image);
  has_back_ = true;
}

void TA2Form::SetUpBoxImage(graphics::TA2Image image) {
  upbox_ = std::move(image);
  has_upbox_ = true;
}

void TA2Form::SetHintText(int x, int y, const std::string& text) {
  hint_x_ = x;
  hint_y_ = y;
  hint_text_ = text;
}

void TA2Form::PaintControls() {
  if (OnAdxPaintStart) OnAdxPaintStart(image_);
  for (TA2Control* c : controls_) c->AdxPaint();
  if (OnAdxPaint) OnAdxPaint(image_);
}

void TA2Form::DrawTo(graphics::TA2Image& target) {
  // Controls set the hint anew while they paint, so one that is not renewed disappears.
  hint_text_.clear();
  if (ShowMethod != TShowMethod::FSM_NONE) {
    // A fully shown window (0) that is hidden is still drawn at 1, 2 and 3, then skipped at 4.
    if (shown_) {
      if (fade_ > 0) --fade_;
    } else if (fade_ < kHiddenFade) {
      ++fade_;
    }
  }
  if (!shown_ && fade_ == kHiddenFade) return;
  // The image's width is rounded; comparing the raw window width could recreate the image on every
  // call.
  if (image_.Height() != window_.Height || image_.Width() != graphics::RoundWidth(window_.Width))
    image_ = graphics::TA2Image(window_.Width, window_.Height);
  if (has_back_) {
    image_.Draw(&back_, 0, 0, false);
  } else if (image_.Width() > 0) {
    image_.Clear(Color);
  } else {
    return;
  }
  PaintControls();
  const int left = window_.Left, top = window_.Top;
  switch (ShowMethod) {
    case TShowMethod::FSM_NONE:
      target.Draw(&image_, left, top, TransParent);
      break;
    case TShowMethod::FSM_DITHER:
      target.DrawMesh(&image_, left, top, TransParent, fade_);
      break;
    case TShowMethod::FSM_DARKEN:
      target.DrawWithShadow(&image_, left, top, graphics::Tables().darken5,
                            graphics::kShadowMarker);
      break;
  }
  if (!shown_) return;
  if (has_upbox_) target.Draw(&upbox_, left, top - upbox_.Height(), true);
  if (!hint_text_.empty() && Fonts) {
    const int x = hint_x_ + left, y = hint_y_ - 10 + top;
    // A hint at (30, 50) in a window at (100, 200) puts its shadow at (130, 240), then white text
    // at (129, 239).
    Fonts->Glyphs.DrawText(target, x, y, hint_text_, kShadowBlack);
    Fonts->Glyphs.DrawText(target, x - 1, y - 1, hint_text_, kWhite);
  }
}

}  // namespace ui
