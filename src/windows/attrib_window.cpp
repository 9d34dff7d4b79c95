/*
 * Runs the side window with the player's inventory, magic pages, paper doll and attribute values.
 * The constructor builds the controls from a static table, paints their pictures and attaches the
 * handlers; the ApplyMessage overloads then fill the controls with what the server sends. Mouse
 * handlers do not move items themselves: they queue events or send a drop message, and the slots
 * change when new data is applied. Items and magics share one numbering, the "use": 1 to 30 are
 * inventory slots, and 31 to 175 are the magic table's index plus 31. function_keys_ stores uses,
 * and hover handlers write session_.StatusText, which FrameTick copies to the screen.
 */
#include "windows/attrib_window.h"

#include <algorithm>
#include <cstdio>

#include "graphics/glyph_font.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/text.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "ui/a2_controls.h"
#include "ui/a2_edit.h"
#include "ui/pictures.h"
#include "windows/bottom_bar.h"

namespace windows {

using graphics::Pack;
using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

using ui::pictures::Fill;
using ui::pictures::kDarkGold;
using ui::pictures::kGold;
using ui::pictures::kPaper;
using ui::pictures::kWood;
using ui::pictures::kWoodLight;
const uint16_t kInset = ui::pictures::kSunken;
// How long an event text stays, in the units of the `now` that FrameTick receives.
constexpr int32_t kEventTicks = 150;
// Used both for painting the doll and for finding the layer under the mouse; the two must agree or
// clicks would miss what is seen.
constexpr int kDollFrame = 57;

// The drag sources an inventory slot takes.
bool ItemSlotTakes(int kind) {
  // The page codes that magic slots use as their source kind (5, 4, 15, 24 and 28) are not listed,
  // so a magic cannot be dropped on an inventory slot.
  switch (kind) {
    case 1:
    case 2:
    case 3:
    case 7:
    case 18:
    case 19:
    case 23:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

using shell::Hundredths;

// The description table: fixed controls, then the 85 slots made in code (their names kept).
const ui::TDescriptionTable& Description() {
  // Built by the lambda on the first call and shared from then on, so the rows must not depend on
  // a particular window or session.
  static const ui::TDescriptionTable table = [] {
    ui::TDescriptionTable t;
    auto name = [&t](std::string n) { return t.Name(std::move(n)); };
    auto& r = t.rows;
    r.push_back({.kind = TKind::kLabel,
                 .name = "Image1",
                 .left = 0,
                 .top = 0,
                 .width = 180,
                 .height = 363});
    // The size equals that of doll_, and the place equals the sunken field that BuildPictures
    // paints. The other value labels likewise sit on painted fields, so a control that moves needs
    // its field moved too.
    r.push_back({.kind = TKind::kILabel,
                 .name = "LbChar",
                 .left = 10,
                 .top = 31,
                 .width = 56,
                 .height = 72});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbAge",
                 .left = 50,
                 .top = 14,
                 .width = 29,
                 .height = 12,
                 .centred = true});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbVirtue",
                 .left = 131,
                 .top = 14,
                 .width = 29,
                 .height = 12,
                 .centred = true});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbMoney",
                 .left = 53,
                 .top = 111,
                 .width = 74,
                 .height = 13,
                 .centred = true});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbEvent",
                 .left = 12,
                 .top = 131,
                 .width = 69,
                 .height = 13,
                 .centred = true});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbWindowName",
                 .left = 72,
                 .top = 131,
                 .width = 97,
                 .height = 13,
                 .centred = true});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbGil",
                 .left = 118,
                 .top = 41,
                 .width = 24,
                 .height = 27});
    r.push_back({.kind = TKind::kLabel,
                 .name = "Lbhung",
                 .left = 143,
                 .top = 41,
                 .width = 24,
                 .height = 27});
    r.push_back({.kind = TKind::kLabel,
                 .name = "LbBok",
                 .left = 143,
                 .top = 68,
                 .width = 24,
                 .height = 27});
    r.push_back({.kind = TKind::kLabel,
                 .name = "Lbhoa",
                 .left = 118,
                 .top = 68,
                 .width = 24,
                 .height = 27});
    // The tabs start hidden, and ShowPage reveals them for pages 2 to 4. They take up rows 108 to
    // 143, which LbMoney, LbEvent and LbWindowName also use.
    r.push_back({.kind = TKind::kButton,
                 .name = "btnMagicTab",
                 .left = 7,
                 .top = 108,
                 .width = 52,
                 .height = 36,
                 .caption = "무공",
                 .visible = false});
    r.push_back({.kind = TKind::kButton,
                 .name = "btnBasicMagicTab",
                 .left = 57,
                 .top = 108,
                 .width = 48,
                 .height = 36,
                 .caption = "기본",
                 .visible = false});
    r.push_back({.kind = TKind::kButton,
                 .name = "btnRiseMagicTab",
                 .left = 105,
                 .top = 108,
                 .width = 69,
                 .height = 36,
                 .caption = "상승",
                 .visible = false});
    // The panels share one rectangle, so they are alternatives to each other. ShowPage switches
    // the first three; the inventory is the one visible at the start.
    for (const char* p : {"PanelItem", "PanelMagics", "PanelBest", "PanelAttrib"})
      r.push_back({.kind = TKind::kPanel,
                   .name = p,
                   .left = 11,
                   .top = 144,
                   .width = 160,
                   .height = 202,
                   .visible = std::string(p) == "PanelItem"});
    const char* values[] = {"LbLight",    "LbDark",    "LbGoodChar", "LbBadChar",
                            "LbAdaptive", "LbRevival", "LbImmunity", "Lbtalent"};
    const int value_y[] = {8, 33, 58, 83, 108, 132, 157, 182};
    for (int i = 0; i < 8; ++i)
      r.push_back({.kind = TKind::kLabel,
                   .name = values[i],
                   .left = 67,
                   .top = value_y[i],
                   .width = 80,
                   .height = 12,
                   .parent = "PanelAttrib"});
    // Five columns, filled row by row, with positions relative to the panel: slot 7 sits at left
    // 64, top 35. The tag repeats the slot number.
    for (int k = 0; k < 30; ++k)
      r.push_back({.kind = TKind::kILabel,
                   .name = name("A2ILabel" + std::to_string(k)),
                   .left = 32 * (k % 5),
                   .top = 3 + 32 * (k / 5),
                   .width = 32,
                   .height = 32,
                   .parent = "PanelItem",
                   .tag = k});
    // These rows are 34 apart, so the sixth starts at 170 and ends exactly at the panel's height
    // of 202.
    for (int k = 0; k < 30; ++k)
      r.push_back({.kind = TKind::kILabel,
                   .name = name("lblMagic" + std::to_string(k)),
                   .left = 32 * (k % 5),
                   .top = 34 * (k / 5),
                   .width = 32,
                   .height = 32,
                   .parent = "PanelMagics",
                   .tag = k});
    // The first 15 slots fill three rows at 0, 34 and 68. The next row would start at 102, but the
    // magic points' plate takes that band, so the last two rows are placed at 136 and 170.
    for (int k = 0; k < 25; ++k)
      r.push_back({.kind = TKind::kILabel,
                   .name = name("SILabel" + std::to_string(k)),
                   .left = 32 * (k % 5),
                   .top = k < 15   ? 34 * (k / 5)
                          : k < 20 ? 136
                                   : 170,
                   .width = 32,
                   .height = 32,
                   .parent = "PanelBest",
                   .tag = k});
    r.push_back({.kind = TKind::kLabel,
                 .name = "Image2",
                 .left = 0,
                 .top = 102,
                 .width = 159,
                 .height = 33,
                 .parent = "PanelBest"});
    r.push_back({.kind = TKind::kLabel,
                 .name = "MagicPoint",
                 .left = 75,
                 .top = 116,
                 .width = 43,
                 .height = 12,
                 .caption = "0",
                 .parent = "PanelBest"});
    // Places the window against the right edge of a screen 640 pixels wide.
    t.SetWindow({.name = "TFrmAttrib",
                 .left = 640 - 180,
                 .top = 0,
                 .width = 180,
                 .height = 363,
                 .color = 0,
                 .controls = {}});
    return t;
  }();
  return table;
}

// One of the four signs of fortune: a medallion with its syllable.
TA2Image Sign(graphics::TA2FontClass& font, const char* syllable, uint16_t ring) {
  // The disc has a radius of 11 around (12, 13). Squared distances from 90 to 121 form the ring,
  // about a pixel and a half thick, and the pixels beyond it are not written.
  TA2Image img(24, 27);
  for (int y = 0; y < 27; ++y)
    for (int x = 0; x < 24; ++x) {
      const int dx = x - 12, dy = y - 13;
      const int d2 = dx * dx + dy * dy;
      if (d2 <= 121) img.Row(y)[x] = d2 >= 90 ? ring : kInset;
    }
  // The text is converted to code page 949 before it is measured and drawn, so that both calls
  // work on the same bytes.
  const std::string text = platform::Utf8ToCp949(syllable);
  font.DrawText(img, 12 - font.TextWidth(text) / 2, 7, text, ring);
  return img;
}

}  // namespace

// The steps depend on each other: the window must exist before the gauges are added, and
// BuildPictures must run before the item slots are set up. The drag item is a reference to an
// object owned elsewhere; the slot handlers fill it when a drag starts.
TFrmAttrib::TFrmAttrib(shell::TSession& session, const ui::TUiContext& ctx,
                       ui::TDragItem& drag_item)
    : session_(session),
      drag_item_(drag_item),
      window_(std::make_unique<ui::TWindow>(Description().window, ctx)),
      doll_(56, 72) {
  toolkit::TForm& form = window_->Form();
  // The body's gauges.
  struct G {
    const char* name;
    int top;
  };
  // The gauges are not in the description table, so they are added to the form by hand, and
  // CollectControls is called once they are there. ApplyMessage finds them again by these names.
  for (const G& g : {G{"PgHead", 43}, G{"PGArm", 62}, G{"PGLeg", 81}}) {
    auto* gauge = form.Add<TBarGauge>();
    gauge->Name = g.name;
    gauge->SetBounds(69, g.top, 42, 7);
    // Values are hundredths of a percent, so 10000 is a full gauge.
    gauge->Max = 10000;
    gauge->BarColor = ui::ToolkitColorToPixel(68);
    gauge->ADXForm = &window_->Painter();
  }
  Gauge("PgHead").Hint = window_->Ui().Text("머리");
  Gauge("PGArm").Hint = window_->Ui().Text("팔");
  Gauge("PGLeg").Hint = window_->Ui().Text("다리");
  window_->Painter().CollectControls();

  func_images_.LoadFromFile(session_.files, ".\\ect\\funcimg.qln");
  // This call also fills items_, which SetUpItemSlot dereferences, so it has to come before the
  // loop below.
  BuildPictures();
  for (const char* n : {"LbAge", "LbVirtue", "LbMoney", "LbWindowName", "LbEvent"})
    window_->Get<ui::TA2Label>(n).Shadow = true;
  window_->Get<ui::TA2Label>("MagicPoint").Alignment = ui::TTextAlign::kLeft;

  for (int k = 0; k < kItems; ++k) SetUpItemSlot(k);
  // The 30 labels serve four magic pages in turn, while the 25 best slots have labels of their
  // own. Both kinds get the same handlers.
  for (int k = 0; k < 30; ++k) {
    magic_slots_[static_cast<size_t>(k)] =
        &window_->Get<ui::TA2ILabel>("lblMagic" + std::to_string(k));
    SetUpMagicSlot(*magic_slots_[static_cast<size_t>(k)], k);
  }
  for (int k = 0; k < 25; ++k) {
    best_slots_[static_cast<size_t>(k)] =
        &window_->Get<ui::TA2ILabel>("SILabel" + std::to_string(k));
    SetUpMagicSlot(*best_slots_[static_cast<size_t>(k)], k);
  }
  SetUpDoll();

  // The tabs of the three magic pages.
  const char* tabs[] = {"btnMagicTab", "btnBasicMagicTab", "btnRiseMagicTab"};
  const char* titles[] = {"무공", "기본무공", "상승무공"};
  for (int i = 0; i < 3; ++i) {
    ui::TA2Button& b = window_->Get<ui::TA2Button>(tabs[i]);
    // Both faces are kept as members because ShowPage swaps them to show which tab is active.
    tab_up_[static_cast<size_t>(i)] =
        ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, b.Caption, false);
    tab_down_[static_cast<size_t>(i)] =
        ui::pictures::ButtonFace(&window_->Ui().Font(), b.Width, b.Height, b.Caption, true);
    b.SetUpImage(tab_up_[static_cast<size_t>(i)]);
    b.SetDownImage(tab_down_[static_cast<size_t>(i)]);
    // Cleared after the faces are painted: ButtonFace needs the caption, and it is part of the
    // picture from then on.
    b.Caption.clear();
    // The three tabs stand for pages 2, 3 and 4 of ShowPage.
    const int page = i + 2;
    const std::string title = window_->Ui().Text(titles[i]);
    b.OnClick = [this, page, title] { ShowPage(page, title); };
  }
  // Moving from a slot onto the bare backdrop removes the text that the slot had put in the status
  // line.
  window_->Get<ui::TA2Label>("Image1").OnMouseMove = [this](int, int) {
    session_.StatusText.clear();
  };

  // Showing the window narrows the game view; hiding it widens it again.
  auto shown = form.OnShow;
  form.OnShow = [this, shown] {
    if (shown) shown();
    if (SetViewSize) SetViewSize(448, 360);
  };
  auto hidden = form.OnHide;
  form.OnHide = [this, hidden] {
    if (hidden) hidden();
    if (SetViewSize) SetViewSize(640, 360);
  };
}

TFrmAttrib::~TFrmAttrib() = default;

bool TFrmAttrib::Visible() const { return window_->Form().Visible; }

ui::TA2Label& TFrmAttrib::Label(const std::string& name) {
  return window_->Get<ui::TA2Label>(name);
}

// The names come from the constructor. An unknown name, or a control of another type, ends the
// program, so there is no null result to check for.
TBarGauge& TFrmAttrib::Gauge(const std::string& name) {
  for (auto& c : window_->Form().Controls())
    if (c->Name == name)
      if (auto* g = dynamic_cast<TBarGauge*>(c.get())) return *g;
  std::abort();
}

bool TFrmAttrib::PanelShown(const std::string& name) {
  return window_->Get<ui::TA2Panel>(name).Visible;
}

const std::string& TFrmAttrib::EventText() const {
  return window_->Get<ui::TA2Label>("LbEvent").Caption;
}

void TFrmAttrib::BuildPictures() {
  TA2Image img(180, 363);
  img.Clear(kWood);
  // Every third row gets dashes 8 pixels long and 19 apart. The start shifts with the row, for
  // example 0 for y = 0, 2 for y = 3 and 4 for y = 6, so the dashes do not line up in columns.
  for (int y = 0; y < 363; y += 3)
    for (int x = (y * 5) % 13; x < 180; x += 19) Fill(img, x, y, 8, 1, kWoodLight);
  Fill(img, 0, 0, 180, 1, kGold);
  Fill(img, 179, 0, 1, 363, kDarkGold);
  window_->Ui().Font().DrawText(img, 12, 14, window_->Ui().Text("나이"), kPaper);
  window_->Ui().Font().DrawText(img, 94, 14, window_->Ui().Text("덕"), kPaper);
  // These rectangles repeat the label and gauge positions given in the table and the constructor.
  ui::pictures::Sunken(img, 50, 13, 29, 13);
  ui::pictures::Sunken(img, 131, 13, 29, 13);
  ui::pictures::Sunken(img, 10, 31, 56, 72, Pack(3, 3, 4));
  for (int top : {43, 62, 81}) ui::pictures::Sunken(img, 69, top, 42, 7);
  ui::pictures::Sunken(img, 53, 111, 74, 14);
  ui::pictures::Sunken(img, 12, 131, 69, 13);
  ui::pictures::Sunken(img, 84, 131, 85, 13);
  // The slot grid's ground.
  ui::pictures::Sunken(img, 11, 144, 160, 202, Pack(1, 1, 1));
  window_->Get<ui::TA2Label>("Image1").Picture = std::move(img);
  window_->Get<ui::TA2Label>("LbGil").Picture = Sign(window_->Ui().Font(), "길", Pack(28, 24, 8));
  window_->Get<ui::TA2Label>("Lbhung").Picture = Sign(window_->Ui().Font(), "흉", Pack(20, 10, 24));
  window_->Get<ui::TA2Label>("LbBok").Picture = Sign(window_->Ui().Font(), "복", Pack(8, 26, 12));
  window_->Get<ui::TA2Label>("Lbhoa").Picture = Sign(window_->Ui().Font(), "화", Pack(28, 8, 6));
  // The magic points' plate on the best page.
  TA2Image plate(159, 33);
  plate.Clear(Pack(3, 2, 1));
  Fill(plate, 0, 0, 159, 1, kGold);
  Fill(plate, 0, 32, 159, 1, kDarkGold);
  window_->Ui().Font().DrawText(plate, 6, 14, window_->Ui().Text("무공 점수"), kPaper);
  window_->Get<ui::TA2Label>("Image2").Picture = std::move(plate);
  // Empty sockets under the slots.
  TA2Image socket(32, 32);
  ui::pictures::Sunken(socket, 2, 2, 28, 28, Pack(2, 2, 3));
  // Looks the labels up by name once and keeps pointers, so that later code can reach a slot by
  // its index.
  for (int k = 0; k < kItems; ++k)
    items_[static_cast<size_t>(k)] = &window_->Get<ui::TA2ILabel>("A2ILabel" + std::to_string(k));
  // The socket goes into Picture, while SetItemLabel hands the item over through SetA2Image, so
  // emptying a slot does not disturb its socket.
  for (ui::TA2ILabel* l : items_) l->Picture = socket;
}

// ---- Slots ----

void TFrmAttrib::SetItemLabel(ui::TA2ILabel& l, int image, int colour) {
  l.Caption.clear();
  // One colour number is split into a tint and a brightness, which are set even when the slot ends
  // up empty.
  const scene::TDye d = scene::DyeOf(colour);
  l.DyeColor = d.tint;
  l.DyeBrightness = static_cast<int16_t>(d.brightness);
  // Image 0 stands for no item. An unset ItemImage callback, or one that finds no picture, has the
  // same effect as an empty slot.
  const TA2Image* picture = image != 0 && ItemImage ? ItemImage(image) : nullptr;
  l.SetA2Image(picture);
  if (!picture) l.SetBackColor(0);
}

// Clicks queue event 20, double clicks 21 and right presses 42, each with window 1 and the slot
// number. The callbacks are tested when the event comes, so they may be set after construction.
// The lambdas hold a reference to the label, which belongs to window_.
void TFrmAttrib::SetUpItemSlot(int slot) {
  ui::TA2ILabel& l = *items_[static_cast<size_t>(slot)];
  l.OnClick = [this, slot] {
    if (QueueMouseEvent) QueueMouseEvent(20, 1, static_cast<uint16_t>(slot));
  };
  l.OnMouseDown = [this, slot, &l](platform::MouseButton b, int, int) {
    if (b == platform::MouseButton::kRight && !l.Hint.empty() && QueueMouseEvent)
      QueueMouseEvent(42, 1, static_cast<uint16_t>(slot));
  };
  l.OnDblClick = [this, slot] {
    // With the trade window open the double click belongs to it.
    if (TradeOpen && TradeOpen()) {
      if (OfferToTrade) OfferToTrade(slot);
      return;
    }
    if (QueueMouseEvent) QueueMouseEvent(21, 1, static_cast<uint16_t>(slot));
  };
  l.OnMouseMove = [this, slot, &l](int, int) {
    char colour[16];
    // FrameTick reads this "<number>" prefix back as the text's colour. A hint "Herb:5" with
    // colour 255 becomes "<255>Herb:5".
    std::snprintf(colour, sizeof colour, "<%u>", item_colours_[static_cast<size_t>(slot)]);
    session_.StatusText = l.Hint.empty() ? std::string() : colour + l.Hint;
    if (!l.Hint.empty()) {
      // Inventory uses count from 1 because 0 marks a function key without a binding. KeyWatch
      // reads both fields when a key is pressed.
      hover_use_ = slot + 1;
      over_slot_ = true;
    }
  };
  l.OnStartDrag = [this, slot, &l]() -> toolkit::TDragObject* {
    // A slot without a picture starts no drag.
    if (!l.A2Image()) return nullptr;
    // The one drag item is reused for every drag, so it is reset first to keep fields of an
    // earlier drag from lingering.
    drag_item_ = ui::TDragItem{};
    drag_item_.SourceSlot = slot;
    drag_item_.SourceKind = ui::drag::kInventory;
    return &drag_item_;
  };
  l.OnDragOver = [](toolkit::TDragObject& o, int, int) {
    const auto* d = dynamic_cast<ui::TDragItem*>(&o);
    return d && ItemSlotTakes(d->SourceKind);
  };
  l.OnDragDrop = [this, slot](toolkit::TDragObject& o, int, int) {
    if (const auto* d = dynamic_cast<ui::TDragItem*>(&o)) DropOn(1, slot, *d);
  };
}

// The window number tells the server where the drop landed: 1 for the inventory, 2 for the doll,
// or the code of the magic page. Nothing changes locally until ApplyMessage brings the new
// contents.
void TFrmAttrib::DropOn(uint8_t window, int slot, const ui::TDragItem& d) {
  session_.SendData(net::WriteMessage(ui::DropMessage(d, window, static_cast<int16_t>(slot))));
}

// Turns the code in page_ into the index of that page's first entry in magics_. Four pages of 30
// come first and the 25 best magics start at 120. A code that is not a magic page gives 0.
int TFrmAttrib::PageBase() const {
  switch (page_) {
    case 5:
      return 0;
    case 4:
      return 30;
    case 15:
      return 60;
    case 24:
      return 90;
    case 28:
      return 120;
    default:
      return 0;
  }
}

// Slot 7 on the page with code 15 has table index 67 and therefore use 98; UseSlot turns 98 back
// into window 15, slot 7.
int TFrmAttrib::PageFirstUse() const { return PageBase() + 31; }

// page_ is read when the event happens and not when the handler is set up, because the same label
// stands for a different magic on each page.
void TFrmAttrib::SetUpMagicSlot(ui::TA2ILabel& l, int slot) {
  l.OnClick = [this, slot] {
    if (QueueMouseEvent)
      QueueMouseEvent(20, static_cast<uint8_t>(page_), static_cast<uint16_t>(slot));
  };
  l.OnDblClick = [this, slot] {
    if (QueueMouseEvent)
      QueueMouseEvent(21, static_cast<uint8_t>(page_), static_cast<uint16_t>(slot));
  };
  l.OnMouseDown = [this, slot, &l](platform::MouseButton b, int, int) {
    if (b == platform::MouseButton::kRight && !l.Hint.empty() && QueueMouseEvent)
      QueueMouseEvent(42, static_cast<uint8_t>(page_), static_cast<uint16_t>(slot));
  };
  l.OnMouseMove = [this, slot, &l](int, int) {
    session_.StatusText = l.Hint;
    if (!l.Hint.empty()) {
      hover_use_ = slot + PageFirstUse();
      over_slot_ = true;
    }
  };
  l.OnStartDrag = [this, slot, &l]() -> toolkit::TDragObject* {
    // Here an empty hint marks an empty slot, since the picture always exists, with at least a
    // blank background.
    if (l.Hint.empty()) return nullptr;
    drag_item_ = ui::TDragItem{};
    drag_item_.SourceSlot = slot;
    drag_item_.SourceKind = page_;
    return &drag_item_;
  };
  l.OnDragOver = [this](toolkit::TDragObject& o, int, int) {
    const auto* d = dynamic_cast<ui::TDragItem*>(&o);
    // Magics can be moved within the page they came from but not to another one.
    return d && d->SourceKind == page_;
  };
  l.OnDragDrop = [this, slot](toolkit::TDragObject& o, int, int) {
    if (const auto* d = dynamic_cast<ui::TDragItem*>(&o))
      DropOn(static_cast<uint8_t>(page_), slot, *d);
  };
}

// Composes the slot's picture from scratch: background, frame, icon, then key marker. It has to
// run again whenever the record, the page shown or a key binding changes.
void TFrmAttrib::PaintMagicSlot(int b) {
  // b: the table index. Which label shows it depends on the page shown.
  const bool best = b >= 120;
  // Index 67 is slot 7 of the third page, index 123 is slot 3 of the best magics. The latter have
  // their own labels and so are painted whichever page is shown.
  const int slot = best ? b - 120 : b % 30;
  if (!best && b / 30 != PageBase() / 30) return;  // another magic page: painted when shown
  TA2Image& work =
      best ? best_pictures_[static_cast<size_t>(slot)] : magic_pictures_[static_cast<size_t>(slot)];
  work = TA2Image(32, 32);
  work.Clear(0);
  if (MagicImage) {
    // The frame goes first so the icon lies on top of it. Icon number 0 leaves the frame empty.
    if (const TA2Image* frame = MagicImage(0)) work.Draw(frame, 0, 0, true);
    if (magics_[static_cast<size_t>(b)].IconNumber != 0)
      if (const TA2Image* icon = MagicImage(magics_[static_cast<size_t>(b)].IconNumber))
        work.Draw(icon, 4, 3, true);
  }
  // Function keys hold uses, so the table index is compared after adding 31. Marker pictures start
  // at 10, which makes picture 10 the one for F5 and 17 the one for F12.
  for (int i = 0; i < 8; ++i)
    if (function_keys_[static_cast<size_t>(i)] == b + 31)
      if (const TA2Image* marker = func_images_.Images(10 + i)) work.Draw(marker, 1, 1, true);
  ui::TA2ILabel& l =
      best ? *best_slots_[static_cast<size_t>(slot)] : *magic_slots_[static_cast<size_t>(slot)];
  l.Picture = work;
  // An empty description also switches off the slot's drag, right-click and hover handling, which
  // test the hint.
  l.Hint = magics_[static_cast<size_t>(b)].Description;
}

// Sends a use to the code that draws it. Zero and numbers outside the two ranges are ignored, so
// callers can pass the contents of an unbound key.
void TFrmAttrib::RepaintUse(int use) {
  if (use >= 1 && use <= kItems) {
    // The key's marker over the item (the label shows it only while it holds an item).
    int key = -1;
    for (int i = 0; i < 8; ++i)
      if (function_keys_[static_cast<size_t>(i)] == use) key = i;
    // A null badge takes the marker away once no key points at the slot.
    items_[static_cast<size_t>(use - 1)]->Badge =
        key >= 0 ? func_images_.Images(10 + key) : nullptr;
  } else if (use >= 31 && use <= 175) {
    PaintMagicSlot(use - 31);
  }
}

// ---- The paper doll ----

int TFrmAttrib::DollSlotAt(int x, int y) const {
  // Returns the worn layer under a point of the doll label, or 0 when there is no player or no
  // layer there. Layer 0 is not tested.
  const scene::TCharClass* me = Player ? Player() : nullptr;
  if (!me) return 0;
  const int32_t now = platform::TicksOf(session_.clock);
  // Runs from the highest layer down because UpdatePaperDoll paints upwards from 0, so the first
  // hit is the layer seen on top.
  for (int i = 9; i >= 1; --i) {
    const TA2Image* img = me->LayerImage(i, kDollFrame, now);
    if (!img) continue;
    // Undoes the offset used for painting. With a pivot of (-10, -20) the layer is drawn at (18,
    // 16), so the point (25, 20) falls on its pixel (7, 4). The constants 28 and 36 are half of
    // the doll's 56 x 72.
    const int px = x - (img->PivotX + 28), py = y - (img->PivotY + 36);
    // Pixel value 0 counts as transparent, so holes in a layer let the one below be picked.
    if (img->Pixel(px, py) != 0) return i;
  }
  return 0;
}

void TFrmAttrib::SetUpDoll() {
  ui::TA2ILabel& doll = window_->Get<ui::TA2ILabel>("LbChar");
  doll.SetA2Image(&doll_);
  doll.OnMouseMove = [this](int x, int y) {
    doll_hover_ = DollSlotAt(x, y);
    if (doll_hover_ != 0) session_.StatusText = wear_names_[static_cast<size_t>(doll_hover_)];
  };
  doll.OnMouseDown = [this](platform::MouseButton b, int x, int y) {
    if (b == platform::MouseButton::kRight) {
      if (ShowCharAttrib) ShowCharAttrib();
      return;
    }
    // OnStartDrag receives no coordinates, so the layer is remembered at the moment of the press.
    doll_pressed_ = DollSlotAt(x, y);
  };
  doll.OnStartDrag = [this]() -> toolkit::TDragObject* {
    if (doll_pressed_ == 0) return nullptr;
    drag_item_ = ui::TDragItem{};
    drag_item_.SourceSlot = doll_pressed_;
    drag_item_.SourceKind = ui::drag::kWorn;
    // Forgotten once used, so another drag needs a new press on a worn piece.
    doll_pressed_ = 0;
    return &drag_item_;
  };
  doll.OnDragOver = [this](toolkit::TDragObject& o, int x, int y) {
    const auto* d = dynamic_cast<ui::TDragItem*>(&o);
    // The doll takes inventory items only. While one is dragged across it, the status line shows
    // the text of the worn piece under the mouse.
    if (!d || d->SourceKind != ui::drag::kInventory) return false;
    doll_hover_ = DollSlotAt(x, y);
    if (doll_hover_ != 0) session_.StatusText = wear_names_[static_cast<size_t>(doll_hover_)];
    return true;
  };
  doll.OnDragDrop = [this](toolkit::TDragObject& o, int x, int y) {
    const ui::TDragItem* d = ui::DraggedFrom(o, ui::drag::kInventory);
    if (!d) return;
    doll_hover_ = DollSlotAt(x, y);
    // The slot may be 0 when the item is dropped beside the worn layers; the message is sent all
    // the same.
    DropOn(2, doll_hover_, *d);
  };
}

void TFrmAttrib::UpdatePaperDoll(int32_t now) {
  const scene::TCharClass* me = Player ? Player() : nullptr;
  if (!me) return;
  // Repaints only when the player's features differ from those last painted. The flag forces the
  // first painting even if the initial cache happens to equal them.
  if (doll_drawn_ && me->Feature == doll_cache_) return;
  doll_.Clear(0);
  for (int i = 0; i < 10; ++i) {
    const TA2Image* img = me->LayerImage(i, kDollFrame, now);
    if (!img) continue;
    const int dye = me->LayerDye(i);
    // Dye 0 means the layer keeps its own colours and is drawn without tinting.
    if (dye != 0) {
      const scene::TDye d = scene::DyeOf(dye);
      doll_.DrawDyed(img, img->PivotX + 28, img->PivotY + 36, d.brightness, d.tint);
    } else {
      doll_.Draw(img, img->PivotX + 28, img->PivotY + 36, true);
    }
  }
  doll_cache_ = me->Feature;
  doll_drawn_ = true;
  window_->Get<ui::TA2ILabel>("LbChar").SetA2Image(&doll_);
}

// ---- Pages ----

void TFrmAttrib::ShowPage(int page, const std::string& title) {
  // Page 1 is the inventory, 2 to 5 are the magic pages and 6 is the best page; -1 reopens the
  // magic tab used last.
  if (HideMiniMap) HideMiniMap();
  if (page == -1) page = last_magic_tab_;
  // Also keeps the index into kCodes within its seven entries.
  if (page < 1 || page > 6) return;
  window_->Form().Show();
  window_->Get<ui::TA2Label>("LbWindowName").Caption = title;
  window_->Get<ui::TA2Label>("LbMoney").Caption = title;
  window_->Get<ui::TA2Panel>("PanelItem").Visible = page == 1;
  window_->Get<ui::TA2Panel>("PanelMagics").Visible = page >= 2 && page <= 5;
  window_->Get<ui::TA2Panel>("PanelBest").Visible = page == 6;
  // Translates the page number into the window code used in events and messages; the entry at 0 is
  // a filler. Page 3, for instance, has code 4.
  static constexpr int kCodes[] = {0, 1, 5, 4, 15, 24, 28};
  // Must be set before the slots are painted below, since PaintMagicSlot asks PageBase which page
  // is showing.
  page_ = kCodes[page];
  const char* tabs[] = {"btnMagicTab", "btnBasicMagicTab", "btnRiseMagicTab"};
  for (int i = 0; i < 3; ++i) {
    ui::TA2Button& b = window_->Get<ui::TA2Button>(tabs[i]);
    // Page 5 uses the same panel as the tabbed pages but shows no tabs.
    b.Visible = page >= 2 && page <= 4;
    if (page >= 2 && page <= 4)
      b.SetUpImage(i == page - 2 ? tab_down_[static_cast<size_t>(i)]
                                 : tab_up_[static_cast<size_t>(i)]);
  }
  if (page >= 2 && page <= 4) last_magic_tab_ = page;
  // The 30 labels still show the previous magic page, and updates to hidden pages were skipped by
  // PaintMagicSlot, so the whole page is painted anew.
  if (page >= 2 && page <= 5)
    for (int k = 0; k < 30; ++k) PaintMagicSlot(PageBase() + k);
  if (page == 6)
    for (int k = 0; k < 25; ++k) PaintMagicSlot(120 + k);
}

// Returns the lowest matching index, or -1. An empty name matches nothing, as it would otherwise
// find the first unused record.
int TFrmAttrib::FindMagic(const std::string& name) const {
  for (int i = 0; i < kMagics; ++i)
    if (!name.empty() && magics_[static_cast<size_t>(i)].Name == name) return i;
  return -1;
}

std::string TFrmAttrib::MagicLevelText(const std::string& name) const {
  // Searches from the end, so when a name occurs more than once the record with the highest index
  // decides, and the best magics come before the ordinary ones.
  for (int i = kMagics - 1; i >= 0; --i) {
    const TMagicRecord& m = magics_[static_cast<size_t>(i)];
    if (m.Name != name) continue;
    // The level is whatever follows the first colon of the description. A magic without a level
    // and an unknown name both give an empty string.
    const size_t colon = m.Description.find(':');
    return colon == std::string::npos ? std::string() : m.Description.substr(colon + 1);
  }
  return {};
}

// Reads name and count back from the hint that ApplyMessage wrote. "Arrow:25" satisfies a request
// for 20 arrows, and a hint without a colon counts as one piece. Amounts in separate slots are not
// added together.
int TFrmAttrib::FindItem(const std::string& name, int count) const {
  for (int k = 0; k < kItems; ++k) {
    const std::string& hint = items_[static_cast<size_t>(k)]->Hint;
    const size_t colon = hint.find(':');
    const std::string item = hint.substr(0, colon);
    const int have = colon == std::string::npos ? 1 : shell::StrToIntSafe(hint.substr(colon + 1));
    if (!item.empty() && item == name && have >= count) return k;
  }
  return -1;
}

void TFrmAttrib::SetMagic(int index, int icon, int level, const std::string& name) {
  if (index < 0 || index >= kMagics) return;
  TMagicRecord& m = magics_[static_cast<size_t>(index)];
  m.IconNumber = icon;
  // Names are cut to 19 bytes, and the lookups by name compare with this shortened form.
  m.Name = std::string(shell::FitBytes(name, 19));
  // Level 0 means there is none, so the colon is left out; MagicLevelText relies on that.
  m.Description = level != 0 ? m.Name + ":" + Hundredths(level) : m.Name;
  // Comes after the record is updated, as the painting reads icon and description from it.
  PaintMagicSlot(index);
  if (OnMagicLevel) OnMagicLevel(m.Name, level != 0 ? Hundredths(level) : std::string());
}

// Queues the event a double click on the slot would queue, without needing its page to be open.
// Uses outside 1 to 175 do nothing.
void TFrmAttrib::UseSlot(int use) {
  if (use < 1 || use > 175 || !QueueMouseEvent) return;
  if (use <= 30) {
    QueueMouseEvent(21, 1, static_cast<uint16_t>(use - 1));
  } else if (use <= 150) {
    static constexpr uint8_t kWindows[] = {5, 4, 15, 24};
    // Use 98 gives (98 - 31) / 30 = 2, window 15, and 67 % 30 = 7 as the slot. The window codes
    // stand in the order of the magic table and not of the page numbers.
    QueueMouseEvent(21, kWindows[(use - 31) / 30], static_cast<uint16_t>((use - 31) % 30));
  } else {
    QueueMouseEvent(21, 28, static_cast<uint16_t>(use - 151));
  }
}

// ---- Messages ----

void TFrmAttrib::ApplyMessage(const net::SInventorySlot& m) {
  // Slot numbers beyond the grid are ignored.
  if (m.slot >= kItems) return;
  ui::TA2ILabel& l = *items_[m.slot];
  // An empty name clears the slot, whatever image number came with it.
  SetItemLabel(l, m.name.empty() ? 0 : m.image, m.colour);
  // The count is added only above 1, as "name:count", the form FindItem takes apart.
  l.Hint = m.name.empty() ? std::string()
           : m.count > 1  ? m.name + ":" + std::to_string(m.count)
                          : m.name;
  item_colours_[m.slot] = m.text_colour;
}

void TFrmAttrib::ApplyMessage(const net::SMagicSlot& m) {
  // The message code selects the block of the table: 7, 34, 61 and 76 are the four pages of 30,
  // and any other code goes to the best magics at 120.
  const int base = m.code == 7    ? 0
                   : m.code == 34 ? 30
                   : m.code == 61 ? 60
                   : m.code == 76 ? 90
                                  : 120;
  // The best page has 25 entries, so its highest index is 144 and its highest use 175.
  const int limit = m.code == 86 ? 25 : 30;
  if (m.slot >= limit) return;
  SetMagic(base + m.slot, m.image, m.level, m.name);
}

void TFrmAttrib::ApplyMessage(const net::SAttributeText& m) {
  if (m.index < wear_names_.size()) wear_names_[m.index] = m.text;
}

void TFrmAttrib::ApplyMessage(const net::SCharacterValues& v) {
  const std::pair<const char*, int> values[] = {
      {"LbLight", v.light},     {"LbDark", v.dark},        {"Lbtalent", v.talent},
      {"LbGoodChar", v.good},   {"LbBadChar", v.bad},      {"LbAdaptive", v.adaptability},
      {"LbRevival", v.revival}, {"LbImmunity", v.immunity}};
  for (const auto& [name, value] : values)
    window_->Get<ui::TA2Label>(name).Caption = Hundredths(value);
  window_->Get<ui::TA2Label>("LbVirtue").Caption = Hundredths(v.virtue);
  // Kept in the session as the raw number as well, while the label holds formatted text.
  session_.Talent = v.talent;
  struct Part {
    const char* gauge;
    const char* word;
    int value, low, high;
  };
  for (const Part& p :
       {Part{"PgHead", "머리", v.head, 1000, 2000}, Part{"PGArm", "팔", v.arm, 5000, 6000},
        Part{"PGLeg", "다리", v.leg, 5000, 6000}}) {
    TBarGauge& g = Gauge(p.gauge);
    g.Position = p.value;
    g.Hint = window_->Ui().Text(p.word) + ":" + Hundredths(p.value) + "%";
    // Three colour bands, with each limit belonging to the lower one. The head has lower limits
    // than arm and leg: a value of 1500 is in the middle band for the head but in the lowest band
    // for an arm.
    g.BarColor = ui::ToolkitColorToPixel(p.value <= p.low ? 68 : p.value <= p.high ? 119 : 4210807);
  }
}

void TFrmAttrib::ApplyMessage(const net::SShortcutSlots& m) {
  // The old bindings are saved and the whole new set is stored before anything is repainted,
  // because RepaintUse looks through function_keys_. Repainting the old uses removes stale
  // markers, and repainting the new ones adds theirs.
  std::array<uint16_t, 8> old = function_keys_;
  for (size_t i = 0; i < 8; ++i) function_keys_[i] = m.slots[i];
  for (size_t i = 0; i < 8; ++i) {
    RepaintUse(old[i]);
    RepaintUse(function_keys_[i]);
  }
}

void TFrmAttrib::ApplyMessage(const net::SMagicPoints& m) {
  session_.MagicPoints = m.points;
  window_->Get<ui::TA2Label>("MagicPoint").Caption = std::to_string(m.points);
}

void TFrmAttrib::OnVitals(const net::SVitals& v) {
  window_->Get<ui::TA2Label>("LbAge").Caption = Hundredths(v.age);
}

// ---- Every frame ----

void TFrmAttrib::ShowEvent(const std::string& text, int32_t now) {
  window_->Get<ui::TA2Label>("LbEvent").Caption = text;
  // Zero in event_tick_ means that no event is showing, so an event at time 0 is recorded as 1.
  event_tick_ = now == 0 ? 1 : now;
}

void TFrmAttrib::FrameTick(int32_t now) {
  // The status line follows the status text: "<colour>text" in that colour, else white.
  if (session_.StatusText != last_status_) {
    last_status_ = session_.StatusText;
    ui::TA2Label& l = window_->Get<ui::TA2Label>("LbWindowName");
    l.FontColor = ui::TA2Form::kWhite;
    std::string shown = last_status_;
    if (!shown.empty() && shown[0] == '<') {
      const size_t close = shown.find('>');
      // A "<" without a closing ">" is not a colour: the text is shown as it stands, in white.
      if (close != std::string::npos) {
        l.FontColor = ui::ToolkitColorToPixel(
            static_cast<uint32_t>(shell::StrToIntSafe(shown.substr(1, close - 1))));
        // Coloured text has two limits, 40 bytes and 20 characters. Twenty two-byte characters
        // fill the 40 bytes, while text in one-byte characters stops at 20 bytes. Going from
        // character start to character start keeps the cut from splitting one.
        shown = std::string(shell::FitBytes(shown.substr(close + 1), 40));
        size_t p = 0;
        int chars = 0;
        while (p < shown.size() && chars < 20) {
          p = shell::NextCharStart(shown, p);
          ++chars;
        }
        shown.resize(p);
      }
    }
    l.Caption = shown;
  }
  ui::TA2Label& ev = window_->Get<ui::TA2Label>("LbEvent");
  if (event_tick_ != 0) {
    // Until its time is up the event text gets a new random colour on each call, which makes it
    // flicker.
    if (now - event_tick_ >= kEventTicks) {
      ev.Caption.clear();
      event_tick_ = 0;
    } else {
      ev.FontColor = static_cast<uint16_t>(session_.Random(0x8000));
    }
  }
  // A hidden window skips the doll; its cache still holds the old features, so a change is picked
  // up once the window is shown.
  if (Visible()) UpdatePaperDoll(now);
}

// Binds F5 to F12 to the slot last hovered and returns true when it has taken the key; otherwise
// the caller may use the key for something else.
bool TFrmAttrib::KeyWatch(int key, int mouse_x, int mouse_y) {
  const bool inside =
      mouse_x >= kBindLeft && mouse_x < 640 && mouse_y >= kBindTop && mouse_y < kBindBottom;
  if (!inside) {
    // Leaving the area ends the hover, so a later key press cannot bind a slot the mouse has left.
    over_slot_ = false;
    return false;
  }
  const bool panel =
      PanelShown("PanelItem") || PanelShown("PanelMagics") || PanelShown("PanelBest");
  if (!over_slot_ || !Visible() || !panel) return false;
  if (key < platform::vk::kF1 + 4 || key > platform::vk::kF12) return false;
  // F5 becomes index 0 and F12 index 7.
  const int k = key - (platform::vk::kF1 + 4);
  const uint16_t use = static_cast<uint16_t>(hover_use_);
  // A use belongs to one key at most, so it is first taken off any other key that has it.
  for (auto& f : function_keys_)
    if (f == use) f = 0;
  const uint16_t old = function_keys_[static_cast<size_t>(k)];
  // The entry is emptied before the old use is repainted; otherwise RepaintUse would still find
  // the key and draw its marker again.
  function_keys_[static_cast<size_t>(k)] = 0;
  RepaintUse(old);
  function_keys_[static_cast<size_t>(k)] = use;
  net::CShortcutClear m;
  m.shortcut = static_cast<uint8_t>(k);
  // Despite its name, this field carries the newly bound use. The highest use is 175, so it fits
  // in one byte.
  m.empty = static_cast<uint8_t>(use & 0xFF);
  session_.SendData(net::WriteMessage(m));
  RepaintUse(use);
  return true;
}

}  // namespace windows
