// The skinned controls: labels, image labels, buttons, panels, combo boxes, progress bars and
// animated controls. Each is a toolkit control (placement, visibility, mouse, focus) that
// paints itself into its window's image (AdxPaint) with the game's own drawing.
//
// Pictures (Picture, UpImage, DownImage) are owned by the control; black is transparent in
// them. Game images (SetA2Image, SetUpA2Image, ...) belong to whoever hands them over.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "graphics/image_lib.h"
#include "toolkit/control.h"
#include "ui/a2_form.h"

namespace platform {
class EventLoop;
class Files;
class Timer;
}  // namespace platform

namespace net {
struct CDragDrop;
}

namespace ui {

enum class TTextAlign { kLeft, kCenter, kRight };

// Draws a picture (black transparent) at the control's place in its window image, cut to
// width x height.
void PictureCopy(TA2Form& form, const graphics::TA2Image& picture, int x, int y, int width,
                 int height);
// Text in the glyph font (none: nothing is drawn); with kCenter it is centred in width, with
// kRight it ends at the right edge.
void DrawCaption(graphics::TA2FontClass* font, graphics::TA2Image& image, int x, int y, int width,
                 int height, const std::string& text, uint16_t colour, TTextAlign align);

class TA2Label : public toolkit::TControl, public TA2Control {
 public:
  std::string Caption;
  std::optional<graphics::TA2Image> Picture;
  uint16_t FontColor = 32767;
  // Our addition: captions can be centred in the label (default left, at the corner).
  TTextAlign Alignment = TTextAlign::kLeft;
  // Our addition: a one-pixel shadow in black below and right of the caption.
  bool Shadow = false;
  bool Hover() const { return hover_; }
  void SetCaption(std::string text);
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
  void MouseEnter() override { hover_ = true; }
  void MouseLeave() override { hover_ = false; }

 protected:
  void PaintPictureAndCaption();
  void PaintHint();
  bool hover_ = false;
};

class TA2ILabel : public toolkit::TControl, public TA2Control {
 public:
  std::string Caption;
  std::optional<graphics::TA2Image> Picture;
  uint16_t DyeColor = 0;
  int16_t DyeBrightness = 0;
  // A small picture drawn at (1, 1) over the game image, only while the label shows one (the
  // function key bound to an item, say).
  const graphics::TA2Image* Badge = nullptr;
  std::function<void()> OnPaint;

  void SetA2Image(const graphics::TA2Image* image);
  const graphics::TA2Image* A2Image() const { return image_; }
  void SetBackColor(uint16_t colour);
  uint16_t BackColor() const { return back_; }
  void SetCaption(std::string text);
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
  void MouseEnter() override { hover_ = true; }
  void MouseLeave() override { hover_ = false; }

 private:
  const graphics::TA2Image* image_ = nullptr;
  uint16_t back_ = 0;
  std::unique_ptr<graphics::TA2Image> composite_;
  bool hover_ = false;
};

class TA2Button : public toolkit::TControl, public TA2Control {
 public:
  std::string Caption;
  uint16_t FontColor = 32767;
  uint16_t FontSelColor = 31;
  // Our addition: captions centred on the face (default: at the corner).
  TTextAlign Alignment = TTextAlign::kLeft;
  bool Transparent = false;

  // Pictures of the released and pressed look; setting UpImage sizes the button to it.
  void SetUpImage(graphics::TA2Image picture);
  void SetDownImage(graphics::TA2Image picture);
  const std::optional<graphics::TA2Image>& UpImage() const { return up_; }
  void SetUpA2Image(const graphics::TA2Image* image) {
    up_game_ = image;
    Changed();
  }
  void SetDownA2Image(const graphics::TA2Image* image) {
    down_game_ = image;
    Changed();
  }
  void SetCaption(std::string text);

  bool Pressed() const { return pressed_; }
  bool Hover() const { return hover_; }

  void MouseDown(platform::MouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(platform::MouseButton button, int x, int y) override;
  void MouseEnter() override { hover_ = true; }
  void MouseLeave() override { hover_ = false; }
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;

 private:
  std::optional<graphics::TA2Image> up_, down_;
  const graphics::TA2Image* up_game_ = nullptr;
  const graphics::TA2Image* down_game_ = nullptr;
  bool hover_ = false, pressed_ = false, captured_ = false;
};

// Gives a button the drawn faces of ui/pictures.h with its caption on them (raised, and
// sunken while pressed); the caption then lives on the faces.
void UseDrawnFaces(TA2Button& button);

// Lets the player move a window by a left press on its background: while the button is held it
// follows the pointer, kept inside x 0..640 - width and y 0..bottom - height. `allowed`, when
// given, decides at each press whether the window may move now.
void MoveByBackground(toolkit::TForm& form, int bottom, std::function<bool()> allowed = {});

class TA2Panel : public toolkit::TControl, public TA2Control {
 public:
  std::string Caption;
  std::optional<graphics::TA2Image> Picture;
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
};

// A combo box of a fixed list: its face shows the current text; a click drops the list down
// below it (drawn into the window image, over what lies there), a click on a row chooses it;
// Up and Down step through the list while it has the focus.
class TA2ComboBox : public toolkit::TControl, public TA2Control {
 public:
  static constexpr int kRowHeight = 14;
  static constexpr int kMaxRows = 8;

  TA2ComboBox() { TabStop = true; }
  std::optional<graphics::TA2Image> Picture;
  std::vector<std::string> Items;
  std::string Text;
  // After the player chose another entry.
  std::function<void()> OnChange;

  int ItemIndex() const;
  // Sets the text without OnChange.
  void SetText(std::string text) { Text = std::move(text); }
  bool DroppedDown() const { return dropped_; }
  void SetDroppedDown(bool on);
  // The list's rectangle in the control's coordinates.
  toolkit::TRect ListRect() const;

  bool HitTest(int x, int y) const override {
    return ClientRect().Contains(x, y) || (dropped_ && ListRect().Contains(x, y));
  }
  void MouseDown(platform::MouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void KeyDown(int key, uint32_t shift) override;
  void DoExit() override;
  void MouseWheel(int notches) override;
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;

 private:
  void Choose(int index);
  bool dropped_ = false;
  int hover_row_ = -1;
  int top_row_ = 0;
};

class TA2ProgressBar : public TA2Label {
 public:
  TA2ProgressBar() {
    Width = 100;
    Height = 20;
  }
  int MinValue = 0;
  int MaxValue = 100;
  int Value = 0;
  void SetPicture(graphics::TA2Image picture);
  // The filled width: Value x Width / MaxValue, within 0..Width (0 when MaxValue is 0).
  int FillWidth() const;
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;
};

// Frames of an image library played by a timer: the button runs forward while the pointer is
// over it and back to frame 0 after; the image loops.
class TA2QlnControl : public toolkit::TControl, public TA2Control {
 public:
  TA2QlnControl(platform::EventLoop& loop, int interval_ms);
  ~TA2QlnControl() override;
  std::string QlnFileName;
  int QlnImageCount = 0;
  // Loads the library; the control takes image 0's size.
  bool LoadLibrary(const platform::Files& files);
  void SetLibrary(graphics::TA2ImageLib lib);
  int FrameIndex() const { return frame_; }
  virtual void Tick() = 0;
  // The current frame at the control's place, with transparency; nothing outside the library.
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;

 protected:
  void TakeSize();
  graphics::TA2ImageLib lib_;
  int frame_ = 0;
  std::unique_ptr<platform::Timer> timer_;
};

class TA2AnimateButton : public TA2QlnControl {
 public:
  static constexpr int kIntervalMs = 80;
  explicit TA2AnimateButton(platform::EventLoop& loop) : TA2QlnControl(loop, kIntervalMs) {}
  void Tick() override;
  void MouseEnter() override;
  void MouseLeave() override { hover_ = false; }
  bool TimerRunning() const;

 private:
  bool hover_ = false;
};

class TA2AnimateImage : public TA2QlnControl {
 public:
  static constexpr int kIntervalMs = 100;
  explicit TA2AnimateImage(platform::EventLoop& loop);
  void Tick() override;
};

// The input surface of the main window: paints nothing itself; OnPaint is its painting.
class TPaintLabel : public toolkit::TControl {
 public:
  std::function<void()> OnPaint;

 protected:
  void Paint(toolkit::TCanvas&) override {
    if (OnPaint) OnPaint();
  }
};

// The one drag record of drag and drop between windows.
class TDragItem : public toolkit::TDragObject {
 public:
  int32_t SourceSlot = 0;
  int32_t SourceId = 0;
  int32_t SourceKind = 0;
  int16_t SourceX = 0;
  int16_t SourceY = 0;
};

// Drag source codes.
namespace drag {
constexpr int32_t kInventory = 1, kWorn = 2, kGameView = 3, kStorage = 7, kSkillMaterial = 19,
                  kShortcut = 29;
}

// The drag record of a dragged object when it comes from that source, else nullptr.
const TDragItem* DraggedFrom(const toolkit::TDragObject& o, int32_t source_kind);
// The drag-and-drop message (22) of what `d` carries dropped on window `destination`, at slot
// `slot`: the source's window, identifier, cell and slot, the destination's window and slot
// (its identifier and cell 0; the game view fills them in).
net::CDragDrop DropMessage(const TDragItem& d, uint8_t destination, int16_t slot = 0);

}  // namespace ui
