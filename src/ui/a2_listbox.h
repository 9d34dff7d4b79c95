// TA2ListBox: rows of text with their own scroll bar, drawn entirely into the window image.
//
// Geometry (MX, MY the margins, s = 16 the scroll bar width, counted even without a bar):
// items in MX < x < Width - s - MX, MY < y < Height - MY; the bar in Width - 16 < x < Width,
// its up button in 0 < y < 16 and its down button in Height - 16 < y < Height. The thumb sits
// at 16 + TopIndex x L / (ItemCount - RowCount), L = Height - 32 - thumb height.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "toolkit/control.h"
#include "ui/a2_form.h"

namespace ui {

class TA2ListBox : public toolkit::TControl, public TA2Control {
 public:
  static constexpr int kBar = 16;
  enum DrawScrollState { kScrollNone = 0, kScrollUp = 4, kScrollDown = 5, kScrollThumb = 6 };

  TA2ListBox();

  uint16_t FontColor = 32767;
  uint16_t FontSelColor = 255;
  uint16_t ItemHeight = 12;
  uint16_t ItemMerginX = 3;
  uint16_t ItemMerginY = 3;
  bool FontEmphasis = false;
  bool ScrollBarView = true;

  // Custom drawing of a row into the row image; selected tells the selection.
  std::function<void(graphics::TA2Image& surface, int index, const std::string& text,
                     const toolkit::TRect& rect, bool selected)>
      OnAdxDrawItem;
  std::function<void(graphics::TA2Image& surface, const toolkit::TRect& rect, int state)>
      OnAdxScrollDraw;

  struct Item {
    std::string text;
    int32_t object = 0;
  };
  std::vector<Item> Items;
  int ItemIndex = 0;
  int TopIndex = 0;
  int HoverIndex = 0;

  void AddItem(std::string text, int32_t object = 0);
  std::string GetItem(int index) const;
  void SetItem(int index, std::string text);
  void DeleteItem(int index);
  int ItemCount() const { return static_cast<int>(Items.size()); }
  void Clear();
  void ScrollUp(int n);
  void ScrollDown(int n);
  void SelectDown(int n);
  void SelectUp(int n);

  void SetBackImage(const graphics::TA2Image* image) { back_ = image; }
  void SetTrackImage(const graphics::TA2Image* image) { track_ = image; }
  void SetUpButtonImages(const graphics::TA2Image* pressed, const graphics::TA2Image* normal) {
    up_pressed_ = pressed;
    up_normal_ = normal;
  }
  void SetDownButtonImages(const graphics::TA2Image* pressed, const graphics::TA2Image* normal) {
    down_pressed_ = pressed;
    down_normal_ = normal;
  }
  void SetThumbImages(const graphics::TA2Image* dragging, const graphics::TA2Image* normal) {
    thumb_drag_ = dragging;
    thumb_normal_ = normal;
  }

  // Rows that fit: (Height - 2 x ItemMerginY) / ItemHeight; recomputed by Resize.
  int RowCount() const { return row_count_; }
  void Resize(int width, int height);
  void UpdateRowCount();
  int ThumbTop() const { return thumb_top_; }
  bool Dragging() const { return dragging_; }
  bool InItemArea(int x, int y) const;
  int RowAt(int y) const { return (y - ItemMerginY) / ItemHeight + TopIndex; }

  void MouseDown(platform::MouseButton button, int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(platform::MouseButton button, int x, int y) override;
  void DblClick() override;
  void MouseWheel(int notches) override;
  void KeyDown(int key, uint32_t shift) override;
  void AdxPaint() override;
  bool PaintKey(TPaintKey& key) const override;

 private:
  int ThumbHeight() const;
  int TrackLength() const;
  void RecomputeThumb();

  int row_count_ = 0;
  int thumb_top_ = kBar;
  const graphics::TA2Image *back_ = nullptr, *track_ = nullptr, *up_pressed_ = nullptr,
                           *up_normal_ = nullptr, *down_pressed_ = nullptr, *down_normal_ = nullptr,
                           *thumb_drag_ = nullptr, *thumb_normal_ = nullptr;
  bool up_down_ = false, down_down_ = false, dragging_ = false;
  int drag_offset_ = 0;
  int last_x_ = -1, last_y_ = -1;
};

}  // namespace ui
