// TPlayerInput: the player's mouse on the game view. The right button held walks towards the
// pointer (a turn first, then one step at a time, each started only when the walk message
// went out); a left click selects or uses, a double click uses (clicks wait 100 ms in the one
// pending-click record, so a double click replaces its click); Shift or Ctrl with a click hits
// (at most once in 2 s); a drag from the game view carries an item or a figure; the status
// line names what is under the pointer.
#pragma once

#include <cstdint>

#include "net/client_messages.h"
#include "platform/input.h"
#include "toolkit/control.h"

namespace game {

// The modifier keys of a shift state as the pointer messages carry them: bit 0 Shift, bit 1 Alt,
// bit 2 Ctrl.
uint8_t PointerKeys(uint32_t shift);

class TFrmM;

class TPlayerInput {
 public:
  static constexpr int32_t kClickDelay = 10;  // ticks
  static constexpr int32_t kHitGap = 200;     // ticks
  static constexpr int kDragDistance = 10;    // pixels, horizontal plus vertical

  explicit TPlayerInput(TFrmM& main);

  // Pointer events on the game view, in picture pixels; shift: the platform's shift bits.
  void MouseMove(int x, int y, uint32_t shift);
  void MouseDown(platform::MouseButton button, int x, int y, uint32_t shift);
  void MouseUp(platform::MouseButton button, int x, int y);
  void Click(uint32_t shift);
  void DblClick(uint32_t shift);
  // Drag and drop with the game view as source or target.
  toolkit::TDragObject* StartDrag();
  bool DragOver(toolkit::TDragObject& source, int x, int y);
  void DragDrop(toolkit::TDragObject& source, int x, int y);

  // From the frame loop.
  void WalkStep(int32_t now);
  void SendPendingClick(int32_t now);

  // The cell under a point of the game view.
  void CellAt(int x, int y, int* cx, int* cy) const;
  // The direction from the player to the aim (the hovered figure, else the cell under the
  // pointer); 8 when they are the same cell.
  int AimDirection() const;

  bool WalkHeld = false;
  int MouseX = 0, MouseY = 0;
  int MouseCellX = 0, MouseCellY = 0;
  uint32_t DragCandidate = 0;
  int DragStartX = 0, DragStartY = 0;
  net::CPointer PendingClick{};
  int32_t PendingClickTick = 0;
  int32_t LastHitTick = -kHitGap;
  uint8_t ModifierState = 0;  // bit 0 Shift, bit 1 Alt, bit 2 Ctrl

 private:
  net::CPointer PointerRecord(uint8_t code) const;
  void UpdateHover(bool dragging);
  void HitAttempt(int32_t now);
  bool PendingEmpty() const { return PendingClick.window == 0; }
  TFrmM& main_;
  bool double_press_ = false;
};

}  // namespace game
