/*
 * Scrolls, selects and paints a list of text rows together with its scroll bar. Keys and mouse
 * change ItemIndex, TopIndex and the press and drag flags, and AdxPaint later turns that state
 * into pixels in the window image. TopIndex and thumb_top_ hold the same position in rows and in
 * pixels, so the scrolling methods set both. Paging, scrolling and painting rely on the stored
 * row_count_, which has to match the current height, margin and row height.
 */
#include "ui/a2_listbox.h"

#include <algorithm>

#include "graphics/glyph_font.h"

namespace ui {

TA2ListBox::TA2ListBox() {
  Width = 144;
  Height = 200;
  TabStop = true;
  UpdateRowCount();
}

void TA2ListBox::Resize(int width, int height) {
  Width = width;
  Height = height;
  UpdateRowCount();
}

// Integer division leaves out a row that fits only partly: 200 high with margins of 3 and rows of
// 12 gives 194 / 12 = 16. ItemHeight and ItemMerginY are plain fields, so code that sets them must
// call this afterwards.
void TA2ListBox::UpdateRowCount() {
  row_count_ = ItemHeight ? (Height - 2 * ItemMerginY) / ItemHeight : 0;
}

void TA2ListBox::AddItem(std::string text, int32_t object) {
  Items.push_back({std::move(text), object});
}

std::string TA2ListBox::GetItem(int index) const {
  return index >= 0 && index < ItemCount() ? Items[static_cast<size_t>(index)].text : std::string();
}

void TA2ListBox::SetItem(int index, std::string text) {
  if (index >= 0 && index < ItemCount()) Items[static_cast<size_t>(index)].text = std::move(text);
}

void TA2ListBox::DeleteItem(int index) {
  if (index >= 0 && index < ItemCount()) Items.erase(Items.begin() + index);
}

void TA2ListBox::Clear() {
  Items.clear();
  TopIndex = 0;
  thumb_top_ = kBar;
}

int TA2ListBox::ThumbHeight() const { return thumb_drag_ ? thumb_drag_->Height() : kBar; }
int TA2ListBox::TrackLength() const { return Height - 2 * kBar - ThumbHeight(); }

// With 26 items, 16 rows and a track of 152 pixels, TopIndex 5 puts the thumb at 16 + 5 x 152 / 10
// = 92. A list that fits has no span to divide by and keeps the thumb at the top.
void TA2ListBox::RecomputeThumb() {
  const int span = ItemCount() - row_count_;
  thumb_top_ = span < 1 ? kBar : kBar + TopIndex * TrackLength() / span;
}

void TA2ListBox::ScrollUp(int n) {
  TopIndex -= n;
  if (TopIndex <= 0) {
    TopIndex = 0;
    thumb_top_ = kBar;
  } else {
    RecomputeThumb();
  }
}

void TA2ListBox::ScrollDown(int n) {
  TopIndex += n;
  // True as soon as the last page is reached: with 26 items and 16 rows, a TopIndex of 10 or more
  // becomes 10 and the thumb goes to the end of its track.
  if (TopIndex + row_count_ > ItemCount() - 1) {
    TopIndex = std::max(0, ItemCount() - row_count_);
    thumb_top_ = Height - kBar - ThumbHeight();
  } else {
    RecomputeThumb();
  }
}

void TA2ListBox::SelectDown(int n) {
  ItemIndex += n;
  if (ItemCount() - 1 < row_count_) {
    ItemIndex = std::min(ItemIndex, ItemCount() - 1);
    return;
  }
  if (ItemIndex >= row_count_) {
    ItemIndex = std::min(ItemIndex, ItemCount() - 1);
    ScrollDown(n);
  }
}

// A single step scrolls when the selection lands just above the first visible row or would pass
// the start of the list; a larger step scrolls along by the same n.
void TA2ListBox::SelectUp(int n) {
  ItemIndex -= n;
  if (ItemIndex < 0) {
    ItemIndex = 0;
    ScrollUp(n);
  } else if (ItemIndex == TopIndex - 1 || n > 1) {
    ScrollUp(n);
  }
}

bool TA2ListBox::InItemArea(int x, int y) const {
  return x > ItemMerginX && x < Width - kBar - ItemMerginX && y > ItemMerginY &&
         y < Height - ItemMerginY;
}

void TA2ListBox::KeyDown(int key, uint32_t shift) {
  switch (key) {
    case platform::vk::kPrior:
      SelectUp(row_count_);
      break;
    case platform::vk::kNext:
      SelectDown(row_count_);
      break;
    case platform::vk::kEnd:
      SelectDown(ItemCount());
      break;
    case platform::vk::kHome:
      SelectUp(ItemCount());
      break;
    case platform::vk::kLeft:
    case platform::vk::kUp:
      SelectUp(1);
      break;
    case platform::vk::kRight:
    case platform::vk::kDown:
      SelectDown(1);
      break;
    default:
      break;
  }
  TControl::KeyDown(key, shift);
}

void TA2ListBox::MouseWheel(int notches) {
  if (ItemCount() < row_count_ || notches == 0) return;
  if (notches > 0)
    ScrollUp(3);
  else
    ScrollDown(3);
}

void TA2ListBox::MouseDown(platform::MouseButton button, int x, int y) {
  if (button != platform::MouseButton::kLeft) {
    TControl::MouseDown(button, x, y);
    return;
  }
  if (!Focused()) SetFocus();
  if (InItemArea(x, y)) {
    ItemIndex = RowAt(y);
    TControl::MouseDown(button, x, y);
  } else if (x > Width - kBar && x < Width) {
    if (y > 0 && y < kBar) {
      up_down_ = true;
      ScrollUp(1);
    } else if (y > Height - kBar && y < Height) {
      down_down_ = true;
      ScrollDown(1);
    } else if (thumb_drag_ && y > thumb_top_ && y < thumb_top_ + thumb_drag_->Height()) {
      dragging_ = true;
      drag_offset_ = y - thumb_top_;
    }
  }
  // A list that fits cannot be scrolled, so this takes back what ScrollDown above did when it sent
  // the thumb to the bottom.
  if (ItemCount() - 1 < row_count_) {
    TopIndex = 0;
    thumb_top_ = kBar;
  }
}

void TA2ListBox::MouseMove(int x, int y) {
  // DblClick gets no coordinates and uses these.
  last_x_ = x;
  last_y_ = y;
  if (InItemArea(x, y)) HoverIndex = RowAt(y);
  if (dragging_) {
    thumb_top_ = std::clamp(y - drag_offset_, kBar, Height - kBar - ThumbHeight());
    // The inverse of RecomputeThumb: with 26 items, 16 rows and a track of 152, a thumb at 92
    // gives (92 - 16) x 10 / 152 = 5.
    if (ItemCount() - 1 > row_count_ && TrackLength() > 0)
      TopIndex = (thumb_top_ - kBar) * (ItemCount() - row_count_) / TrackLength();
  }
  TControl::MouseMove(x, y);
}

void TA2ListBox::MouseUp(platform::MouseButton button, int x, int y) {
  up_down_ = down_down_ = dragging_ = false;
  TControl::MouseUp(button, x, y);
}

void TA2ListBox::DblClick() {
  if (!InItemArea(last_x_, last_y_)) return;
  const int row = RowAt(last_y_);
  ItemIndex = row;
  // A double click below the last item still moves ItemIndex but is not passed on.
  if (row >= 0 && row < ItemCount()) TControl::DblClick();
}

void TA2ListBox::AdxPaint() {
  if (!ADXForm || !Showing()) return;
  graphics::TA2Image& image = ADXForm->WindowImage();
  const auto origin = WindowPos(*this);
  const int x0 = origin.first, y0 = origin.second;
  if (back_) image.Draw(back_, x0, y0, true);
  const int row_w = ScrollBarView ? Width - kBar - ItemMerginX : Width - 2 * ItemMerginX;
  if (row_w > 0 && ItemHeight > 0) {
    // Two pixels taller than the row pitch, so neighbouring rows overlap. The same image serves
    // each row and must be cleared in between, or the previous text would stay in it.
    graphics::TA2Image row(row_w, ItemHeight + 2);
    for (int i = TopIndex, k = 0; k < row_count_ && i < ItemCount(); ++i, ++k) {
      if (i < 0) continue;
      row.Clear(0);
      const bool selected = i == ItemIndex;
      const uint16_t colour = selected ? FontSelColor : FontColor;
      const std::string& text = Items[static_cast<size_t>(i)].text;
      graphics::TA2FontClass* font = ADXForm ? ADXForm->Font() : nullptr;
      if (FontEmphasis && font) font->DrawText(row, 1, 1, text, TA2Form::kShadowBlack);
      if (OnAdxDrawItem)
        OnAdxDrawItem(row, i, text, toolkit::TRect{0, 0, row.Width(), row.Height()}, selected);
      else if (font)
        font->DrawText(row, 0, 0, text, colour);
      image.Draw(&row, x0 + ItemMerginX, y0 + ItemMerginY + k * ItemHeight, true);
    }
  }
  if (!ScrollBarView) return;
  auto centred_x = [&](const graphics::TA2Image* img) {
    return x0 + Width - (kBar + img->Width()) / 2;
  };
  if (track_) image.Draw(track_, centred_x(track_), y0 + (Height - track_->Height()) / 2, true);
  int state = kScrollNone;
  if (up_pressed_) {
    const graphics::TA2Image* img = up_down_ ? up_pressed_ : up_normal_;
    if (img) image.Draw(img, centred_x(img), y0 + (kBar - img->Height()) / 2, true);
    if (up_down_) state = kScrollUp;
  }
  if (down_pressed_) {
    const graphics::TA2Image* img = down_down_ ? down_pressed_ : down_normal_;
    if (img) image.Draw(img, centred_x(img), y0 + Height - (kBar + img->Height()) / 2, true);
    if (down_down_) state = kScrollDown;
  }
  if (thumb_drag_) {
    // Items and TopIndex are public and may have changed since the last paint, so the thumb is
    // placed afresh; during a drag it must stay with the mouse instead of jumping to the position
    // of a whole row.
    if (!dragging_) RecomputeThumb();
    const graphics::TA2Image* img = dragging_ ? thumb_drag_ : thumb_normal_;
    if (img) image.Draw(img, centred_x(img), y0 + thumb_top_, true);
    if (dragging_) state = kScrollThumb;
  }
  if (OnAdxScrollDraw)
    OnAdxScrollDraw(image, toolkit::TRect{x0 + Width - kBar, y0, x0 + Width, y0 + Height}, state);
}

// Whatever else AdxPaint starts to read from the list must be added here, or a kept window picture
// goes on showing the old state. HoverIndex and the items' object values are left out because
// painting does not use them.
bool TA2ListBox::PaintKey(TPaintKey& key) const {
  // Rows and scroll bars drawn by the window's own handlers depend on what only it knows.
  if (OnAdxDrawItem || OnAdxScrollDraw) return false;
  key.Add(Items.size());
  for (const Item& item : Items) key.Add(item.text);
  key.Add(ItemIndex);
  key.Add(TopIndex);
  key.Add(FontColor);
  key.Add(FontSelColor);
  key.Add(ItemHeight);
  key.Add(ItemMerginX);
  key.Add(ItemMerginY);
  key.Add(FontEmphasis);
  key.Add(ScrollBarView);
  key.Add(row_count_);
  key.Add(thumb_top_);
  for (const graphics::TA2Image* image : {back_, track_, up_pressed_, up_normal_, down_pressed_,
                                          down_normal_, thumb_drag_, thumb_normal_})
    key.Add(image);
  key.Add(up_down_);
  key.Add(down_down_);
  key.Add(dragging_);
  return true;
}

}  // namespace ui
