/*
 * Shows the server's storage in one window that works in two modes, a grid of item slots or lines
 * of text. An opening message picks the mode, stores the window number and key for the reply, and
 * shows the form; slot messages then fill the grid one cell at a time. Drags and the two buttons
 * only send messages, so a cell's contents change here when a slot message arrives. A slot's hint
 * text does double duty: it is the status line under the pointer and the sign that the slot holds
 * something to drag.
 */
#include "windows/storage_window.h"

#include <algorithm>

#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/pictures.h"

namespace windows {

using ui::TControlDesc;
using ui::TKind;

namespace {

// Built once, on the first call, and then shared by every window constructed afterwards.
const ui::TDescriptionTable& Description() {
  static const ui::TDescriptionTable table = [] {
    ui::TDescriptionTable t;
    auto name = [&t](std::string n) { return t.Name(std::move(n)); };
    // Slots run in rows of ten at a pitch of 34, which leaves 2 pixels between the 32-pixel cells.
    // Slot 23 is column 3 of row 2, so left is 16 + 102 = 118 and top is 32 + 68 = 100.
    for (int k = 0; k < TFrmDepository::kSlots; ++k)
      t.rows.push_back({.kind = TKind::kILabel,
                        .name = name("ILabel" + std::to_string(k)),
                        .left = 16 + 34 * (k % 10),
                        .top = 32 + 34 * (k / 10),
                        .width = 32,
                        .height = 32,
                        .tag = k});
    // The text lines cover the same area as the slots, from 32 down to 167, so the opening message
    // must hide one set when it shows the other.
    const int ys[] = {32, 49, 66, 83, 101, 118, 135, 152};
    for (int i = 0; i < 8; ++i)
      t.rows.push_back({.kind = TKind::kLabel,
                        .name = name("A2Label" + std::to_string(i)),
                        .left = 16,
                        .top = ys[i],
                        .width = 338,
                        .height = 15});
    t.rows.push_back({.kind = TKind::kLabel,
                      .name = "A2LabelCaption",
                      .left = 18,
                      .top = 11,
                      .width = 334,
                      .height = 12});
    t.rows.push_back({.kind = TKind::kLabel,
                      .name = "A2LabelState",
                      .left = 18,
                      .top = 176,
                      .width = 334,
                      .height = 12});
    t.rows.push_back({.kind = TKind::kButton,
                      .name = "BtnOk",
                      .left = 314,
                      .top = 201,
                      .width = 40,
                      .height = 22,
                      .caption = "확인"});
    t.rows.push_back({.kind = TKind::kButton,
                      .name = "BtnCancel",
                      .left = 16,
                      .top = 201,
                      .width = 40,
                      .height = 22,
                      .caption = "취소"});
    t.SetWindow({.name = "TFrmDepository",
                 .left = 10,
                 .top = 10,
                 .width = 371,
                 .height = 233,
                 .image_file = "Deposi.bmp",
                 .color = 31,
                 .show_method = ui::TShowMethod::FSM_DARKEN,
                 .controls = {}});
    return t;
  }();
  return table;
}

}  // namespace

TFrmDepository::TFrmDepository(shell::TSession& session, const ui::TUiContext& ctx,
                               ui::TDragItem& drag_item)
    : session_(session),
      drag_item_(drag_item),
      window_(std::make_unique<ui::TWindow>(Description().window, ctx)) {
  pictures_.LoadFromFile(session_.files, ".\\ect\\Deposi.qln");
  // Slots start hidden and are shown by an opening message for window 7. The pointers in slots_
  // refer to controls found in window_, and the handlers capture them too, so none may be used
  // after the window is gone.
  for (int k = 0; k < kSlots; ++k) {
    ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("ILabel" + std::to_string(k));
    slots_[static_cast<size_t>(k)] = &l;
    l.Visible = false;
    l.OnDragOver = [](toolkit::TDragObject& o, int, int) {
      return ui::DraggedFrom(o, ui::drag::kInventory) != nullptr;
    };
    // Nothing is moved locally: the drop tells the server which storage slot k was the target.
    l.OnDragDrop = [this, k](toolkit::TDragObject& o, int, int) {
      if (const ui::TDragItem* d = ui::DraggedFrom(o, ui::drag::kInventory))
        session_.SendData(
            net::WriteMessage(ui::DropMessage(*d, ui::drag::kStorage, static_cast<int16_t>(k))));
    };
    l.OnStartDrag = [this, k, &l]() -> toolkit::TDragObject* {
      // An empty slot has an empty hint, and returning null means there is nothing to drag. The
      // shared drag item is reset before it is filled, so no field of an earlier drag is carried
      // over.
      if (l.Hint.empty()) return nullptr;
      drag_item_ = ui::TDragItem{};
      drag_item_.SourceSlot = k;
      drag_item_.SourceKind = ui::drag::kStorage;
      return &drag_item_;
    };
    l.OnMouseMove = [this, &l](int, int) { session_.StatusText = l.Hint; };
  }
  for (int i = 0; i < 8; ++i)
    window_->Get<ui::TA2Label>("A2Label" + std::to_string(i)).Visible = false;
  for (const char* n : {"BtnOk", "BtnCancel"}) {
    ui::UseDrawnFaces(window_->Get<ui::TA2Button>(n));
  }
  window_->Get<ui::TA2Button>("BtnOk").OnClick = [this] { Answer(true); };
  window_->Get<ui::TA2Button>("BtnCancel").OnClick = [this] { Answer(false); };
  // After a storage opening the window can be dragged by its background.
  ui::MoveByBackground(window_->Form(), 363, [this] { return mode_ == 7; });
}

TFrmDepository::~TFrmDepository() = default;

bool TFrmDepository::Visible() const { return window_->Form().Visible; }

std::string TFrmDepository::Line(int i) const {
  return window_->Get<ui::TA2Label>("A2Label" + std::to_string(i)).Caption;
}

// Works from the form's current size. At 371 by 233, top is (363 - 233) / 2 = 65 and left is 320 -
// 185 = 135, or 230 - 185 = 45 beside the attribute window. An unset AttribVisible counts as not
// showing.
void TFrmDepository::Centre() {
  toolkit::TForm& f = window_->Form();
  const bool attrib = AttribVisible && AttribVisible();
  f.Top = (363 - f.Height) / 2;
  f.Left = (attrib ? 230 : 320) - f.Width / 2;
}

void TFrmDepository::Open() {
  Centre();
  window_->Form().Show();
}

// Window numbers other than 7 and 8 are ignored before any state changes, so mode_ and key_ keep
// the values of the last storage opening.
void TFrmDepository::ApplyStorageMessage(const net::SOpenWindow& m) {
  if (m.window != 7 && m.window != 8) return;
  mode_ = m.window;
  key_ = m.key;
  window_->Get<ui::TA2Label>("A2LabelCaption").Caption = m.caption;
  if (m.window == 7) {
    // Must come before Open, because Centre asks whether the attribute window shows when it
    // chooses the left edge.
    if (AttribVisible && !AttribVisible() && ShowAttrib) ShowAttrib();
    for (int i = 0; i < 8; ++i)
      window_->Get<ui::TA2Label>("A2Label" + std::to_string(i)).Visible = false;
    for (ui::TA2ILabel* l : slots_) l->Visible = true;
    window_->Get<ui::TA2Label>("A2LabelState").Caption = m.text;
  } else {
    for (ui::TA2ILabel* l : slots_) l->Visible = false;
    window_->Get<ui::TA2Label>("A2LabelState").Caption.clear();
    // The text is cut at each CR. With "a\rb" the labels get "a", "b" and then six empty captions,
    // since a piece without a CR takes everything left and empties the rest. Text after the eighth
    // piece is dropped.
    std::string rest = m.text;
    for (int i = 0; i < 8; ++i) {
      ui::TA2Label& l = window_->Get<ui::TA2Label>("A2Label" + std::to_string(i));
      const size_t cr = rest.find('\r');
      l.Caption = rest.substr(0, cr);
      l.Visible = true;
      rest = cr == std::string::npos ? std::string() : rest.substr(cr + 1);
    }
  }
  Open();
}

void TFrmDepository::ApplyStorageMessage(const net::SStorageSlot& m) {
  // Slot numbers of 40 and above are dropped here, before they index slots_.
  if (m.slot >= kSlots) return;
  ui::TA2ILabel& l = *slots_[m.slot];
  // The cell is first put back to its empty look, so a message without a name is enough to clear a
  // slot and no tint or picture of the former item stays behind.
  l.Picture.reset();
  if (const graphics::TA2Image* empty = pictures_.Images(1)) l.Picture = *empty;
  l.Hint.clear();
  l.SetA2Image(nullptr);
  l.SetBackColor(0);
  if (!m.name.empty()) {
    const scene::TDye d = scene::DyeOf(m.colour);
    l.DyeColor = d.tint;
    l.DyeBrightness = static_cast<int16_t>(d.brightness);
    if (m.image != 0 && ItemImage) l.SetA2Image(ItemImage(m.image));
    // The count is shown only above one: "Potion" with count 5 reads "Potion:5", with count 1 just
    // "Potion". Either way the hint is not empty, which is what lets the slot be dragged.
    l.Hint = m.count > 1 ? m.name + ":" + std::to_string(m.count) : m.name;
  }
  // A slot message also brings up a hidden window; mode_ and the controls' visibility stay as they
  // were.
  if (!Visible()) Open();
}

void TFrmDepository::ApplyStorageMessage(const net::SCloseWindow& m) {
  if (m.window == 7 || m.window == 8) window_->Form().Hide();
}

// Sends back the window number and key of the last opening, then hides at once without waiting for
// a reply. Both must therefore still be the ones ApplyStorageMessage stored.
void TFrmDepository::Answer(bool ok) {
  net::CWindowAnswer a;
  a.window = static_cast<uint8_t>(mode_);
  a.key = key_;
  a.answer = ok ? 1 : 0;
  session_.SendData(net::WriteMessage(a));
  window_->Form().Hide();
}

}  // namespace windows
