/*
 * Draws the exchange window and turns clicks and drops into messages to the server. It keeps no
 * trade state of its own: a drop, a confirm or a cancel only sends a message, and what the window
 * shows changes when ShowExchange is called with new contents or CloseExchange hides it. The slots
 * are found once in the constructor and kept as pointers into the controls of window_. Locked is
 * shared with the code outside that sets it, and CloseExchange resets it.
 */
#include "windows/exchange_window.h"

#include <algorithm>

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/input.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "ui/a2_controls.h"
#include "ui/pictures.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

using ui::pictures::Fill;
using ui::pictures::kDarkGold;
using ui::pictures::kGold;
const uint16_t kGrey = Pack(16, 16, 16);

void Faces(ui::TWindow& w, const char* name) { ui::UseDrawnFaces(w.Get<ui::TA2Button>(name)); }

// The order of the rows matters: the constructor reads rows 1 to 4 as one's own slots and rows 5
// to 8 as the other side's when it draws the frames. A row inserted before them would shift the
// frames away from the slots.
const TControlDesc kExchange[] = {
    {.kind = TKind::kLabel, .name = "Image1", .left = 0, .top = 0, .width = 184, .height = 124},
    {.kind = TKind::kILabel,
     .name = "A2ILabel1",
     .left = 20,
     .top = 38,
     .width = 32,
     .height = 32,
     .tag = 0},
    {.kind = TKind::kILabel,
     .name = "A2ILabel2",
     .left = 53,
     .top = 38,
     .width = 32,
     .height = 32,
     .tag = 1},
    {.kind = TKind::kILabel,
     .name = "A2ILabel3",
     .left = 20,
     .top = 71,
     .width = 32,
     .height = 32,
     .tag = 2},
    {.kind = TKind::kILabel,
     .name = "A2ILabel4",
     .left = 53,
     .top = 71,
     .width = 32,
     .height = 32,
     .tag = 3},
    {.kind = TKind::kILabel,
     .name = "A2ILabel5",
     .left = 99,
     .top = 37,
     .width = 32,
     .height = 32,
     .tag = 4},
    {.kind = TKind::kILabel,
     .name = "A2ILabel6",
     .left = 132,
     .top = 37,
     .width = 32,
     .height = 32,
     .tag = 5},
    {.kind = TKind::kILabel,
     .name = "A2ILabel7",
     .left = 99,
     .top = 70,
     .width = 32,
     .height = 32,
     .tag = 6},
    {.kind = TKind::kILabel,
     .name = "A2ILabel8",
     .left = 132,
     .top = 70,
     .width = 32,
     .height = 32,
     .tag = 7},
    {.kind = TKind::kLabel,
     .name = "LbSourceId",
     .left = 16,
     .top = 19,
     .width = 72,
     .height = 13,
     .centred = true},
    {.kind = TKind::kLabel,
     .name = "LbDestId",
     .left = 96,
     .top = 19,
     .width = 72,
     .height = 13,
     .centred = true},
    {.kind = TKind::kButton,
     .name = "BtnOk",
     .left = 20,
     .top = 105,
     .width = 36,
     .height = 16,
     .caption = "확인"},
    {.kind = TKind::kButton,
     .name = "BtnCancel",
     .left = 129,
     .top = 105,
     .width = 36,
     .height = 16,
     .caption = "취소"},
};

const ui::TWindowDesc kExchangeWindow = {.name = "TFrmExchange",
                                         .left = 10,
                                         .top = 10,
                                         .width = 184,
                                         .height = 124,
                                         .color = 0,
                                         .controls = kExchange};

}  // namespace

TFrmExchange::TFrmExchange(shell::TSession& session, const ui::TUiContext& ctx)
    : session_(session), window_(std::make_unique<ui::TWindow>(kExchangeWindow, ctx)) {
  // The whole backdrop is painted once into a single image the size of the window: wood, caption,
  // slot frames and the line between the two sides. The slots lie above it as separate controls.
  TA2Image back = ui::pictures::WoodPanel(184, 124);
  window_->Ui().Font().DrawText(back, 8, 4, window_->Ui().Text("교환"), kGold);
  for (int i = 0; i < 4; ++i) {
    const auto& own = kExchange[1 + i];
    const auto& other = kExchange[5 + i];
    ui::pictures::Sunken(back, own.left, own.top, 32, 32);
    ui::pictures::Sunken(back, other.left, other.top, 32, 32);
  }
  // The dividing line at 91 runs in the gap between the sides: the left slots end at 53 + 32 = 85
  // and the right ones begin at 99.
  Fill(back, 91, 30, 1, 76, kDarkGold);
  // The image is moved away here, so all drawing on it must come before this line.
  window_->Get<ui::TA2Label>("Image1").Picture = std::move(back);
  Faces(*window_, "BtnOk");
  Faces(*window_, "BtnCancel");
  window_->Get<ui::TA2Button>("BtnOk").OnClick = [this] { Confirm(); };
  window_->Get<ui::TA2Button>("BtnCancel").OnClick = [this] { Cancel(); };
  for (int i = 0; i < 8; ++i) {
    // Control names count from 1 and slots from 0, so slot 0 is A2ILabel1 and slot 7 is A2ILabel8.
    ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("A2ILabel" + std::to_string(i + 1));
    slots_[static_cast<size_t>(i)] = &l;
    // The hint is read when the mouse moves, not now, so the status text follows whatever
    // ShowExchange last put in the slot. The captured reference stays good because window_ owns
    // the label.
    l.OnMouseMove = [this, &l](int, int) { session_.StatusText = l.Hint; };
    // Hints work on all eight slots, but only the first four, one's own side, go on to accept
    // drops.
    if (i >= 4) continue;
    l.OnDragOver = [](toolkit::TDragObject& o, int, int) {
      return ui::DraggedFrom(o, ui::drag::kInventory) != nullptr;
    };
    l.OnDragDrop = [this, i](toolkit::TDragObject& o, int, int) {
      // The source is checked again at the drop, and a drag from anywhere but the inventory sends
      // nothing. The 6 is the same window number that Confirm sends, and i is the slot from 0 to
      // 3. The slot itself is not changed here.
      if (const ui::TDragItem* d = ui::DraggedFrom(o, ui::drag::kInventory))
        session_.SendData(net::WriteMessage(ui::DropMessage(*d, 6, static_cast<int16_t>(i))));
    };
  }
}

TFrmExchange::~TFrmExchange() = default;

bool TFrmExchange::Visible() const { return window_->Form().Visible; }

const std::string& TFrmExchange::Name(bool own) const {
  return window_->Get<ui::TA2Label>(own ? "LbSourceId" : "LbDestId").Caption;
}

uint16_t TFrmExchange::NameColour(bool own) const {
  return window_->Get<ui::TA2Label>(own ? "LbSourceId" : "LbDestId").FontColor;
}

// Empties the pictures and hints of the slots. Names, name colours and the visibility of the
// window stay as they are.
void TFrmExchange::Clear() {
  for (ui::TA2ILabel* l : slots_) {
    l->SetA2Image(nullptr);
    l->Hint.clear();
  }
}

// The text holds ten fields separated by commas: the two names, then one hint for each slot. For
// example "A,B,Sword,,Cap" names A and B, gives slot 0 Sword, leaves slot 1 empty and gives slot 2
// Cap.
void TFrmExchange::ShowExchange(const net::SExchangeContents& m) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The test includes start equal to the size, so a comma at the end still yields a last empty
  // field. The last piece sets start to the size plus 1, which ends the loop.
  while (start <= m.text.size()) {
    size_t end = m.text.find(',', start);
    if (end == std::string::npos) end = m.text.size();
    parts.push_back(m.text.substr(start, end - start));
    start = end + 1;
  }
  // Two names and eight hints make ten. Missing fields become empty and surplus ones are dropped,
  // so the indexing below stays in range.
  parts.resize(10);
  ui::TA2Label& own = window_->Get<ui::TA2Label>("LbSourceId");
  ui::TA2Label& other = window_->Get<ui::TA2Label>("LbDestId");
  own.Caption = parts[0];
  other.Caption = parts[1];
  own.FontColor = m.source_confirmed ? kGrey : ui::TA2Form::kWhite;
  other.FontColor = m.destination_confirmed ? kGrey : ui::TA2Form::kWhite;
  for (size_t i = 0; i < 8; ++i) {
    ui::TA2ILabel& l = *slots_[i];
    l.Hint = parts[2 + i];
    const scene::TDye d = scene::DyeOf(m.colours[i]);
    l.DyeColor = d.tint;
    l.DyeBrightness = static_cast<int16_t>(d.brightness);
    // Image number 0 means an empty slot. Without the ItemImage link each slot is treated as empty
    // too.
    const graphics::TA2Image* picture =
        m.images[i] != 0 && ItemImage ? ItemImage(m.images[i]) : nullptr;
    l.SetA2Image(picture);
    if (!picture) l.SetBackColor(0);
  }
  // Each new state of the trade shows the window and hands the keys back to the chat line, also
  // when the window was already open.
  window_->Form().Show();
  if (FocusChat) FocusChat();
}

// Sends the confirmation and changes nothing on screen. The name turns grey when ShowExchange is
// next called with the confirmed flag set.
void TFrmExchange::Confirm() {
  if (Locked) return;
  net::CPointer p;
  p.code = 20;
  p.window = 6;
  p.keys = Keys ? Keys() : 0;
  session_.SendData(net::WriteMessage(p));
}

// Only asks for the end of the trade; the window stays until CloseExchange is called.
void TFrmExchange::Cancel() {
  if (Locked) return;
  session_.SendData(net::WriteMessage(net::CExchangeCancel{}));
}

void TFrmExchange::CloseExchange() {
  window_->Form().Hide();
  // Without this reset a trade that ended while locked would leave the buttons dead in the next
  // one.
  Locked = false;
}

}  // namespace windows
