/*
 * Composes a window's picture in image_ and lays it on a target image, in two steps. Prepare moves
 * the fade count, composes the picture or keeps the last one, and must return true before Blit
 * draws anything; Blit then uses up that permission. Whether a picture can be kept rests on a key
 * of what it depends on, gathered by BuildKey from the window, the paint hooks and the showing
 * controls. Load has to run first, since it makes the image and collects the controls that
 * painting and the key walk through.
 */
#include "ui/a2_form.h"

#include <algorithm>
#include <cstring>

#include "graphics/colour_tables.h"
#include "graphics/glyph_font.h"
#include "platform/files.h"

namespace ui {

TA2Form::TA2Form(toolkit::TForm& window) : window_(window) {}
TA2Form::~TA2Form() = default;

// Identifies an image by object, pixel buffer and size, so refilling the same object with another
// buffer still alters the key. The pixels themselves are not read. A null image adds just its null
// pointer.
void TPaintKey::Add(const graphics::TA2Image* image) {
  Add(static_cast<const void*>(image));
  if (!image) return;
  Add(static_cast<const void*>(image->Bits()));
  Add(image->Width());
  Add(image->Height());
}

namespace {
// Depth first with the parent ahead of its children, so children paint over it. Both lists grow
// together, which lets BuildKey use one index for the skin side and the toolkit side of a control.
void Collect(toolkit::TControl& c, std::vector<TA2Control*>& out,
             std::vector<const toolkit::TControl*>& tree) {
  for (auto& child : c.Controls()) {
    if (auto* a2 = dynamic_cast<TA2Control*>(child.get())) {
      out.push_back(a2);
      tree.push_back(child.get());
    }
    Collect(*child, out, tree);
  }
}
}  // namespace

// The lists hold plain pointers, so call this again after controls are added or removed.
void TA2Form::CollectControls() {
  controls_.clear();
  tree_.clear();
  Collect(window_, controls_, tree_);
  composed_ = false;
}

bool TA2Form::Load(const platform::Files& files, std::string* error) {
  // The window's own show handler runs first, then the window is marked shown and painted;
  // on hiding it is marked hidden before the window's own hide handler runs.
  window_.OnPainterShown = [this](bool shown) {
    shown_ = shown;
    // This painting goes over image_ without redrawing the background, so the next Prepare must
    // not keep the result.
    composed_ = false;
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
  // The load stands left of && so that it still runs when the up box failed; a failure changes
  // only the return value.
  if (!ImageFileName.empty()) ok = LoadBackImage(files, ImageFileName, error) && ok;
  image_ = graphics::TA2Image(window_.Width, window_.Height);
  image_.Clear(Color);
  CollectControls();
  return ok;
}

bool TA2Form::LoadBackImage(const platform::Files& files, const std::string& name,
                            std::string* error) {
  // Counted because has_back_ stays true when one background replaces another, and the key would
  // not notice.
  ++back_changes_;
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
  ++back_changes_;
  back_ = std::move(image);
  has_back_ = true;
}

void TA2Form::SetUpBoxImage(graphics::TA2Image image) {
  ++back_changes_;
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

bool TA2Form::BuildKey(TPaintKey& key) const {
  key.Clear();
  // The hooks can draw things the key knows nothing of; without OnPaintKey to describe them, the
  // picture is composed each time.
  if ((OnAdxPaintStart || OnAdxPaint) && !OnPaintKey) return false;
  key.Add(window_.Width);
  key.Add(window_.Height);
  key.Add(Color);
  key.Add(has_back_);
  key.Add(back_changes_);
  key.Add(static_cast<const void*>(Fonts));
  if (Fonts) key.Add(Fonts->Glyphs.FontName());
  if (OnPaintKey && !OnPaintKey(key)) return false;
  const toolkit::TControl* focus = window_.ActiveControl();
  for (size_t i = 0; i < controls_.size(); ++i) {
    const toolkit::TControl& c = *tree_[i];
    const bool showing = c.Showing() && controls_[i]->ADXForm == this;
    key.Add(showing);
    if (!showing) continue;
    const auto [x, y] = c.OriginInForm();
    key.Add(x);
    key.Add(y);
    key.Add(c.Width);
    key.Add(c.Height);
    key.Add(c.Enabled);
    key.Add(&c == focus);
    key.Add(c.Hint);
    key.Add(controls_[i]->Changes());
    if (!controls_[i]->PaintKey(key)) return false;
  }
  return true;
}

void TA2Form::Compose() {
  // Only a hint set during this painting survives. A kept picture skips Compose and so keeps its
  // hint too.
  hint_text_.clear();
  opaque_known_ = false;
  if (has_back_)
    image_.Draw(&back_, 0, 0, false);
  else
    image_.Clear(Color);
  PaintControls();
}

bool TA2Form::Prepare() {
  prepared_ = false;
  // One step per call: down to 0 while shown, up to kHiddenFade while hidden. A hidden window is
  // still drawn until it gets there.
  if (ShowMethod != TShowMethod::FSM_NONE) {
    if (shown_) {
      if (fade_ > 0) --fade_;
    } else if (fade_ < kHiddenFade) {
      ++fade_;
    }
  }
  if (!shown_ && fade_ == kHiddenFade) {
    hint_text_.clear();
    return false;
  }
  // The image's width is a rounded one; compared with the plain window width, it could differ at
  // every call and be rebuilt each time.
  if (image_.Height() != window_.Height || image_.Width() != graphics::RoundWidth(window_.Width)) {
    image_ = graphics::TA2Image(window_.Width, window_.Height);
    composed_ = false;
  }
  if (!has_back_ && image_.Width() == 0) {
    hint_text_.clear();
    return false;
  }
  // A picture is kept when nothing it depends on changed since it was built.
  bool keep = false;
  if (KeepPicture) {
    const bool known = BuildKey(key_);
    keep = known && composed_ && key_ == last_key_;
    if (known) {
      // Swapping leaves the new key for the next comparison. An unknown key clears composed_
      // below, so the following picture is composed as well.
      last_key_.swap(key_);
    }
    composed_ = known;
  }
  if (keep && !VerifyKept) {
    ++keep_counts_.kept;
  } else if (keep) {
    ++keep_counts_.kept;
    // Checks the keeping itself: the kept picture is set aside, a fresh one composed, and any
    // difference in pixels or hint counted as stale. The fresh one is what gets drawn.
    verify_ = image_;
    const std::string hint = hint_text_;
    const int hx = hint_x_, hy = hint_y_;
    Compose();
    const size_t bytes = static_cast<size_t>(image_.Width()) * image_.Height() * sizeof(uint16_t);
    if (std::memcmp(verify_.Bits(), image_.Bits(), bytes) != 0 || hint != hint_text_ ||
        (!hint.empty() && (hx != hint_x_ || hy != hint_y_)))
      ++keep_counts_.stale;
  } else {
    ++keep_counts_.composed;
    Compose();
  }
  prepared_ = true;
  return true;
}

// Tells whether the window hides everything behind it. Ask between Prepare and Blit, as Blit
// clears prepared_.
bool TA2Form::Covers() const {
  if (!prepared_ || !shown_) return false;
  if (ShowMethod == TShowMethod::FSM_DARKEN) return false;
  if (ShowMethod == TShowMethod::FSM_DITHER && fade_ != 0) return false;
  if (!TransParent) return true;
  if (!opaque_known_) {
    // Seen through where it holds a 0; asked once a picture.
    opaque_ = true;
    const int w = image_.Width();  // with the columns rounding the width up
    for (int y = 0; y < image_.Height() && opaque_; ++y) {
      const uint16_t* row = image_.Row(y);
      opaque_ = std::find(row, row + w, uint16_t{0}) == row + w;
    }
    opaque_known_ = true;
  }
  return opaque_;
}

void TA2Form::Blit(graphics::TA2Image& target) {
  if (!prepared_) return;
  prepared_ = false;
  const int left = window_.Left, top = window_.Top;
  switch (ShowMethod) {
    case TShowMethod::FSM_NONE:
      // A picture without a 0 is the same drawn with transparency or without: rows are copied.
      target.Draw(&image_, left, top, TransParent && !(opaque_known_ && opaque_));
      break;
    case TShowMethod::FSM_DITHER:
      target.DrawMesh(&image_, left, top, TransParent, fade_);
      break;
    case TShowMethod::FSM_DARKEN:
      target.DrawWithShadow(&image_, left, top, graphics::Tables().darken5,
                            graphics::kShadowMarker);
      break;
  }
  // A window fading out loses its up box and hint at once.
  if (!shown_) return;
  if (has_upbox_) target.Draw(&upbox_, left, top - upbox_.Height(), true);
  if (!hint_text_.empty() && Fonts) {
    // With the window at (100, 200) and a hint at (50, 40), the shadow goes to (150, 230) and the
    // white text to (149, 229).
    const int x = hint_x_ + left, y = hint_y_ - 10 + top;
    Fonts->Glyphs.DrawText(target, x, y, hint_text_, kShadowBlack);
    Fonts->Glyphs.DrawText(target, x - 1, y - 1, hint_text_, kWhite);
  }
}

void TA2Form::DrawTo(graphics::TA2Image& target) {
  if (Prepare()) Blit(target);
}

}  // namespace ui
