/*
 * Paints the skinned controls into their form's window image and keeps the small states that
 * change their look. Mouse, key and timer handlers set fields such as hover_, pressed_, dropped_
 * and frame_; AdxPaint later reads them and draws at the place WindowPos gives, doing nothing
 * without a form or while the control isn't showing. PaintKey gathers values the drawing depends
 * on, so a new input to AdxPaint belongs there as well. The free functions at the end let a form
 * be moved by its background, give buttons drawn faces and turn a dragged item into a network
 * message.
 */
#include "ui/a2_controls.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "ui/pictures.h"

namespace ui {

using graphics::TA2Image;

void PictureCopy(TA2Form& form, const TA2Image& picture, int x, int y, int width, int height) {
  TA2Image& target = form.WindowImage();
  // A picture that fits is drawn directly. A larger one is first cut to its top-left part: 100 by
  // 20 in a box of 60 by 30 gives a part of 60 by 20.
  if (picture.Width() <= width && picture.Height() <= height) {
    target.Draw(&picture, x, y, true);
    return;
  }
  TA2Image part;
  const int w = std::min(width, picture.Width()), h = std::min(height, picture.Height());
  // An empty box draws nothing, as with a progress bar whose fill is 0 wide.
  if (w <= 0 || h <= 0) return;
  part.SetSize(w, h);
  for (int r = 0; r < h; ++r) std::copy_n(picture.Row(r), w, part.Row(r));
  target.Draw(&part, x, y, true);
}

void DrawCaption(graphics::TA2FontClass* font, TA2Image& image, int x, int y, int width, int height,
                 const std::string& text, uint16_t colour, TTextAlign align) {
  // Left alignment uses neither width nor height, which is why some callers pass 0 for both.
  // Centred text 40 wide in a box of 100 starts 30 pixels in; text wider than the box sticks out
  // on both sides. Right alignment also centres vertically.
  if (!font || text.empty()) return;
  if (align == TTextAlign::kCenter) {
    x += (width - font->TextWidth(text)) / 2;
    y += (height - font->TextHeight(text)) / 2;
  } else if (align == TTextAlign::kRight) {
    x += width - font->TextWidth(text);
    y += (height - font->TextHeight(text)) / 2;
  }
  font->DrawText(image, x, y, text, colour);
}

// ---- TA2Label

void TA2Label::SetCaption(std::string text) {
  Caption = std::move(text);
  // A new caption ends the hover state, so the hint stays away until hover_ is set again.
  hover_ = false;
}

void TA2Label::PaintPictureAndCaption() {
  const auto [x, y] = WindowPos(*this);
  if (Picture) PictureCopy(*ADXForm, *Picture, x, y, Width, Height);
  if (!Caption.empty()) {
    // The shadow goes first so that the caption covers it where the two overlap.
    if (Shadow)
      DrawCaption(ADXForm->Font(), ADXForm->WindowImage(), x + 1, y + 1, Width, Height, Caption,
                  TA2Form::kShadowBlack, Alignment);
    DrawCaption(ADXForm->Font(), ADXForm->WindowImage(), x, y, Width, Height, Caption, FontColor,
                Alignment);
  }
}

void TA2Label::PaintHint() {
  if (hover_ && !Hint.empty()) {
    const auto [x, y] = WindowPos(*this);
    ADXForm->SetHintText(x, y, Hint);
  }
}

void TA2Label::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  PaintPictureAndCaption();
  PaintHint();
}

bool TA2Label::PaintKey(TPaintKey& key) const {
  key.Add(Caption);
  key.Add(Picture);
  key.Add(FontColor);
  key.Add(Alignment);
  key.Add(Shadow);
  key.Add(hover_);
  return true;
}

// ---- TA2ILabel

void TA2ILabel::SetA2Image(const TA2Image* image) {
  // Only the pointer is kept, so the image must stay alive until another one, or nullptr, is set
  // here.
  image_ = image;
  Changed();
  composite_.reset();
  // The composite takes the control's size at this moment, at least 1 by 1, so the bounds should
  // be set before the image.
  if (image) composite_ = std::make_unique<TA2Image>(std::max(Width, 1), std::max(Height, 1));
  if (OnPaint) OnPaint();
}

void TA2ILabel::SetBackColor(uint16_t colour) {
  back_ = colour;
  Changed();
  if (OnPaint) OnPaint();
}

void TA2ILabel::SetCaption(std::string text) {
  Caption = std::move(text);
  hover_ = false;
}

void TA2ILabel::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = WindowPos(*this);
  if (Picture) PictureCopy(*ADXForm, *Picture, x, y, Width, Height);
  if (image_ && composite_) {
    // The image is dyed and centred on the back colour in the composite first, then the whole goes
    // to the window. An image 32 wide in a control 40 wide starts at 4.
    composite_->Clear(back_);
    composite_->DrawDyed(image_, (Width - image_->Width()) / 2, (Height - image_->Height()) / 2,
                         DyeBrightness, DyeColor);
    ADXForm->WindowImage().Draw(composite_.get(), x, y, true);
    if (Badge) ADXForm->WindowImage().Draw(Badge, x + 1, y + 1, true);
  }
  if (!Caption.empty())
    DrawCaption(ADXForm->Font(), ADXForm->WindowImage(), x, y, 0, 0, Caption, TA2Form::kWhite,
                TTextAlign::kLeft);
  if (hover_ && !Hint.empty()) ADXForm->SetHintText(x, y, Hint);
}

bool TA2ILabel::PaintKey(TPaintKey& key) const {
  key.Add(Caption);
  key.Add(Picture);
  key.Add(image_);
  // Only whether a composite exists matters here; what gets drawn into it comes from the other
  // values in the key.
  key.Add(composite_ != nullptr);
  key.Add(back_);
  key.Add(DyeColor);
  key.Add(DyeBrightness);
  key.Add(Badge);
  key.Add(hover_);
  return true;
}

// ---- TA2Button

void TA2Button::SetUpImage(TA2Image picture) {
  // The up picture decides the button's size, and it is measured before the move empties it. The
  // down picture leaves the size alone.
  Width = picture.Width();
  Height = picture.Height();
  up_ = std::move(picture);
  Changed();
}

void TA2Button::SetDownImage(TA2Image picture) {
  down_ = std::move(picture);
  Changed();
}

void TA2Button::SetCaption(std::string text) {
  Caption = std::move(text);
  hover_ = false;
}

void TA2Button::MouseDown(platform::MouseButton button, int x, int y) {
  // captured_ remembers that the press began here; pressed_ is only the look, and MouseMove
  // changes it while the button is held.
  if (button == platform::MouseButton::kLeft) captured_ = pressed_ = true;
  TControl::MouseDown(button, x, y);
}

void TA2Button::MouseMove(int x, int y) {
  // Dragging off the button shows it up again and coming back shows it down, but only for a press
  // that began on it.
  if (captured_) pressed_ = x >= 0 && x <= Width && y >= 0 && y <= Height;
  TControl::MouseMove(x, y);
}

void TA2Button::MouseUp(platform::MouseButton button, int x, int y) {
  // Both flags are cleared before the base class handles the release, so handlers it runs find the
  // button up.
  if (button == platform::MouseButton::kLeft) pressed_ = captured_ = false;
  TControl::MouseUp(button, x, y);
}

void TA2Button::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = WindowPos(*this);
  TA2Image& image = ADXForm->WindowImage();
  // The button's own picture for the current state wins; the game picture is used only when that
  // one isn't set.
  const auto& picture = pressed_ ? down_ : up_;
  const TA2Image* game = pressed_ ? down_game_ : up_game_;
  if (picture) {
    if (Transparent)
      PictureCopy(*ADXForm, *picture, x, y, Width, Height);
    else
      image.Draw(&*picture, x, y, false);
  } else if (game) {
    image.Draw(game, x, y, Transparent);
  }
  // Only a centred caption moves down and right by a pixel with the press; other alignments stay
  // in place.
  if (!Caption.empty())
    DrawCaption(ADXForm->Font(), image, x + (pressed_ && Alignment == TTextAlign::kCenter ? 1 : 0),
                y + (pressed_ && Alignment == TTextAlign::kCenter ? 1 : 0), Width, Height, Caption,
                hover_ ? FontSelColor : FontColor, Alignment);
  if (hover_ && !Hint.empty()) ADXForm->SetHintText(x, y, Hint);
}

bool TA2Button::PaintKey(TPaintKey& key) const {
  key.Add(Caption);
  key.Add(FontColor);
  key.Add(FontSelColor);
  key.Add(Alignment);
  key.Add(Transparent);
  key.Add(up_);
  key.Add(down_);
  key.Add(up_game_);
  key.Add(down_game_);
  key.Add(hover_);
  key.Add(pressed_);
  return true;
}

// ---- TA2Panel

void TA2Panel::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = WindowPos(*this);
  if (Picture) PictureCopy(*ADXForm, *Picture, x, y, Width, Height);
  if (!Caption.empty())
    DrawCaption(ADXForm->Font(), ADXForm->WindowImage(), x, y, 0, 0, Caption, TA2Form::kWhite,
                TTextAlign::kLeft);
}

bool TA2Panel::PaintKey(TPaintKey& key) const {
  key.Add(Caption);
  key.Add(Picture);
  return true;
}

// ---- TA2ComboBox

int TA2ComboBox::ItemIndex() const {
  // The selection is the text itself, not a stored index. With duplicate items the first one
  // counts, and a text that isn't in the list gives -1.
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i] == Text) return static_cast<int>(i);
  return -1;
}

toolkit::TRect TA2ComboBox::ListRect() const {
  const int rows = std::min<int>(kMaxRows, static_cast<int>(Items.size()));
  // In the control's own coordinates, directly below the closed box. The 2 extra pixels are the
  // rim's top and bottom lines.
  return {0, Height, Width, Height + rows * kRowHeight + 2};
}

void TA2ComboBox::SetDroppedDown(bool on) {
  // An empty list doesn't open.
  dropped_ = on && !Items.empty();
  hover_row_ = -1;
  if (dropped_) {
    // Scrolls just far enough to show the selected item. If kMaxRows were 8, item 10 of 20 would
    // give top row 3, putting it on the last visible row; item 5 would give 0.
    const int i = std::max(0, ItemIndex());
    top_row_ =
        std::clamp(i - kMaxRows + 1, 0, std::max(0, static_cast<int>(Items.size()) - kMaxRows));
  }
}

void TA2ComboBox::Choose(int index) {
  // Callers may pass an index past either end, which changes nothing. OnChange runs only when the
  // text really differs.
  if (index < 0 || index >= static_cast<int>(Items.size())) return;
  const bool changed = Items[static_cast<size_t>(index)] != Text;
  Text = Items[static_cast<size_t>(index)];
  if (changed && OnChange) OnChange();
}

void TA2ComboBox::MouseDown(platform::MouseButton button, int x, int y) {
  if (button == platform::MouseButton::kLeft) {
    if (dropped_ && ListRect().Contains(x, y)) {
      // Takes off the closed box and the rim's top line, then adds the scroll position, so the
      // result is an item index and not a row on the screen.
      const int row = (y - Height - 1) / kRowHeight + top_row_;
      // The row is worked out before closing, and the list is closed before Choose, so an OnChange
      // handler finds it shut.
      SetDroppedDown(false);
      Choose(row);
    } else {
      SetDroppedDown(!dropped_);
    }
  }
  TControl::MouseDown(button, x, y);
}

void TA2ComboBox::MouseMove(int x, int y) {
  hover_row_ =
      dropped_ && ListRect().Contains(x, y) ? (y - Height - 1) / kRowHeight + top_row_ : -1;
  TControl::MouseMove(x, y);
}

void TA2ComboBox::MouseWheel(int notches) {
  if (!dropped_) return;
  const int max_top = std::max(0, static_cast<int>(Items.size()) - kMaxRows);
  // Positive notches scroll towards the first item, and the last page stays full.
  top_row_ = std::clamp(top_row_ - notches, 0, max_top);
}

void TA2ComboBox::KeyDown(int key, uint32_t shift) {
  TControl::KeyDown(key, shift);
  // With a text that isn't in the list this is -1, so both Up and Down choose item 0. Down on the
  // last item is refused by Choose.
  const int i = ItemIndex();
  switch (key) {
    case platform::vk::kUp:
      Choose(std::max(0, i - 1));
      break;
    case platform::vk::kDown:
      Choose(i + 1);
      break;
    case platform::vk::kEscape:
      SetDroppedDown(false);
      break;
    case platform::vk::kReturn:
      SetDroppedDown(!dropped_);
      break;
    default:
      break;
  }
}

void TA2ComboBox::DoExit() {
  SetDroppedDown(false);
  TControl::DoExit();
}

void TA2ComboBox::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = WindowPos(*this);
  TA2Image& image = ADXForm->WindowImage();
  // The picture sits at the right end of the box, at its own width.
  if (Picture)
    PictureCopy(*ADXForm, *Picture, x + Width - Picture->Width(), y, Picture->Width(), Height);
  graphics::TA2FontClass* font = ADXForm->Font();
  if (font && !Text.empty()) font->DrawText(image, x + 2, y + 2, Text, TA2Form::kWhite);
  if (!dropped_) return;
  // The list: a dark box with a gold rim, the row under the pointer lit.
  const toolkit::TRect r = ListRect();
  const uint16_t rim = graphics::Pack(22, 18, 8), ground = graphics::Pack(3, 3, 4),
                 lit = graphics::Pack(10, 8, 3);
  for (int yy = r.Top; yy < r.Bottom; ++yy) {
    const bool edge_row = yy == r.Top || yy == r.Bottom - 1;
    for (int xx = 0; xx < Width; ++xx) {
      const bool edge = edge_row || xx == 0 || xx == Width - 1;
      const int px = x + xx, py = y + yy;
      // Pixels are written straight into the row, so each one is checked against the image; the
      // list may reach past its edges.
      if (px >= 0 && py >= 0 && px < image.Width() && py < image.Height())
        image.Row(py)[px] = edge ? rim : ground;
    }
  }
  const int rows = std::min<int>(kMaxRows, static_cast<int>(Items.size()));
  const int current = ItemIndex();
  for (int k = 0; k < rows; ++k) {
    const int i = top_row_ + k;
    if (i >= static_cast<int>(Items.size())) break;
    const int ry = y + Height + 1 + k * kRowHeight;
    // hover_row_ is an item index, so it is compared with i and not with the visible row k. The
    // lit span leaves the rim's side columns alone.
    if (i == hover_row_) {
      for (int yy = ry; yy < ry + kRowHeight; ++yy)
        if (yy >= 0 && yy < image.Height())
          image.FillSpan(std::max(0, x + 1), yy, lit, std::min(Width - 2, image.Width() - x - 2));
    }
    if (font)
      font->DrawText(image, x + 4, ry + 1, Items[static_cast<size_t>(i)],
                     i == current ? graphics::Pack(31, 27, 12) : TA2Form::kWhite);
  }
}

bool TA2ComboBox::PaintKey(TPaintKey& key) const {
  key.Add(Picture);
  key.Add(Text);
  key.Add(dropped_);
  // A closed list isn't drawn, so its items and rows don't matter to the key.
  if (!dropped_) return true;
  key.Add(Items.size());
  for (const std::string& item : Items) key.Add(item);
  key.Add(hover_row_);
  key.Add(top_row_);
  return true;
}

// ---- TA2ProgressBar

void TA2ProgressBar::SetPicture(TA2Image picture) {
  // An empty picture is stored too, but the control keeps its size.
  if (picture.Width() > 0 && picture.Height() > 0) {
    Width = picture.Width();
    Height = picture.Height();
  }
  Picture = std::move(picture);
  Changed();
}

int TA2ProgressBar::FillWidth() const {
  // A maximum of 0 would divide by zero. The product is taken in 64 bits so that large values
  // don't overflow: 30 of 120 on a bar 200 wide gives 50, and a value above the maximum fills the
  // bar.
  if (MaxValue == 0) return 0;
  return std::clamp(static_cast<int>(static_cast<int64_t>(Value) * Width / MaxValue), 0, Width);
}

void TA2ProgressBar::AdxPaint() {
  if (!ADXForm || !Showing() || !Picture) return;
  const auto [x, y] = WindowPos(*this);
  // The bar is the left part of its picture, cut by PictureCopy to the filled width.
  PictureCopy(*ADXForm, *Picture, x, y, FillWidth(), Height);
}

bool TA2ProgressBar::PaintKey(TPaintKey& key) const {
  key.Add(Picture);
  // The width in pixels is added rather than Value, so a change too small to move the bar leaves
  // the key the same.
  key.Add(FillWidth());
  return true;
}

// ---- animated controls

TA2QlnControl::TA2QlnControl(platform::EventLoop& loop, int interval_ms)
    : timer_(std::make_unique<platform::Timer>(loop, interval_ms)) {
  timer_->OnTimer = [this] { Tick(); };
}
TA2QlnControl::~TA2QlnControl() = default;

void TA2QlnControl::TakeSize() {
  // The first frame sets the size; without one the old size stays.
  if (const TA2Image* first = lib_.Images(0)) {
    Width = first->Width();
    Height = first->Height();
  }
}

bool TA2QlnControl::LoadLibrary(const platform::Files& files) {
  // A library that loads but holds no images also counts as a failure. The size and the change
  // notice are handled in either case.
  const bool ok = lib_.LoadFromFile(files, QlnFileName) != graphics::TA2ImageLib::Load::kMissing &&
                  lib_.Count() > 0;
  Changed();
  TakeSize();
  return ok;
}

void TA2QlnControl::SetLibrary(graphics::TA2ImageLib lib) {
  lib_ = std::move(lib);
  Changed();
  TakeSize();
}

void TA2QlnControl::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  const auto [x, y] = WindowPos(*this);
  if (const TA2Image* img = lib_.Images(frame_)) ADXForm->WindowImage().Draw(img, x, y, true);
}

bool TA2QlnControl::PaintKey(TPaintKey& key) const {
  key.Add(static_cast<const void*>(&lib_));
  key.Add(lib_.Count());
  key.Add(frame_);
  // The image pointer is part of the key as well, so a frame that yields a different image under
  // the same index changes it.
  key.Add(lib_.Images(frame_));
  return true;
}

bool TA2AnimateButton::TimerRunning() const { return timer_->Enabled(); }

void TA2AnimateButton::MouseEnter() {
  hover_ = true;
  // The timer runs only while there is something to animate; Tick stops it once the frames have
  // run back.
  timer_->SetEnabled(true);
}

// Plays forward while hovered and backward afterwards. With a QlnImageCount of 5 it climbs to 5
// and rests there; then it goes 4, 3, 2, 1, 0, and the tick after that stops the timer.
void TA2AnimateButton::Tick() {
  if (hover_) {
    // Past the last frame the index rests at the count, which draws nothing.
    frame_ = std::min(frame_ + 1, QlnImageCount);
  } else if (--frame_ < 0) {
    frame_ = 0;
    timer_->SetEnabled(false);
  }
}

TA2AnimateImage::TA2AnimateImage(platform::EventLoop& loop) : TA2QlnControl(loop, kIntervalMs) {
  timer_->SetEnabled(true);
}

void TA2AnimateImage::Tick() {
  ++frame_;
  // Wraps after the last image: with 4 images the frames run 0, 1, 2, 3, 0.
  if (frame_ > QlnImageCount - 1) frame_ = 0;
}

// Takes over the form's three mouse handlers, replacing any set before. An empty allowed permits
// every move.
void MoveByBackground(toolkit::TForm& form, int bottom, std::function<bool()> allowed) {
  struct Move {
    bool on = false;
    int x = 0, y = 0;
  };
  // Shared, because the three handlers must see the same press.
  auto move = std::make_shared<Move>();
  form.OnMouseDown = [move, allowed = std::move(allowed)](platform::MouseButton b, int x, int y) {
    if (b != platform::MouseButton::kLeft || (allowed && !allowed())) return;
    *move = {true, x, y};
  };
  form.OnMouseMove = [move, &form, bottom](int x, int y) {
    if (!move->on) return;
    // The point is relative to the form, so the difference from the press is how far the form lags
    // behind. Pressed at x 10 and now at 15, it moves 5 and the pointer is at 10 again. The form
    // must not be wider than 640 or taller than bottom, or the clamp's limits would cross.
    form.Left = std::clamp(form.Left + x - move->x, 0, 640 - form.Width);
    form.Top = std::clamp(form.Top + y - move->y, 0, bottom - form.Height);
  };
  form.OnMouseUp = [move](platform::MouseButton, int, int) { move->on = false; };
}

void UseDrawnFaces(TA2Button& b) {
  graphics::TA2FontClass* font = b.ADXForm ? b.ADXForm->Font() : nullptr;
  // The caption is drawn into both faces and then cleared, or AdxPaint would write it a second
  // time. Size, caption and form must be set before the call, and calling it again would make
  // faces without text.
  b.SetUpImage(pictures::ButtonFace(font, b.Width, b.Height, b.Caption, false));
  b.SetDownImage(pictures::ButtonFace(font, b.Width, b.Height, b.Caption, true));
  b.Caption.clear();
}

const TDragItem* DraggedFrom(const toolkit::TDragObject& o, int32_t source_kind) {
  // Gives nullptr for another type of record as well as for another source kind. The result points
  // into o and lives no longer than it.
  const auto* d = dynamic_cast<const TDragItem*>(&o);
  return d && d->SourceKind == source_kind ? d : nullptr;
}

net::CDragDrop DropMessage(const TDragItem& d, uint8_t destination, int16_t slot) {
  net::CDragDrop m;
  // The message has narrower fields than the record: the kind must fit into one byte and the slot
  // into 16 bits, or the high bits are lost.
  m.source_window = static_cast<uint8_t>(d.SourceKind);
  m.destination_window = destination;
  m.source_id = static_cast<uint32_t>(d.SourceId);
  m.source_x = d.SourceX;
  m.source_y = d.SourceY;
  m.source_slot = static_cast<int16_t>(d.SourceSlot);
  m.destination_slot = slot;
  return m;
}

}  // namespace ui
