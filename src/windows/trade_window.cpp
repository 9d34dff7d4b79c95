/*
 * Runs the window for talking to a merchant and for buying and selling. A message that opens the
 * window resets everything, sets the trade kind, fills title, speaker, text and buttons, and then
 * lays out and shows the form. The trade kind is the shared state: it decides the layout, how a
 * goods list is parsed and drawn, which way items may be dragged, and the window code sent to the
 * server. Goods arrive in a separate message that must follow the opening one, since a reset
 * empties the list and the parsing depends on the kind. Clicking a command sends its answer and
 * hides the window.
 */
#include "windows/trade_window.h"

#include <algorithm>

#include "graphics/colour_tables.h"
#include "graphics/glyph_font.h"
#include "graphics/image_lib.h"
#include "net/client_messages.h"
#include "net/layout.h"
#include "net/server_messages.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "scene/char_list.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "toolkit/edit.h"
#include "ui/a2_controls.h"
#include "ui/a2_listbox.h"
#include "windows/trade_markup.h"

namespace windows {

using graphics::TA2Image;
using ui::TControlDesc;
using ui::TKind;

namespace {

// SetBody allows a tenth more than this, so a line may measure up to 297.
constexpr int kLineWidth = 270;
constexpr int kMerchantMotion = 60;

// The positions of the command buttons are starting values: SetCommand resizes a button to its
// caption and Layout moves it according to the trade kind.
const TControlDesc kControls[] = {
    {.kind = TKind::kILabel, .name = "imgImage", .left = 16, .top = 62, .width = 84, .height = 112},
    {.kind = TKind::kILabel,
     .name = "lblTitle",
     .left = 155,
     .top = 21,
     .width = 104,
     .height = 17},
    {.kind = TKind::kLabel,
     .name = "lblTitleUnderBar",
     .left = 155,
     .top = 36,
     .width = 104,
     .height = 3},
    {.kind = TKind::kLabel, .name = "A2Label1", .left = 104, .top = 62, .width = 270, .height = 12},
    {.kind = TKind::kLabel, .name = "A2Label2", .left = 104, .top = 76, .width = 270, .height = 12},
    {.kind = TKind::kLabel, .name = "A2Label3", .left = 104, .top = 90, .width = 270, .height = 12},
    {.kind = TKind::kLabel,
     .name = "A2Label4",
     .left = 104,
     .top = 104,
     .width = 270,
     .height = 12},
    {.kind = TKind::kLabel,
     .name = "lblPrice",
     .left = 112,
     .top = 216,
     .width = 113,
     .height = 13,
     .visible = false},
    {.kind = TKind::kButton,
     .name = "btnCommand1",
     .left = 320,
     .top = 248,
     .width = 27,
     .height = 12,
     .caption = "닫기",
     .tag = 0,
     .font_sel_color = 255},
    {.kind = TKind::kButton,
     .name = "btnCommand2",
     .left = 280,
     .top = 248,
     .width = 27,
     .height = 12,
     .tag = 1,
     .font_sel_color = 255},
    {.kind = TKind::kButton,
     .name = "btnCommand3",
     .left = 240,
     .top = 248,
     .width = 27,
     .height = 12,
     .tag = 2,
     .font_sel_color = 255},
    {.kind = TKind::kButton,
     .name = "btnCommand4",
     .left = 200,
     .top = 248,
     .width = 27,
     .height = 12,
     .tag = 3,
     .font_sel_color = 255},
    {.kind = TKind::kListBox,
     .name = "listContent",
     .left = 104,
     .top = 104,
     .width = 240,
     .height = 108,
     .visible = false,
     .item_height = 33},
};

const ui::TWindowDesc kWindow = {
    .name = "TfrmNPCTrade",
    .left = 30,
    .top = 26,
    .width = 388,
    .height = 276,
    .image_file = "ect\\base.bmp",
    .controls = kControls,
};

// The index in this array is the command number used by Button, SetCommand and ClickCommand, so
// the order has to match commands_.
const char* kButtons[] = {"btnCommand1", "btnCommand2", "btnCommand3", "btnCommand4"};
const char* kLines[] = {"A2Label1", "A2Label2", "A2Label3", "A2Label4"};

int32_t Number(const std::string& s) { return shell::StrToIntSafe(s); }

}  // namespace

std::vector<TGoods> ParseGoods(const std::string& text, int kind) {
  std::vector<TGoods> out;
  if (text.empty()) return out;
  size_t start = 0;
  // The loop also accepts a start equal to the size, so a trailing comma yields one last entry
  // with empty fields: "x," gives two goods. Rows are counted by position and dragged by index, so
  // blank entries are kept rather than skipped.
  while (start <= text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> f;
    size_t a = 0;
    while (a <= entry.size()) {
      size_t b = entry.find(':', a);
      if (b == std::string::npos) b = entry.size();
      f.push_back(entry.substr(a, b - a));
      a = b + 1;
    }
    // Guarantees that the indexes read below exist however few fields the entry had; surplus
    // fields are cut off.
    f.resize(7);
    TGoods g;
    g.Name = std::string(shell::FitBytes(f[0], 20));
    g.Icon = Number(f[1]);
    g.Colour = Number(f[2]);
    g.Info = std::string(shell::FitBytes(f[3], 20));
    g.Count = Number(f[4]);
    // For the remaining kinds Extra stays 0, even if the entry carries a sixth field.
    if (kind == 3 || kind == 4 || kind == 5) g.Extra = Number(f[5]);
    out.push_back(std::move(g));
    if (end == text.size()) break;
  }
  return out;
}

// Sets up the list, the fixed pictures and the handlers. The handlers read trade_kind_ and goods_
// when they run, so they need no rewiring when another merchant opens the window.
TfrmNPCTrade::TfrmNPCTrade(shell::TSession& session, const ui::TUiContext& ctx,
                           const graphics::TA2ImageLib* view, ui::TDragItem& drag_item)
    : session_(session),
      drag_item_(drag_item),
      window_(std::make_unique<ui::TWindow>(kWindow, ctx)),
      speaker_(84, 112),
      title_image_(114, 17) {
  list_ = &window_->Get<ui::TA2ListBox>("listContent");
  ui::TA2ListBox& l = *list_;
  l.ItemMerginX = 3;
  l.ItemMerginY = 3;
  l.UpdateRowCount();
  // The list pictures are optional; with a null view the list keeps its own look.
  if (view) {
    l.SetBackImage(view->Images(1));
    l.SetTrackImage(view->Images(3));
    l.SetThumbImages(view->Images(4), view->Images(5));
    l.SetUpButtonImages(view->Images(6), view->Images(7));
    l.SetDownButtonImages(view->Images(8), view->Images(9));
  }
  // A frame around the speaker and a rule under the title.
  TA2Image frame(84, 112);
  for (int y = 0; y < 112; ++y)
    for (int x = 0; x < 84; ++x)
      if (x < 2 || y < 2 || x > 81 || y > 109) frame.Row(y)[x] = graphics::Pack(24, 19, 8);
  window_->Get<ui::TA2ILabel>("imgImage").Picture = frame;
  TA2Image rule(104, 3);
  rule.Clear(graphics::Pack(24, 19, 8));
  window_->Get<ui::TA2Label>("lblTitleUnderBar").Picture = rule;
  for (int i = 0; i < 4; ++i) {
    ui::TA2Button& b = Button(i);
    b.FontColor = ui::TA2Form::kWhite;
    b.Alignment = ui::TTextAlign::kCenter;
    b.OnClick = [this, i] { ClickCommand(i); };
  }
  for (const char* n : kLines) window_->Get<ui::TA2Label>(n).Shadow = true;

  // Goods rows: the dyed picture, the name, the count and the info.
  l.OnAdxDrawItem = [this](TA2Image& row, int index, const std::string&, const toolkit::TRect& r,
                           bool selected) {
    // Rows are drawn from goods_, not from the list's strings, so an index outside goods_ must be
    // turned away here.
    if (index < 0 || static_cast<size_t>(index) >= goods_.size()) return;
    const TGoods& g = goods_[static_cast<size_t>(index)];
    row.Clear(selected ? 16 : 0);
    if (ItemImage)
      if (const TA2Image* pic = ItemImage(g.Icon)) {
        const scene::TDye d = scene::DyeOf(g.Colour);
        // Centres the picture in a 32 by 32 cell: one 20 wide starts at x = 6. A picture larger
        // than the cell gets a negative start.
        row.DrawDyed(pic, (32 - pic->Width()) / 2, (32 - pic->Height()) / 2, d.brightness, d.tint);
      }
    window_->Ui().Font().DrawText(row, 33, 10, g.Name, ui::TA2Form::kWhite);
    std::string count;
    // Kinds 3 and 5 show the count against count plus extra, so Count 3 with Extra 7 reads "3/10"
    // before the unit. The other kinds show a plain count, and nothing at all when it is zero or
    // less.
    if (trade_kind_ == 3 || trade_kind_ == 5)
      count = std::to_string(g.Count) + "/" + std::to_string(g.Count + g.Extra) +
              window_->Ui().Text("개");
    else if (g.Count > 0)
      count = std::to_string(g.Count) + window_->Ui().Text("개");
    // Right-aligned, so that counts of different lengths all end at x = 172.
    if (!count.empty())
      window_->Ui().Font().DrawText(row, 172 - window_->Ui().Font().TextWidth(count), 10, count,
                                    ui::TA2Form::kWhite);
    window_->Ui().Font().DrawText(row, r.Right - 2 - window_->Ui().Font().TextWidth(g.Info), 10,
                                  g.Info, ui::TA2Form::kWhite);
  };
  // The kinds whose rows may leave the list; the buying kinds 1 and 4 are tested separately in the
  // drop handlers.
  auto sells = [this] { return trade_kind_ == 0 || trade_kind_ == 3 || trade_kind_ == 5; };
  l.OnStartDrag = [this, sells]() -> toolkit::TDragObject* {
    if (!sells() || list_->ItemIndex < 0 || list_->ItemIndex >= static_cast<int>(goods_.size()))
      return nullptr;
    // The drag item is shared with other windows, so it is reset before use. The row index serves
    // as the source slot and the list's window code as the source kind, which tells the receiver
    // where the row came from.
    drag_item_ = ui::TDragItem{};
    drag_item_.SourceSlot = list_->ItemIndex;
    drag_item_.SourceKind = ListWindow();
    return &drag_item_;
  };
  l.OnDragOver = [this](toolkit::TDragObject& o, int, int) {
    return (trade_kind_ == 1 || trade_kind_ == 4) && ui::DraggedFrom(o, ui::drag::kInventory);
  };
  l.OnDragDrop = [this](toolkit::TDragObject& o, int, int) {
    const ui::TDragItem* d = ui::DraggedFrom(o, ui::drag::kInventory);
    // The kind is tested again although OnDragOver already did so, because OfferFromInventory
    // calls this handler directly without any drag over the list.
    if (!d || !(trade_kind_ == 1 || trade_kind_ == 4)) return;
    session_.SendData(net::WriteMessage(ui::DropMessage(*d, ListWindow())));
  };
  l.OnDblClick = [this, sells] {
    // The row under the pointer becomes the selected one first, so the checks and the drag item
    // below refer to the row that was clicked. With no row there, the negative index ends the
    // handler.
    list_->ItemIndex = list_->HoverIndex;
    if (!sells() || list_->ItemIndex < 0 || list_->ItemIndex >= static_cast<int>(goods_.size()))
      return;
    ui::TDragItem d;
    d.SourceSlot = list_->ItemIndex;
    d.SourceKind = ListWindow();
    if (DropOnInventory) DropOnInventory(d);
  };
  l.OnMouseDown = [this, sells](platform::MouseButton b, int, int) {
    // With nothing selected ItemIndex is negative, which the unsigned slot cannot hold, so it is
    // raised to 0.
    if (b == platform::MouseButton::kRight && sells() && QueueMouseEvent)
      QueueMouseEvent(42, ListWindow(), static_cast<uint16_t>(std::max(list_->ItemIndex, 0)));
  };
}

TfrmNPCTrade::~TfrmNPCTrade() = default;

bool TfrmNPCTrade::Visible() const { return window_->Form().Visible; }

// The index is not checked; callers keep it within 0 to 3.
ui::TA2Button& TfrmNPCTrade::Button(int i) { return window_->Get<ui::TA2Button>(kButtons[i]); }

std::string TfrmNPCTrade::Line(int i) const {
  return window_->Get<ui::TA2Label>(kLines[i]).Caption;
}

// This code goes out with drags and drops, and ClickCommand picks its answer's window by the same
// rule: kind 4 gives 23, kind 5 gives 26, and kinds 0, 1 and 2 give 18.
uint8_t TfrmNPCTrade::ListWindow() const {
  return trade_kind_ == 3 || trade_kind_ == 4 ? 23 : trade_kind_ == 5 ? 26 : 18;
}

// Run before a new conversation or shop is filled in, so that parts the message leaves out do not
// show the previous merchant's. It does not touch trade_kind_, which each caller sets itself.
void TfrmNPCTrade::Reset() {
  for (const char* n : kLines) {
    ui::TA2Label& l = window_->Get<ui::TA2Label>(n);
    l.Caption.clear();
    l.Visible = false;
  }
  goods_.clear();
  list_->Clear();
  title_.clear();
  title_image_.Clear(0);
  window_->Get<ui::TA2ILabel>("lblTitle").SetA2Image(nullptr);
  ui::TA2Label& price = window_->Get<ui::TA2Label>("lblPrice");
  price.Caption.clear();
  price.Visible = false;
  SetSpeaker(nullptr);
  for (int i = 0; i < 4; ++i) {
    Button(i).Caption.clear();
    Button(i).Visible = false;
    // Back to kind 0, for which ClickCommand does nothing.
    commands_[static_cast<size_t>(i)] = {};
  }
}

// Draws the title centred into a picture of the label's size. The picture is a member because the
// label is given its address; a local one would be gone after the call.
void TfrmNPCTrade::SetTitle(const std::string& title) {
  title_ = title;
  ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("lblTitle");
  title_image_ = TA2Image(l.Width, l.Height);
  title_image_.Clear(0);
  const int w = window_->Ui().Font().TextWidth(title);
  window_->Ui().Font().DrawText(title_image_, (l.Width - w) / 2,
                                (l.Height - window_->Ui().Font().TextHeight(title)) / 2, title,
                                32767);
  l.SetA2Image(&title_image_);
}

// Each pass takes what fits in one line and hands the tail to the next label. Labels left without
// text are hidden, and whatever remains after the fourth line is dropped.
void TfrmNPCTrade::SetBody(const std::string& text) {
  std::string rest = text;
  for (const char* n : kLines) {
    auto [head, tail] = window_->Ui().Font().SplitToWidth(rest, kLineWidth + kLineWidth / 10);
    ui::TA2Label& l = window_->Get<ui::TA2Label>(n);
    l.Caption = head;
    l.Visible = !head.empty();
    rest = tail;
  }
}

// Draws the picture into the member speaker_ instead of handing the caller's image to the label.
// SetSpeakerFromLibrary relies on this, as its library is destroyed when it returns. Null leaves a
// blank picture and detaches it from the label.
void TfrmNPCTrade::SetSpeaker(const TA2Image* image) {
  speaker_ = TA2Image(84, 112);
  speaker_.Clear(0);
  ui::TA2ILabel& l = window_->Get<ui::TA2ILabel>("imgImage");
  if (!image) {
    l.SetA2Image(nullptr);
    return;
  }
  speaker_.DrawWithShadow(image, 0, 0, graphics::Tables().darken5, graphics::kShadowMarker);
  speaker_.TrimToContent();
  l.SetA2Image(&speaker_);
}

void TfrmNPCTrade::SetSpeakerFromLibrary(const std::string& name, int image) {
  // The library is loaded only for this call. An empty name or a missing file clears the speaker
  // instead of keeping the previous one.
  graphics::TA2ImageLib lib;
  if (name.empty() || lib.LoadFromFile(session_.files, ".\\sprite\\" + name + ".qln") ==
                          graphics::TA2ImageLib::Load::kMissing) {
    SetSpeaker(nullptr);
    return;
  }
  SetSpeaker(lib.Images(image));
}

// Sizes the button to its caption, but at least 8 by 12 so that an empty caption still leaves
// something to click. It has to run before Layout, which uses the width of button 1.
void TfrmNPCTrade::SetCommand(int n, uint8_t kind, const std::string& caption,
                              const std::string& text) {
  if (n < 0 || n > 3) return;
  commands_[static_cast<size_t>(n)] = {kind, text};
  ui::TA2Button& b = Button(n);
  b.Caption = caption;
  b.Width = std::max(window_->Ui().Font().TextWidth(caption), 8);
  b.Height = std::max(window_->Ui().Font().TextHeight(caption), 12);
  b.Visible = true;
}

// In a conversation buttons 1 to 3 form a column, while button 0 keeps its corner at 320, 248. In
// a shop button 1 goes 8 pixels to the left of button 0: with a width of 27 its left edge is 320 -
// 8 - 27 = 285.
void TfrmNPCTrade::Layout() {
  if (trade_kind_ == 2) {
    const int ys[] = {140, 164, 188};
    for (int i = 1; i < 4; ++i) {
      Button(i).Left = 144;
      Button(i).Top = ys[i - 1];
    }
    list_->Visible = false;
  } else {
    ui::TA2Button& first = Button(0);
    first.Left = 320;
    first.Top = 248;
    Button(1).Top = 248;
    Button(1).Left = first.Left - 8 - Button(1).Width;
    list_->Visible = true;
  }
}

void TfrmNPCTrade::ShowWindow() { window_->Form().Show(); }

// Only the parts found in the markup are set, so the reset must come first. The kind is set before
// Layout, which reads it to hide the goods list.
void TfrmNPCTrade::ApplyTradeMessage(const net::SMerchantTalk& m) {
  Reset();
  trade_kind_ = 2;
  const TTradeMarkup t = ParseTradeMarkup(m.text);
  if (t.picture) SetSpeakerFromLibrary(t.picture->library, t.picture->image);
  if (t.title) SetTitle(*t.title);
  if (t.body) SetBody(*t.body);
  // The parser stops at four commands, which matches the four buttons.
  for (size_t i = 0; i < t.commands.size(); ++i)
    SetCommand(static_cast<int>(i), 2, t.commands[i].caption, t.commands[i].send);
  Layout();
  ShowWindow();
}

void TfrmNPCTrade::ApplyTradeMessage(const net::SMerchantWindow& m) {
  Reset();
  trade_kind_ = m.mode;
  SetTitle(m.title);
  SetSpeakerFromLibrary(m.portrait_library,
                        static_cast<int>(std::min<uint32_t>(m.portrait, 1u << 20)));
  SetBody(m.text);
  // "TRUE" and "FALSE" are not shown to the player; ClickCommand compares the stored text to
  // choose the answer.
  SetCommand(0, 3, window_->Ui().Text("취소"), "FALSE");
  SetCommand(1, 3, window_->Ui().Text("확인"), "TRUE");
  Layout();
  // Shows the list whatever the mode, since Layout hides it for kind 2.
  list_->Visible = true;
  ShowWindow();
}

// Refreshes the open shop without a reset: title, text and buttons stay. The goods are read
// according to the trade kind set by the opening message.
void TfrmNPCTrade::ApplyTradeMessage(const net::SMerchantPrices& m) {
  ui::TA2Label& price = window_->Get<ui::TA2Label>("lblPrice");
  price.Caption =
      window_->Ui().Text("판매금액") + " : " + std::to_string(m.price) + window_->Ui().Text("전");
  price.Visible = true;
  // Saved before Clear so that a refresh does not lose the player's place in the list.
  const int top = list_->TopIndex;
  goods_ = ParseGoods(m.goods, trade_kind_);
  list_->Clear();
  for (const TGoods& g : goods_) list_->AddItem(g.Name);
  // The old position is limited to the new length: with 10 goods and 3 visible rows, 9 becomes 7.
  // The inner max keeps the upper bound from going below 0 when the goods fit on one page, as
  // clamp needs its bounds in order.
  list_->TopIndex = std::clamp(top, 0, std::max(list_->ItemCount() - list_->RowCount(), 0));
}

void TfrmNPCTrade::ApplyTradeMessage(const net::SMerchantOnScreen& m) {
  scene::TCharClass* who = FindCharacter ? FindCharacter(static_cast<int32_t>(m.id)) : nullptr;
  // An unknown character, or an unset FindCharacter, leaves the window as it was, because this
  // comes before the reset.
  if (!who) return;
  Reset();
  trade_kind_ = 5;
  SetTitle(who->Name);
  SetBody(m.text);
  // The motion is started before CurrentImage is asked for the picture used as the speaker.
  who->PlayAction(kMerchantMotion, platform::TicksOf(session_.clock));
  SetSpeaker(who->CurrentImage());
  SetCommand(0, 3, window_->Ui().Text("취소"), "FALSE");
  SetCommand(1, 3, window_->Ui().Text("확인"), "TRUE");
  Layout();
  list_->Visible = true;
  ShowWindow();
}

void TfrmNPCTrade::ClickCommand(int i) {
  if (i < 0 || i > 3) return;
  // While the quantity window is open the buttons do nothing, so this window cannot be answered or
  // closed underneath it.
  if (QuantityOpen && QuantityOpen()) return;
  const Command& c = commands_[static_cast<size_t>(i)];
  // Kind 2 sends the command's text, kind 3 a yes or no with the window code. A button of another
  // kind returns early, which leaves the window open and the focus where it was.
  if (c.kind == 2) {
    net::CMerchantCommand m;
    m.text = c.text;
    session_.SendData(net::WriteMessage(m));
  } else if (c.kind == 3) {
    net::CWindowAnswer a;
    a.window = static_cast<uint8_t>(trade_kind_ == 3 || trade_kind_ == 4 ? 23
                                    : trade_kind_ == 5                   ? 26
                                                                         : 18);
    a.answer = c.text == "TRUE" ? 1 : 0;
    session_.SendData(net::WriteMessage(a));
  } else {
    return;
  }
  window_->Form().Hide();
  if (FocusChat) FocusChat();
}

// Builds the drag item that a real drag from the inventory would carry and passes it to the list's
// own drop handler, so both ways of selling send the same message. Ignored unless the window shows
// a buying shop.
void TfrmNPCTrade::OfferFromInventory(int slot) {
  if (!Visible() || !(trade_kind_ == 1 || trade_kind_ == 4)) return;
  ui::TDragItem d;
  d.SourceKind = ui::drag::kInventory;
  d.SourceSlot = slot;
  if (list_->OnDragDrop) list_->OnDragDrop(d, 0, 0);
}

}  // namespace windows
