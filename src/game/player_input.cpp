/*
 * Turns mouse events on the game view into messages to the server and into moves of the player's
 * figure. The mouse handlers record the pointer, the keys and what is under it; a click waits in a
 * single pending record that SendPendingClick sends later, while a held right button only raises
 * WalkHeld, which WalkStep acts on. Dragging runs from MouseDown through StartDrag and DragOver to
 * DragDrop. Targets come from the scene's hover ids, which UpdateHover refreshes, so they are as
 * fresh as the last pointer move.
 */
#include "game/player_input.h"

#include <cstdlib>

#include "game/dispatcher.h"
#include "game/main_window.h"
#include "net/layout.h"
#include "scene/back_screen.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "windows/bottom_bar.h"
#include "world/geometry.h"
#include "world/map.h"
#include "world/map_file.h"

namespace game {

// Packs the modifiers into the bits the messages carry: Shift 1, Alt 2, Ctrl 4, so Shift with Ctrl
// gives 5.
uint8_t PointerKeys(uint32_t shift) {
  return static_cast<uint8_t>(((shift & platform::kShift) ? 1 : 0) |
                              ((shift & platform::kAlt) ? 2 : 0) |
                              ((shift & platform::kCtrl) ? 4 : 0));
}

namespace {
// Rounds down for a negative a too, where plain division rounds towards zero: with b = 10, -1
// gives -1 and -11 gives -2. b must be positive.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
}  // namespace

TPlayerInput::TPlayerInput(TFrmM& main) : main_(main) {}

void TPlayerInput::CellAt(int x, int y, int* cx, int* cy) const {
  const scene::TBackScreen& back = main_.BackScreen();
  *cx = FloorDiv(back.CameraX + x - back.ViewWidth / 2, world::kCellWidth);
  *cy = (back.CameraY + y - back.ViewHeight / 2) / world::kCellHeight;
}

// A hovered character's own cell wins over the cell under the pointer. The player's own cell gives
// kNoDirection, which callers must handle.
int TPlayerInput::AimDirection() const {
  const shell::TSession& s = main_.Session();
  int ax = 0, ay = 0;
  const scene::TCharClass* target =
      main_.Scene().FindCharacter(static_cast<int32_t>(main_.Scene().HoverChar));
  if (target) {
    ax = target->CellX;
    ay = target->CellY;
  } else {
    CellAt(MouseX, MouseY, &ax, &ay);
  }
  if (ax == s.PlayerX && ay == s.PlayerY) return world::kNoDirection;
  return world::CellDirection(s.PlayerX, s.PlayerY, ax, ay);
}

// Later lookups overwrite earlier ones: an object's name beats an item's, and an item's beats a
// character's. During a drag objects are left out and a character is named whatever its
// Visibility().
void TPlayerInput::UpdateHover(bool dragging) {
  scene::TCharList& scene = main_.Scene();
  const scene::TBackScreen& back = main_.BackScreen();
  scene.PickAt(back.CameraX + MouseX - back.ViewWidth / 2,
               back.CameraY + MouseY - back.ViewHeight / 2);
  std::string status;
  if (const scene::TCharClass* c = scene.FindCharacter(scene.HoverChar);
      c && (dragging || c->Visibility() == 0))
    status = c->Name;
  if (const scene::TItemClass* i = scene.FindItem(scene.HoverItem)) status = i->Name;
  if (!dragging)
    if (const scene::TDynamicObject* o = scene.FindDynamicObject(scene.HoverObject))
      status = o->Name;
  main_.Session().StatusText = status;
}

void TPlayerInput::MouseMove(int x, int y, uint32_t shift) {
  MouseX = x;
  MouseY = y;
  ModifierState = PointerKeys(shift);
  UpdateHover(false);
}

void TPlayerInput::MouseDown(platform::MouseButton button, int x, int y, uint32_t shift) {
  MouseX = x;
  MouseY = y;
  ModifierState = PointerKeys(shift);
  double_press_ = (shift & platform::kDouble) != 0;
  if (button == platform::MouseButton::kRight) {
    if (!main_.ModalWindowOpen()) WalkHeld = true;
    return;
  }
  const scene::TCharList& scene = main_.Scene();
  // 0 means there is nothing to drag; an item goes before a character.
  DragCandidate = scene.HoverItem ? scene.HoverItem : scene.HoverChar;
  if (DragCandidate) {
    DragStartX = x;
    DragStartY = y;
  } else {
    DragStartX = DragStartY = 0;
  }
}

void TPlayerInput::MouseUp(platform::MouseButton, int x, int y) {
  MouseX = x;
  MouseY = y;
  WalkHeld = false;
  // A short move leaves the press a click, so the candidate is forgotten. The distance is the sum
  // of both axes: 3 across and 4 down count as 7.
  if (std::abs(x - DragStartX) + std::abs(y - DragStartY) <= kDragDistance - 1) {
    DragCandidate = 0;
    DragStartX = DragStartY = 0;
  }
}

// A click (20) or double click (21) on the game view: what is under the pointer, the keys held
// and the aim.
net::CPointer TPlayerInput::PointerRecord(uint8_t code) const {
  const scene::TCharList& scene = main_.Scene();
  net::CPointer p;
  p.code = code;
  p.window = 3;
  p.keys = ModifierState;
  p.id = scene.HoverItem ? scene.HoverItem : scene.HoverChar ? scene.HoverChar : scene.HoverObject;
  p.slot = static_cast<uint16_t>(AimDirection());
  return p;
}

void TPlayerInput::Click(uint32_t shift) {
  if (double_press_) return;  // the second press of a double click makes no click
  if (main_.ModalWindowOpen()) return;
  ModifierState = PointerKeys(shift);
  const int32_t now = main_.Tick();
  // Shift or Ctrl makes the click a hit; Alt alone leaves it an ordinary click.
  if (ModifierState & (1 | 4)) {
    HitAttempt(now);
    return;
  }
  net::CPointer p = PointerRecord(20);
  int cx = 0, cy = 0;
  CellAt(MouseX, MouseY, &cx, &cy);
  p.x = static_cast<uint16_t>(cx);
  p.y = static_cast<uint16_t>(cy);
  // A double click within kClickDelay overwrites this record, so only the double click is sent.
  PendingClick = p;
  PendingClickTick = now;
}

void TPlayerInput::DblClick(uint32_t shift) {
  if (main_.ModalWindowOpen()) return;
  const scene::TCharClass* me = main_.Scene().FindCharacter(main_.Session().PlayerId);
  if (!me || me->ActionFlag) return;
  ModifierState = PointerKeys(shift);
  PendingClick = PointerRecord(21);
  PendingClickTick = main_.Tick();
}

void TPlayerInput::SendPendingClick(int32_t now) {
  if (PendingEmpty() || now < PendingClickTick + kClickDelay) return;
  // A double click's cell is filled in only now, from where the target stands after the delay;
  // with no character or object of that id it stays as it was.
  if (PendingClick.code == 21 && PendingClick.window == 3) {
    scene::TCharList& scene = main_.Scene();
    const int32_t id = static_cast<int32_t>(PendingClick.id);
    if (const scene::TCharClass* c = scene.FindCharacter(id)) {
      PendingClick.x = static_cast<uint16_t>(c->CellX);
      PendingClick.y = static_cast<uint16_t>(c->CellY);
    } else if (const scene::TDynamicObject* o = scene.FindDynamicObject(id)) {
      PendingClick.x = static_cast<uint16_t>(o->CellX);
      PendingClick.y = static_cast<uint16_t>(o->CellY);
    }
  }
  main_.Session().SendData(net::WriteMessage(PendingClick));
  PendingClick = net::CPointer{};
  PendingClick.window = 0;
}

void TPlayerInput::HitAttempt(int32_t now) {
  if (!main_.Dispatcher().HitsAllowed || now < LastHitTick + kHitGap) return;
  // Set before the checks below, so an attempt they refuse also starts the gap anew.
  LastHitTick = now;
  scene::TCharList& scene = main_.Scene();
  scene::TCharClass* me = scene.FindCharacter(main_.Session().PlayerId);
  if (!me || me->State() == 3 || me->ActionFlag || me->Feature[45] == 1) return;
  int tx = 0, ty = 0;
  CellAt(MouseX, MouseY, &tx, &ty);
  if (scene.HoverChar) {
    const scene::TCharClass* target = scene.FindCharacter(scene.HoverChar);
    if (!target) return;
    const int kind = target->Feature[0];
    // Ctrl refuses kind 3, and Shift without Ctrl refuses kind 1. With both held only the Ctrl
    // rule counts, so kind 1 passes.
    if ((ModifierState & 4) && kind == 3) return;
    if ((ModifierState & 1) && !(ModifierState & 4) && kind == 1) return;
    tx = target->CellX;
    ty = target->CellY;
  }
  const int direction = AimDirection();
  net::CHit hit;
  hit.direction = static_cast<uint16_t>(direction);
  hit.target = scene.HoverChar ? scene.HoverChar : scene.HoverObject;
  hit.x = static_cast<uint16_t>(tx);
  hit.y = static_cast<uint16_t>(ty);
  main_.Session().SendData(net::WriteMessage(hit));
  if (direction != world::kNoDirection && direction != me->Direction) me->Face(direction, now);
  const int attack = me->Feature[4];
  // For these four values the hit is sent but no action is played here.
  if (attack != 5 && attack != 6 && attack != 50 && attack != 52) me->PlayAction(attack, now);
}

void TPlayerInput::WalkStep(int32_t now) {
  if (!WalkHeld || main_.ModalWindowOpen()) return;
  scene::TCharList& scene = main_.Scene();
  scene::TCharClass* me = scene.FindCharacter(main_.Session().PlayerId);
  if (!me || !me->CanAct()) return;
  const int direction = AimDirection();
  if (direction == world::kNoDirection) return;
  // A turn uses up the whole step: the figure walks only on a later call, once it already faces
  // that way.
  if (direction != me->Direction) {
    net::CTurn turn;
    turn.direction = static_cast<uint16_t>(direction);
    main_.Session().SendData(net::WriteMessage(turn));
    me->Face(direction, now);
    return;
  }
  int nx = me->CellX, ny = me->CellY;
  world::StepCell(direction, nx, ny);
  if (!main_.WorldMap().CanMove(nx, ny) || !scene.IsCellFree(nx, ny)) return;
  net::CWalk walk;
  walk.direction = static_cast<uint16_t>(direction);
  walk.x = static_cast<uint16_t>(me->CellX);
  walk.y = static_cast<uint16_t>(me->CellY);
  // The record holds the cell being left, so it is built before MoveTo. The figure moves only if
  // SendData returns true, which keeps it in place when the step was not sent.
  if (main_.Session().SendData(net::WriteMessage(walk))) me->MoveTo(direction, nx, ny, now);
}

toolkit::TDragObject* TPlayerInput::StartDrag() {
  // The desktop asks once the pointer has moved more than kDragDistance from the press.
  if (!DragCandidate || main_.ModalWindowOpen()) return nullptr;
  ui::TDragItem& d = main_.DragItem();
  // There is one drag item, owned by the main window, and it is cleared so that nothing of the
  // last drag remains.
  d = ui::TDragItem{};
  d.SourceId = static_cast<int32_t>(DragCandidate);
  d.SourceKind = ui::drag::kGameView;
  // The source is the cell where the button went down, not where the pointer is now.
  CellAt(DragStartX, DragStartY, &MouseCellX, &MouseCellY);
  d.SourceX = static_cast<int16_t>(MouseCellX);
  d.SourceY = static_cast<int16_t>(MouseCellY);
  DragCandidate = 0;
  return &d;
}

bool TPlayerInput::DragOver(toolkit::TDragObject& source, int x, int y) {
  MouseX = x;
  MouseY = y;
  CellAt(x, y, &MouseCellX, &MouseCellY);
  // Runs before the refusal below, so the hover and the status line follow the pointer during any
  // drag.
  UpdateHover(true);
  const auto* item = dynamic_cast<ui::TDragItem*>(&source);
  if (!item || main_.ModalWindowOpen()) return false;
  return item->SourceKind == ui::drag::kInventory || item->SourceKind == ui::drag::kGameView ||
         item->SourceKind == ui::drag::kShortcut;
}

void TPlayerInput::DragDrop(toolkit::TDragObject& source, int x, int y) {
  const auto* item = dynamic_cast<ui::TDragItem*>(&source);
  if (!item) return;
  MouseX = x;
  MouseY = y;
  CellAt(x, y, &MouseCellX, &MouseCellY);
  // A shortcut dropped on the game view is taken off its slot.
  if (item->SourceKind == ui::drag::kShortcut) {
    main_.Bottom().ClearShortcut(item->SourceSlot);
    return;
  }
  if (item->SourceKind != ui::drag::kInventory && item->SourceKind != ui::drag::kGameView) return;
  const scene::TCharList& scene = main_.Scene();
  net::CDragDrop m = ui::DropMessage(*item, ui::drag::kGameView);
  // A character comes before an item here, the reverse of PointerRecord, so a drop with both under
  // the pointer goes to the character.
  m.destination_id = scene.HoverChar   ? scene.HoverChar
                     : scene.HoverItem ? scene.HoverItem
                                       : scene.HoverObject;
  m.destination_x = static_cast<int16_t>(MouseCellX);
  m.destination_y = static_cast<int16_t>(MouseCellY);
  m.source_slot = item->SourceKind == ui::drag::kInventory || item->SourceKind == ui::drag::kWorn
                      ? static_cast<int16_t>(item->SourceSlot)
                      : int16_t{0};
  main_.Session().SendData(net::WriteMessage(m));
}

}  // namespace game
